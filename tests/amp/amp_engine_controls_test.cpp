// What each control change reaches, in both engines and every model: a change that a model or an
// engine does not read leaves its output bit-identical; one that it reads changes it.
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "amp_engine_fixture.h"

using namespace amp_engine_test;

namespace
{

// Bit k of a model mask stands for ampModel k, so kAll marks all four models, 0 to 3.
constexpr unsigned kAll = 0xF;
constexpr unsigned kNone = 0x0;

// One control change under test, with the models whose output it must alter in each engine.
struct ReachCase
{
    std::string name;
    // The id handed to changeControl; the engine's response depends on it, not only on the values.
    int controlID;
    std::function<void(Controls&)> base;   // the set-up both runs share
    std::function<void(Controls&)> change; // the values the control change carries
    unsigned fullModels;                   // models whose output changes, one bit each
    // Same layout as fullModels, checked against CAmpEngineEco.
    unsigned ecoModels;
};

// As a change, it leaves the values equal to the base, so any output difference comes from the
// control event itself; DelayOffOnClearsTheLine expects exactly that in every model.
void nothing(Controls&) {}

std::vector<ReachCase> reachCases()
{
    // Pairs such as BrightnessWithNormal and BrightnessWithBright share a change but differ in
    // base, so brightness counts only with normalBright set; width alters every full model and no
    // economy model.
    std::vector<ReachCase> cases = {
        {"Gain", 6, nothing, [](Controls& c) { c.gain = 0.3f; }, kAll, kAll},
        {"BrightnessWithNormal", 116, nothing, [](Controls& c) { c.brightness = 1.7; }, kNone,
         kNone},
        {"BrightnessWithBright", 116, [](Controls& c) { c.normalBright = 1; },
         [](Controls& c) { c.brightness = 1.7; }, kAll, kAll},
        {"NormalBright", 117, nothing, [](Controls& c) { c.normalBright = 1; }, kAll, kAll},
        {"Bass", 10, nothing, [](Controls& c) { c.bass = 0.8f; }, kAll, kAll},
        {"Treble", 12, nothing, [](Controls& c) { c.treble = 0.2f; }, kAll, kAll},
        {"Mids", 11, nothing, [](Controls& c) { c.mids = 0.9f; }, kNone, kNone},
        {"SlopeShift", 13, nothing, [](Controls& c) { c.slopeShift = 2.5f; }, kNone, kNone},
        {"PaPush", 17, nothing, [](Controls& c) { c.paPush = 1.8f; }, kAll, kAll},
        {"Cab", 19, nothing, [](Controls& c) { c.cab = 5; }, kAll, kAll},
        {"Width", 30, nothing, [](Controls& c) { c.width = 0.4f; }, kAll, kNone},
        {"IntSeedLAtWidthZero", 31, nothing, [](Controls& c) { c.seedL = 222; }, kNone, kNone},
        {"IntSeedRAtWidth", 32, [](Controls& c) { c.width = 0.4f; },
         [](Controls& c) { c.seedR = 111; }, kAll, kNone},
        {"DelayTime", 34, nothing, [](Controls& c) { c.delayMs = 5.0f; }, kAll, kAll},
        {"DelayOffOnClearsTheLine", 37, nothing, nothing, kAll, kAll},
        {"DelayTimeWhileOff", 34, [](Controls& c) { c.delayOn = 0; },
         [](Controls& c) { c.delayMs = 5.0f; }, kNone, kNone},
    };
    // Controls the engines do not react to, sent with every value changed.
    for (int id : {7, 8, 9, 39, 150, 142, -1})
        cases.push_back({"Ignored" + std::to_string(id < 0 ? 0 : id), id, nothing,
                         [](Controls& c)
                         {
                             // Several values and all twelve stage gains move at once, so a silent
                             // result shows that the id is ignored, not that the values were left
                             // alone.
                             c.gain = 0.4f;
                             c.bass = 0.9f;
                             c.paPush = 2.0f;
                             c.cab = 7;
                             c.width = 0.6f;
                             c.delayMs = 9.0f;
                             c.stageGains.fill(0.3f);
                         },
                         kNone, kNone});
    // Each stage gain reaches only its own model.
    const unsigned owner[12] = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3};
    // owner maps stage index k to its model in the LG, MG, HG, XG order of Controls::stageGains;
    // for example k = 5 gives id 135, owner 2 and mask 0x4.
    for (int k = 0; k < 12; ++k)
        cases.push_back({"StageGain" + std::to_string(130 + k), 130 + k, nothing,
                         [k](Controls& c) { c.stageGains[k] *= 0.5f; }, 1u << owner[k],
                         1u << owner[k]});
    return cases;
}

// One case run against one engine; eco selects CAmpEngineEco and the ecoModels mask.
struct ReachParam
{
    ReachCase reach;
    bool eco;
};

// gtest uses this to print the parameter in failure messages.
void PrintTo(const ReachParam& p, std::ostream* os)
{
    *os << p.reach.name << (p.eco ? " (economy)" : " (full)");
}

