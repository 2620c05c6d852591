// Control changes made while an engine runs no frames: however many there were, and in whatever
// order, the engine then sounds exactly as one set up directly with the final values.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "amp_engine_fixture.h"

using namespace amp_engine_test;

namespace
{

// Each render runs this many frames and keeps two floats per frame, so every compared vector holds
// 12000 values.
constexpr int kFrames = 6000;

// One control change: its ID and the values it brings.
using Change = std::pair<int, std::function<void(Controls&)>>;

// One parameter of the suite: the name becomes the test name through the instantiation lambda, and
// the changes are applied strictly in vector order.
struct HeldCase
{
    std::string name;
    std::vector<Change> changes;
};

// Lets gtest print a failing parameter as its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const HeldCase& c)
{
    return os << c.name;
}

// Writes the model into the controls and tags the write with ID 118, the ID renderAfterChanges
// hands to changeControl once the write is done.
Change model(unsigned m)
{
    return {118, [m](Controls& c)
            {
                c.ampModel = m;
            }};
}

Change gain(float g)
{
    return {6, [g](Controls& c)
            {
                c.gain = g;
            }};
}

// Several cases set the same control more than once, so only the last value may be heard, e.g.
// GainTurnedManyTimes must sound as gain 0.4 alone. Every case ends on values that differ from
// startingControls, which the EXPECT_NE checks rely on.
std::vector<HeldCase> heldCases()
{
    return {
        {"GainTurnedManyTimes", {gain(0.1f), gain(0.6f), gain(0.9f), gain(0.25f), gain(0.4f)}},
        {"ModelsBetweenBrightChanges",
         {gain(0.3f),
          model(3),
          {117,
           [](Controls& c)
           {
               c.normalBright = 1;
           }},
          {116,
           [](Controls& c)
           {
               c.brightness = 1.6;
           }},
          model(1),
          gain(0.7f),
          model(2)}},
        {"ModelDownFromFourStages",
         {model(3),
          {141,
           [](Controls& c)
           {
               // Stage gain 11 is set while model 3 is selected; the case then steps down to model
               // 2.
               c.stageGains[11] = 0.5f;
           }},
          model(2)}},
        {"ToneStackAndItsTypes",
         {{10,
           [](Controls& c)
           {
               c.bass = 0.9f;
           }},
          {12,
           [](Controls& c)
           {
               c.treble = 0.1f;
           }},
          {41,
           [](Controls& c)
           {
               // The comma operator writes both tone stack types under the single ID 41 before
               // changeControl is called.
               c.toneStackType = 7, c.ecoToneStackTypeB = 3;
           }},
          {11,
           [](Controls& c)
           {
               c.mids = 0.2f;
           }},
          {13,
           [](Controls& c)
           {
               // ID 13 overwrites both types again, so the 7 and 3 written under ID 41 must leave
               // no trace in the final sound.
               c.toneStackType = 4, c.ecoToneStackTypeB = 15;
           }}}},
        {"WidthAndSeeds",
         {{30,
           [](Controls& c)
           {
               c.width = 0.5f;
           }},
          {31,
           [](Controls& c)
           {
               c.seedL = 17;
           }},
          model(2),
          {32,
           [](Controls& c)
           {
               c.seedR = 901;
           }},
          {30,
           [](Controls& c)
           {
               c.width = 0.3f;
           }}}},
        {"CabinetDelayAndPush",
         {{19,
           [](Controls& c)
           {
               c.cab = 3;
           }},
          {34,
           [](Controls& c)
           {
               c.delayMs = 7.0f;
           }},
          {17,
           [](Controls& c)
           {
               c.paPush = 1.6f;
           }},
          {19,
           [](Controls& c)
           {
               c.cab = 6;
           }},
          {35,
           [](Controls& c)
           {
               c.feedbackPct = -60.0f;
           }},
          {36,
           [](Controls& c)
           {
               c.wetPct = 80.0f;
           }}}},
        {"EverythingInOneGo",
         {model(3),
          gain(0.8f),
          {10,
           [](Controls& c)
           {
               c.bass = 0.2f;
           }},
          {30,
           [](Controls& c)
           {
               c.width = 0.6f;
           }},
          {19,
           [](Controls& c)
           {
               c.cab = 2;
           }},
          {34,
           [](Controls& c)
           {
               c.delayMs = 12.0f;
           }},
          {132,
           [](Controls& c)
           {
               c.stageGains[2] = 1.5f;
           }},
          model(0),
          model(1)}},
    };
}

// The untouched run, the changed run and the reference run all start from these controls.
Controls startingControls()
{
    Controls c;
    c.delayOn = 1; // the delay's settings are heard
    return c;
}

template <class Engine>
std::vector<float> render(Engine& e, const Controls& c)
{
    // A new Noise is built on every call, so each run is fed the same input sequence; the vector
    // comparisons depend on that.
    Noise noise(0.4f);
    std::vector<float> out;
    out.reserve(2 * kFrames);
    for (int n = 0; n < kFrames; ++n)
    {
        // Left is drawn into its own variable first because the order in which function arguments
        // are evaluated is unspecified; two noise() calls in one argument list would leave the
        // left and right order to the compiler.
        const float left = noise();
        const std::array<float, 2> y = runFrame(e, c, left, noise());
        out.insert(out.end(), y.begin(), y.end());
    }
    return out;
}

// The changes one after another, no frame between them, then frames.
template <class Engine>
std::vector<float> renderAfterChanges(const HeldCase& test, Controls& c)
{
    auto e = std::make_unique<Engine>(c.sampleRate);
    setUpEngine(*e, c);
    for (const Change& change : test.changes)
    {
        // The controls are updated before changeControl, so the engine reads the new value.
        // Because c is a reference, the caller's c ends up holding the final values.
        change.second(c);
        changeControl(*e, c, change.first);
    }
    return render(*e, c);
}

template <class Engine>
std::vector<float> renderSetUpWith(const Controls& c)
{
    auto e = std::make_unique<Engine>(c.sampleRate);
    setUpEngine(*e, c);
    return render(*e, c);
}

class AmpEngineHeldDesigns : public ::testing::TestWithParam<HeldCase>
{
};

TEST_P(AmpEngineHeldDesigns, FullEngineSoundsAsSetUpWithTheFinalValues)
{
    Controls c = startingControls();
    // This is rendered before renderAfterChanges modifies c, so it sounds as the starting
    // controls.
    const std::vector<float> untouched = renderSetUpWith<CAmpEngine>(c);
    const std::vector<float> changed = renderAfterChanges<CAmpEngine>(GetParam(), c);
    // By now c holds the final values, so this run is an engine set up directly with them.
    EXPECT_EQ(changed, renderSetUpWith<CAmpEngine>(c));
    // Checks that the final values really change the sound, so that the equality above is not met
    // merely by changes that have no effect.
    EXPECT_NE(changed, untouched);
}

TEST_P(AmpEngineHeldDesigns, EconomyEngineSoundsAsSetUpWithTheFinalValues)
{
    Controls c = startingControls();
    c.fullEco = 1;
    const std::vector<float> untouched = renderSetUpWith<CAmpEngineEco>(c);
    const std::vector<float> changed = renderAfterChanges<CAmpEngineEco>(GetParam(), c);
    EXPECT_EQ(changed, renderSetUpWith<CAmpEngineEco>(c));
    if (GetParam().name != "WidthAndSeeds") // the economy engine has no width
    {
        EXPECT_NE(changed, untouched);
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, AmpEngineHeldDesigns, ::testing::ValuesIn(heldCases()),
                         [](const auto& info) { return info.param.name; });

// A change with a rate of 0 is refused whole: nothing is held for the next frame.
TEST(AmpEngineHeldDesign, ARefusedChangeHoldsNothing)
{
    const Controls c = startingControls();
    Controls refused = c;
    // The zero rate is what gets both changes refused. Gain and cabinet are also altered, so any
    // value the engine held on to would show in the output.
    refused.sampleRate = 0;
    refused.gain = 0.9f;
    refused.cab = 5;
    CAmpEngine full(c.sampleRate);
    setUpEngine(full, c);
    changeControl(full, refused, 6);
    changeControl(full, refused, 19);
    // The frames run with the original controls and must match a fresh engine set up with them.
    EXPECT_EQ(render(full, c), renderSetUpWith<CAmpEngine>(c));
    CAmpEngineEco eco(c.sampleRate);
    setUpEngine(eco, c);
    changeControl(eco, refused, 6);
    changeControl(eco, refused, 19);
    EXPECT_EQ(render(eco, c), renderSetUpWith<CAmpEngineEco>(c));
}

} // namespace
