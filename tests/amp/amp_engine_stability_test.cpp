// A minute of full-scale noise at the most extreme settings of every model: the output stays
// finite, bounded and free of subnormals, also in the silence after it and for extreme inputs.
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "amp_engine_fixture.h"

using namespace amp_engine_test;

namespace
{

constexpr int kRate = 44100;
constexpr int kNoiseFrames = 60 * kRate;
constexpr int kSilenceFrames = 4 * kRate;
// Power amp at most about 1.2 / sqrt(0.5), a cabinet gain of a few units, the delay's feedback of
// 99 % (up to 100-fold), the model factor 4 and a cabinet volume of 3: far below this.
constexpr float kBound = 1e6f;

enum class Variant
{
    FullStereo,
    FullMono,
    Eco
};

struct StabilityCase
{
    Variant variant;
    unsigned ampModel;
    float paPush;
};

Controls extremeControls(const StabilityCase& p)
{
    Controls c;
    c.ampModel = p.ampModel;
    c.paPush = p.paPush;
    c.gain = 1.0f;
    c.treble = c.mids = c.bass = 1.0f;
    c.slopeShift = 4.0f;
    c.width = p.variant == Variant::FullStereo ? 0.65f : 0.0f;
    c.channelMode = p.variant == Variant::FullStereo ? 2 : 0;
    c.stageGains = {2.0f, 2.0f, 1.5f, 1.5f, 1.3333f, 1.0f, 1.75f, 1.3333f, 1.2f, 1.0f, 1.0f, 1.0f};
    c.normalBright = 1;
    c.brightness = 2.0;
    c.delayMs = 1.0f;
    c.feedbackPct = 99.0f;
    c.wetPct = 99.0f;
    c.delayOn = 1;
    c.overdrive = 2.0f;
    c.trim = 4.0f;
    c.vintageMod = p.ampModel % 2;
    c.volume = 1.0f;
    c.cabVolL = c.cabVolR = 3.0f;
    return c;
}

bool finiteAndNormal(float y)
{
    return std::isfinite(y) && std::fpclassify(y) != FP_SUBNORMAL;
}

bool wellFormed(float y)
{
    return finiteAndNormal(y) && std::fabs(y) < kBound;
}

template <class Engine>
void runMinute(const Controls& c)
{
    auto e = std::make_unique<Engine>(c.sampleRate);
    setUpEngine(*e, c);
    Noise noise(1.0f, 2024);
    for (int n = 0; n < kNoiseFrames; ++n)
    {
        const auto out = runFrame(*e, c, noise(), noise());
        ASSERT_TRUE(wellFormed(out[0]) && wellFormed(out[1])) << "noise frame " << n;
    }
    for (int n = 0; n < kSilenceFrames; ++n)
    {
        const auto out = runFrame(*e, c, 0.0f, 0.0f);
        ASSERT_TRUE(wellFormed(out[0]) && wellFormed(out[1])) << "silent frame " << n;
    }
    // The shapers extend their curves in straight lines, so the largest finite inputs may drive the
    // output to the largest float; still no infinity, NaN or subnormal, nor for non-finite input.
    const float extremes[] = {FLT_MAX, -FLT_MAX, FLT_MIN, INFINITY, -INFINITY, NAN, 1e-40f};
    for (int n = 0; n < 2000; ++n)
    {
        const float x = extremes[n % 7];
        const auto out = runFrame(*e, c, x, -x);
        ASSERT_TRUE(finiteAndNormal(out[0]) && finiteAndNormal(out[1])) << "extreme frame " << n;
    }
}

class AmpEngineStability : public ::testing::TestWithParam<StabilityCase>
{
};

TEST_P(AmpEngineStability, MinuteOfFullScaleNoiseStaysBounded)
{
    const StabilityCase& p = GetParam();
    const Controls c = extremeControls(p);
    if (p.variant == Variant::Eco)
        runMinute<CAmpEngineEco>(c);
    else
        runMinute<CAmpEngine>(c);
}

std::vector<StabilityCase> stabilityCases()
{
    std::vector<StabilityCase> cases;
    for (Variant v : {Variant::FullStereo, Variant::FullMono, Variant::Eco})
        for (unsigned model = 0; model < 4; ++model)
            cases.push_back({v, model, model < 2 ? 2.0f : 0.5f});
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<StabilityCase>& info)
{
    static const char* const kVariants[] = {"FullStereo", "FullMono", "Eco"};
    return std::string(kVariants[int(info.param.variant)]) + "Model" +
           std::to_string(info.param.ampModel);
}

INSTANTIATE_TEST_SUITE_P(EveryModel, AmpEngineStability, ::testing::ValuesIn(stabilityCases()),
                         caseName);

} // namespace
