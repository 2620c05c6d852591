// An engine restarted in place and set up again with the reset that leaves out what prepare
// designs again sounds as a new engine set up with the full reset; and the premise of that
// shortcut: each design a model selects replaces the whole of the filter's design, whatever the
// filter held before.
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "amp/bright_filter.h"
#include "amp/bright_filter_iir.h"
#include "amp/circuit_filter_c.h"
#include "amp/circuit_filter_d.h"
#include "amp/circuit_filter_e.h"
#include "amp/circuit_filter_f.h"
#include "amp_engine_fixture.h"

using namespace amp_engine_test;
using namespace AmpEngineModels;

namespace
{

constexpr int kRate = 48000;
constexpr int kPlayedFrames = 4000;
constexpr int kFramesAfter = 3000;

inline void resetEngineBeforePrepare(CAmpEngine& e, const Controls& c)
{
    const auto& g = c.stageGains;
    e.resetBeforePrepare(c.sampleRate, c.paPush, c.ampModel, c.gain, c.treble, c.mids, c.bass,
                         c.slopeShift, c.toneStackType, c.seedL, c.seedR, c.width, g[0], g[1], g[2],
                         g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11]);
}

inline void resetEngineBeforePrepare(CAmpEngineEco& e, const Controls& c)
{
    const auto& g = c.stageGains;
    e.resetBeforePrepare(c.sampleRate, c.paPush, c.ampModel, c.gain, c.treble, c.mids, c.bass,
                         c.slopeShift, c.ecoToneStackTypeA, c.ecoToneStackTypeB, g[0], g[1], g[2],
                         g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11]);
}

// The controls an engine played with, and those it is set up with after the restart.
struct RestartCase
{
    std::string name;
    Controls played;
    Controls after;
};

std::ostream& operator<<(std::ostream& os, const RestartCase& c)
{
    return os << c.name;
}

Controls controls(unsigned model, unsigned normalBright, unsigned fullEco, int seed, float width)
{
    Controls c;
    c.sampleRate = kRate;
    c.ampModel = model;
    c.normalBright = normalBright;
    c.fullEco = fullEco;
    c.seedL = seed;
    c.seedR = seed + 90;
    c.width = width;
    c.gain = 0.4f;
    c.delayOn = 1; // a line with audio in it when the engine restarts
    c.delayMs = 30.0f;
    c.feedbackPct = 60.0f;
    c.wetPct = 50.0f;
    c.volume = 0.3f;
    return c;
}

// Different models, voicings, seeds and tone stacks before and after the restart, so that each
// filter the reset leaves out held another design; and a model the engines do not know.
std::vector<RestartCase> restartCases()
{
    std::vector<RestartCase> cases;
    for (unsigned model = 0; model < kModelCount; ++model)
    {
        Controls played = controls((model + 2) % kModelCount, model % 2, 0, 17, 0.6f);
        played.toneStackType = 9;
        played.ecoToneStackTypeA = 3;
        played.cab = 5;
        Controls after = controls(model, 1 - model % 2, model % 2, 245, 0.3f);
        cases.push_back({"model" + std::to_string(model), played, after});
    }
    cases.push_back({"unknownModel", controls(1, 0, 0, 3, 0.2f), controls(7, 1, 0, 40, 0.0f)});
    return cases;
}

template <class Engine>
std::vector<float> render(Engine& e, const Controls& c, int frames, float level)
{
    Noise noise(level, 5);
    std::vector<float> out;
    for (int i = 0; i < frames; ++i)
    {
        const std::array<float, 2> y = runFrame(e, c, noise(), noise());
        out.insert(out.end(), y.begin(), y.end());
    }
    return out;
}

// Bitwise, so that -0 and 0 or two NaNs with different payloads count as different.
void expectSameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(0, std::memcmp(&a[i], &b[i], sizeof(float))) << "sample " << i;
}

template <class Engine>
void expectRestartSoundsNew(const RestartCase& c)
{
    Engine played(kRate);
    setUpEngine(played, c.played);
    render(played, c.played, kPlayedFrames, 0.9f);
    played.restart();
    resetEngineBeforePrepare(played, c.after);
    prepareEngine(played, c.after);

    Engine fresh(kRate);
    setUpEngine(fresh, c.after);

    expectSameBits(render(played, c.after, kFramesAfter, 0.5f),
                   render(fresh, c.after, kFramesAfter, 0.5f));
    // A model chosen afterwards designs its filters over what the shortened reset left.
    Controls next = c.after;
    next.ampModel = (c.after.ampModel + 1) % kModelCount;
    changeControl(played, next, kIdAmpModel);
    changeControl(fresh, next, kIdAmpModel);
    expectSameBits(render(played, next, kFramesAfter, 0.5f),
                   render(fresh, next, kFramesAfter, 0.5f));
}

class AmpEngineRestart : public ::testing::TestWithParam<RestartCase>
{
};

TEST_P(AmpEngineRestart, FullEngineSoundsAsANewOne)
{
    expectRestartSoundsNew<CAmpEngine>(GetParam());
}