class ControlReach : public ::testing::TestWithParam<ReachParam>
{
protected:
    // For each model, two identically set-up engines get the same noise; only b receives the
    // change, after 100 frames. Both keep running on the unchanged c, so the change reaches b only
    // through onControlChanged.
    template <class Engine>
    void check(const ReachCase& r, unsigned models)
    {
        for (unsigned model = 0; model < 4; ++model)
        {
            Controls c;
            c.ampModel = model;
            c.delayOn = 1;
            c.delayMs = 3.0f;
            // base runs after the defaults, so a case can override them; DelayTimeWhileOff turns
            // delayOn back to 0 here.
            r.base(c);
            // Copied after base, so both runs share the set-up and differ only by the change.
            Controls changed = c;
            r.change(changed);
            auto a = std::make_unique<Engine>(c.sampleRate);
            auto b = std::make_unique<Engine>(c.sampleRate);
            setUpEngine(*a, c);
            setUpEngine(*b, c);
            Noise noise(0.6f);
            bool differs = false;
            for (int n = 0; n < 1300; ++n)
            {
                if (n == 100)
                    changeControl(*b, changed, r.controlID);
                const float l = noise(), rr = noise();
                // Once differs is true, the short-circuit skips both runFrame calls, so neither
                // engine advances further; the result is already fixed.
                differs = differs || runFrame(*a, c, l, rr) != runFrame(*b, c, l, rr);
            }
            // For example, Width on the economy engine has mask kNone, so every model must stay
            // bit-identical.
            EXPECT_EQ(differs, ((models >> model) & 1u) != 0) << "model " << model;
        }
    }
};

TEST_P(ControlReach, ChangesTheOutputOfTheModelsThatReadIt)
{
    const ReachParam& p = GetParam();
    if (p.eco)
        check<CAmpEngineEco>(p.reach, p.reach.ecoModels);
    else
        check<CAmpEngine>(p.reach, p.reach.fullModels);
}

// Each case appears twice, full engine first, then economy.
std::vector<ReachParam> reachParams()
{
    std::vector<ReachParam> params;
    for (const ReachCase& r : reachCases())
        for (bool eco : {false, true})
            params.push_back({r, eco});
    return params;
}

// Test names must be unique and made only of letters, digits and underscores, which is why id -1
// is named Ignored0.
INSTANTIATE_TEST_SUITE_P(EveryControl, ControlReach, ::testing::ValuesIn(reachParams()),
                         [](const ::testing::TestParamInfo<ReachParam>& info)
                         { return info.param.reach.name + (info.param.eco ? "Eco" : "Full"); });

// A model switch re-designs the model's filters exactly as a prepare for that model would.
template <class Engine>
void expectSwitchMatchesPrepare(unsigned from, unsigned to)
{
    // width and normalBright are set away from their defaults, so the switch must re-design the
    // filters with them and not with defaults.
    Controls a;
    a.ampModel = from;
    a.width = 0.3f;
    a.normalBright = 1;
    Controls b = a;
    b.ampModel = to;
    auto switched = std::make_unique<Engine>(a.sampleRate);
    auto prepared = std::make_unique<Engine>(a.sampleRate);
    setUpEngine(*switched, a);
    // No frames run before the switch, so the first compared frame already shows any difference in
    // state.
    changeControl(*switched, b, 118);
    setUpEngine(*prepared, b);
    Noise noise(0.6f);
    for (int n = 0; n < 1200; ++n)
    {
        const float l = noise(), r = noise();
        // ASSERT_EQ stops at the first unequal frame and names it.
        ASSERT_EQ(runFrame(*switched, b, l, r), runFrame(*prepared, b, l, r)) << "frame " << n;
    }
}

TEST(AmpModelSwitch, RedesignsAsPrepareWould)
{
    // Each pair is checked in both engines.
    for (auto [from, to] : {std::pair{1u, 2u}, std::pair{0u, 3u}, std::pair{3u, 1u}})
    {
        expectSwitchMatchesPrepare<CAmpEngine>(from, to);
        expectSwitchMatchesPrepare<CAmpEngineEco>(from, to);
    }
}

// Reset picks the cabinet from the model ("Cab2" for the two low-gain models, "Cab1" otherwise),
// whatever the Cab control says; a later Cab change to that cabinet changes nothing.
template <class Engine>
void expectResetCabinet(unsigned model, unsigned expected)
{
    Controls c;
    c.ampModel = model;
    // Cab 6 is only ever passed to reset, which takes no cabinet, so it cannot affect the result.
    c.cab = 6;
    // The model's own cabinet first, then the other one; for model 2, expected is 0, so the loop
    // tries 0, then 1.
    for (unsigned other : {expected, 1u - expected})
    {
        auto plain = std::make_unique<Engine>(c.sampleRate);
        auto selected = std::make_unique<Engine>(c.sampleRate);
        resetEngine(*plain, c);
        resetEngine(*selected, c);
        Controls pick = c;
        pick.cab = other;
        // Control 19 sends the Cab value; only the cabinet that differs from the reset choice may
        // change the output.
        changeControl(*selected, pick, 19);
        bool differs = false;
        Noise noise(0.6f);
        for (int n = 0; n < 1000; ++n)
        {
            const float l = noise(), r = noise();
            // As in ControlReach, the short-circuit stops both engines once a difference is found.
            differs = differs || runFrame(*plain, c, l, r) != runFrame(*selected, c, l, r);
        }
        EXPECT_EQ(differs, other != expected) << "model " << model << " cabinet " << other;
    }
}

TEST(AmpEngineReset, CabinetFollowsTheModel)
{
    const unsigned expected[4] = {1, 1, 0, 0};
    for (unsigned model = 0; model < 4; ++model)
    {
        expectResetCabinet<CAmpEngine>(model, expected[model]);
        expectResetCabinet<CAmpEngineEco>(model, expected[model]);
    }
}

} // namespace
