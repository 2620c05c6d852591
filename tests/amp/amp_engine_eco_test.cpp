// Invariants of the economy engine: one channel in, the same value out on both channels, the
// weighted tone mix.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "amp_engine_fixture.h"

using namespace amp_engine_test;

namespace
{

// The defaults (1, 1) replace the construction weights (0.5, 1); the weights are written before
// reset and prepare run.
std::unique_ptr<CAmpEngineEco> makeEco(const Controls& c, double mixA = 1.0, double mixB = 1.0)
{
    auto e = std::make_unique<CAmpEngineEco>(c.sampleRate);
    e->toneMixA = mixA;
    e->toneMixB = mixB;
    setUpEngine(*e, c);
    return e;
}

TEST(AmpEngineEco, ConstructionWeightsTheToneStacks)
{
    CAmpEngineEco e(44100);
    // Exact comparison: both weights must be stored exactly as 0.5 and 1.0.
    EXPECT_EQ(e.toneMixA, 0.5);
    EXPECT_EQ(e.toneMixB, 1.0);
}

TEST(AmpEngineEco, RightInputAndChannelModeHaveNoEffect)
{
    for (unsigned model = 0; model < 4; ++model)
    {
        Controls c;
        c.ampModel = model;
        Controls other = c;
        // Engine b gets a different channel mode and random right input, while a gets 0 on the
        // right; any bit difference fails.
        other.channelMode = 1;
        other.fullEco = 0;
        auto a = makeEco(c);
        auto b = makeEco(c);
        Noise noise(0.8f);
        for (int n = 0; n < 800; ++n)
        {
            const float l = noise(), r = noise();
            ASSERT_EQ(runFrame(*a, c, l, 0.0f), runFrame(*b, other, l, r));
        }
    }
}

TEST(AmpEngineEco, BothOutputsCarryTheSameValueScaledByTheirCabinetVolume)
{
    Controls c;
    c.ampModel = 3;
    c.cabVolL = 0.35f;
    c.cabVolR = 2.6f;
    auto e = makeEco(c);
    Noise noise(0.8f);
    for (int n = 0; n < 800; ++n)
    {
        const auto out = runFrame(*e, c, noise(), noise());
        // The engine's value sits in the real part of a complex output, and the imaginary part
        // must be exactly zero.
        const float y = float(e->getOutput().real());
        ASSERT_EQ(e->getOutput().imag(), 0.0);
        // Each output is the one value times its cabinet volume in float, bit-exactly: 0.35 on the
        // left, 2.6 on the right.
        ASSERT_EQ(out[0], y * 0.35f);
        ASSERT_EQ(out[1], y * 2.6f);
    }
}

// With both stacks of one type the mix is (mixB + mixA) times one stack: weights (1, 1) play as
// weights (0, 1) with the stage-2 gain doubled, bit-exactly.
TEST(AmpEngineEco, EqualWeightsOfOneTypeDoubleOneToneStack)
{
    for (unsigned model = 0; model < 4; ++model)
    {
        Controls c;
        c.ampModel = model;
        c.ecoToneStackTypeA = c.ecoToneStackTypeB = 14;
        Controls doubled = c;
        // The second stage of each model: LG2, MG2, HG2 and XG2.
        const int stage2[4] = {1, 3, 6, 9};
        // Doubling a float is exact, which is why bit equality can be required.
        doubled.stageGains[stage2[model]] *= 2.0f;
        auto summed = makeEco(c, 1.0, 1.0);
        auto single = makeEco(doubled, 0.0, 1.0);
        Noise noise(0.7f);
        for (int n = 0; n < 800; ++n)
        {
            const float x = noise();
            ASSERT_EQ(runFrame(*summed, c, x, 0.0f), runFrame(*single, doubled, x, 0.0f));
        }
    }
}

// The construction weights (0.5, 1) give 1.5 times one stack; equal to rounding.
TEST(AmpEngineEco, ConstructionWeightsGiveOneAndAHalfToneStacks)
{
    Controls c;
    c.ampModel = 1;
    c.ecoToneStackTypeA = c.ecoToneStackTypeB = 15;
    Controls scaled = c;
    // Stage index 3 is MG2, the second stage of model 1.
    scaled.stageGains[3] *= 1.5f;
    auto mixed = makeEco(c, 0.5, 1.0);
    auto single = makeEco(scaled, 0.0, 1.0);
    Noise noise(0.7f);
    for (int n = 0; n < 800; ++n)
    {
        const float x = noise();
        runFrame(*mixed, c, x, 0.0f);
        runFrame(*single, scaled, x, 0.0f);
        const double a = mixed->getOutput().real(), b = single->getOutput().real();
        // Scaling by 1.5 rounds differently, so the check allows a relative error of about 1e-9;
        // for b = 0.2 the tolerance is about 2e-10.
        ASSERT_NEAR(a, b, 1e-9 * (std::fabs(b) + 1e-3)) << "frame " << n;
    }
}

TEST(AmpEngineEco, UnknownModelRepeatsThePreviousOutput)
{
    Controls c;
    c.ampModel = 3;
    c.cabVolL = 0.5f;
    c.cabVolR = 1.5f;
    auto e = makeEco(c);
    Noise noise(0.5f);
    for (int n = 0; n < 500; ++n)
        runFrame(*e, c, noise(), noise());
    const double held = e->getOutput().real();
    Controls off = c;
    // Model 4 lies beyond 0 to 3, so no model's processing runs.
    off.ampModel = 4;
    for (int n = 0; n < 50; ++n)
    {
        const auto out = runFrame(*e, off, noise(), noise());
        ASSERT_EQ(e->getOutput().real(), held);
        // The held value still passes through the cabinet volumes, 0.5 and 1.5.
        ASSERT_EQ(out[0], float(held) * 0.5f);
        ASSERT_EQ(out[1], float(held) * 1.5f);
    }
}

TEST(AmpEngineEco, OneOutputChannelLeavesTheSecondUntouched)
{
    Controls c;
    auto e = makeEco(c);
    for (int n = 0; n < 200; ++n)
    {
        const float in[2] = {0.25f, 0.0f};
        float out[2] = {0.0f, -7.0f};
        // Called directly because runFrame always passes numOut from Controls; here that position,
        // the one before it and fullEco are 1, and out[1] keeps its sentinel.
        e->processFrame(in, out, 1, 1, 0, 1, c.ampModel, c.cabSwitch, c.paPush, c.overdrive, c.trim,
                        c.vintageMod, c.delayOn, c.volume, c.cabVolL, c.cabVolR);
        ASSERT_EQ(out[1], -7.0f);
    }
}

TEST(AmpEngineEco, InputBelowTheGateIsSilence)
{
    Controls c;
    auto quiet = makeEco(c);
    auto tiny = makeEco(c);
    auto small = makeEco(c);
    bool smallDiffers = false;
    for (int n = 0; n < 600; ++n)
    {
        runFrame(*quiet, c, 0.0f, 0.0f);
        // 5e-13 must give exactly the silent output while 2e-12 must differ at least once, so the
        // gate's threshold lies between them.
        runFrame(*tiny, c, 5e-13f, 0.0f);
        runFrame(*small, c, 2e-12f, 0.0f);
        ASSERT_EQ(tiny->getOutput(), quiet->getOutput());
        smallDiffers = smallDiffers || small->getOutput() != quiet->getOutput();
    }
    EXPECT_TRUE(smallDiffers);
}

} // namespace