TEST_P(AmpEngineRestart, EconomyEngineSoundsAsANewOne)
{
    expectRestartSoundsNew<CAmpEngineEco>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(PlayedThenSetUpAgain, AmpEngineRestart,
                         ::testing::ValuesIn(restartCases()),
                         [](const ::testing::TestParamInfo<RestartCase>& info)
                         { return info.param.name; });

// ---- Every design a model selects replaces the whole design ----

// Two filters first designed differently, then both with the model's design: the same taps,
// coefficients and output gain.
template <class Filter>
void expectSameDesign(const Filter& a, const Filter& b)
{
    const BiquadCoefficients ca = a.getCoefficients(), cb = b.getCoefficients();
    const double ka[] = {ca.b0, ca.b1, ca.b2, ca.a0, ca.a1, ca.a2, a.getInvA0(), a.getOutputGain()};
    const double kb[] = {cb.b0, cb.b1, cb.b2, cb.a0, cb.a1, cb.a2, b.getInvA0(), b.getOutputGain()};
    EXPECT_EQ(0, std::memcmp(ka, kb, sizeof ka));
    EXPECT_EQ(
        0, std::memcmp(a.impulse().data(), b.impulse().data(), sizeof(double) * Filter::kIrLength));
}

// The bright types and codes the reset or another voicing could have left in a filter.
constexpr int kOtherBrightTypes[] = {0, 3, 5, 6, 7, 8};
constexpr int kOtherShelfTypes[] = {0, 3, 4, 12};
constexpr int kOtherBandTypes[] = {0, 1, 2};

TEST(AmpEngineModelDesigns, EachModelsInputFilterDesignReplacesAnyEarlierOne)
{
    for (unsigned model = 0; model < kModelCount; ++model)
        for (int earlier : kOtherShelfTypes)
        {
            SCOPED_TRACE("model " + std::to_string(model) + ", after type " +
                         std::to_string(earlier));
            const int type = kLayouts[model].inputFilterType;
            CCircuitFilterD full(kRate), fullOther(kRate);
            fullOther.design(earlier, kRate, 0.7, -11);
            full.design(type, kRate, 0.3, -245);
            fullOther.design(type, kRate, 0.3, -245);
            expectSameDesign(full, fullOther);

            CCircuitFilterE eco(kRate), ecoOther(kRate);
            ecoOther.design(earlier, kRate);
            eco.design(type, kRate);
            ecoOther.design(type, kRate);
            expectSameDesign(eco, ecoOther);
        }
}

TEST(AmpEngineModelDesigns, EachModelsBrightFilterDesignReplacesAnyEarlierOne)
{
    for (unsigned model = 0; model < kModelCount; ++model)
        for (unsigned normalBright : {0u, 1u})
            for (int earlier : kOtherBrightTypes)
            {
                SCOPED_TRACE("model " + std::to_string(model) + ", voicing " +
                             std::to_string(normalBright) + ", after type " +
                             std::to_string(earlier));
                const int type = brightType(model, normalBright);
                CBrightFilter full(kRate), fullOther(kRate);
                fullOther.design(earlier, 1.7, 0.9, kRate);
                full.design(type, 1.2, 0.4, kRate);
                fullOther.design(type, 1.2, 0.4, kRate);
                expectSameDesign(full, fullOther);

                CBrightFilterIIR eco(kRate), ecoOther(kRate);
                ecoOther.design(earlier, 1.7, 0.9, kRate);
                eco.design(type, 1.2, 0.4, kRate);
                ecoOther.design(type, 1.2, 0.4, kRate);
                const BiquadCoefficients a = eco.getCoefficients(), b = ecoOther.getCoefficients();
                const double ka[] = {a.b0, a.b1, a.b2,           a.a0,
                                     a.a1, a.a2, eco.getInvA0(), eco.getOutputGain()};
                const double kb[] = {b.b0,
                                     b.b1,
                                     b.b2,
                                     b.a0,
                                     b.a1,
                                     b.a2,
                                     ecoOther.getInvA0(),
                                     ecoOther.getOutputGain()};
                EXPECT_EQ(0, std::memcmp(ka, kb, sizeof ka));
            }
}

TEST(AmpEngineModelDesigns, EachModelsInterStageDesignReplacesAnyEarlierOne)
{
    for (unsigned model = 0; model < kModelCount; ++model)
        for (int i = 0; i < kLayouts[model].stageCount - 2; ++i)
            for (int earlier : kOtherBandTypes)
            {
                SCOPED_TRACE("model " + std::to_string(model) + ", filter " + std::to_string(i) +
                             ", after type " + std::to_string(earlier));
                const int type = kLayouts[model].interStageCircuit[i];
                CCircuitFilterC full(kRate), fullOther(kRate);
                fullOther.design(earlier, kRate);
                full.design(type, kRate);
                fullOther.design(type, kRate);
                expectSameDesign(full, fullOther);

                CCircuitFilterF eco(kRate), ecoOther(kRate);
                ecoOther.design(earlier, kRate);
                eco.design(type, kRate);
                ecoOther.design(type, kRate);
                expectSameDesign(eco, ecoOther);
            }
}

} // namespace
