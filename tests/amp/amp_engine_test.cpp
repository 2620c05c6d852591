// Frame rules of the full engine: channel modes, the mono/stereo decision, the input gate, exact
// output scaling, out-of-range models and modes, one output channel.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "amp_engine_fixture.h"
#include "common/memory_use.h"
#include "dsp/transfer_curves.h"

using namespace amp_engine_test;

namespace
{

class AmpEngineFrame : public ::testing::Test
{
protected:
    std::unique_ptr<CAmpEngine> makeEngine(const Controls& c)
    {
        auto e = std::make_unique<CAmpEngine>(c.sampleRate);
        setUpEngine(*e, c);
        return e;
    }

    // Outputs of `frames` frames of noise (left and right independent, or the same when `same`).
    std::vector<std::array<float, 2>> run(CAmpEngine& e, const Controls& c, int frames,
                                          bool same = false, unsigned seed = 5)
    {
        Noise noise(0.7f, seed);
        std::vector<std::array<float, 2>> out;
        for (int n = 0; n < frames; ++n)
        {
            const float l = noise();
            const float r = same ? l : noise();
            out.push_back(runFrame(e, c, l, r));
        }
        return out;
    }

    static constexpr int kFrames = 1200;
};

// Mono output: out[1] is out[0] scaled from cabVolL to cabVolR, here exactly twice.
bool isMono(const std::vector<std::array<float, 2>>& out)
{
    for (const auto& f : out)
        if (f[1] != 2.0f * f[0])
            return false;
    return true;
}

TEST_F(AmpEngineFrame, WidthAndChannelModeDecideStereo)
{
    struct Row
    {
        int channelMode;
        float width;
        bool mono;
    };
    const float justAbove = std::nextafter(0.01f, 1.0f);
    for (const Row& row : {Row{0, 0.0f, true}, Row{1, 0.0f, true}, Row{0, 0.01f, true},
                           Row{0, justAbove, false}, Row{0, 0.5f, false}, Row{2, 0.0f, false}})
    {
        Controls c;
        c.ampModel = 2;
        c.cabVolR = 2.0f;
        c.channelMode = row.channelMode;
        c.width = row.width;
        auto e = makeEngine(c);
        // The same sample on both inputs: only the stereo chain can tell the channels apart.
        const auto out = run(*e, c, kFrames, row.channelMode != 2);
        EXPECT_EQ(isMono(out), row.mono) << "mode " << row.channelMode << " width " << row.width;
    }
}

TEST_F(AmpEngineFrame, ChannelModeSelectsTheInput)
{
    Controls c;
    c.ampModel = 1;
    c.width = 0.4f;
    for (int mode : {0, 1})
    {
        Controls m = c;
        m.channelMode = mode;
        auto e = makeEngine(m);
        auto reference = makeEngine(c);
        Noise noise(0.6f);
        for (int n = 0; n < kFrames; ++n)
        {
            const float l = noise(), r = noise();
            const float picked = mode == 0 ? l : r;
            ASSERT_EQ(runFrame(*e, m, l, r), runFrame(*reference, c, picked, picked));
        }
    }
}

// Any other mode keeps the previous frame's input.
TEST_F(AmpEngineFrame, UnknownChannelModeKeepsThePreviousInput)
{
    Controls c;
    c.ampModel = 3;
    c.width = 0.5f; // stereo in every mode
    auto e = makeEngine(c);
    auto reference = makeEngine(c);
    runFrame(*e, c, 0.3f, -0.2f);
    runFrame(*reference, c, 0.3f, -0.2f);
    Controls odd = c;
    for (int mode : {3, -1, 7})
    {
        odd.channelMode = mode;
        for (int n = 0; n < 300; ++n)
            ASSERT_EQ(runFrame(*e, odd, 0.9f, 0.9f), runFrame(*reference, c, 0.3f, -0.2f));
    }
}

// The mono chain leaves the right-channel objects alone: after a mono stretch, a stereo run on
// equal inputs starts the right channel from its untouched state, so the channels differ, while
// an engine that ran stereo all along keeps them equal.
TEST_F(AmpEngineFrame, MonoFramesLeaveTheRightChannelUntouched)
{
    Controls mono;
    mono.channelMode = 0;
    mono.ampModel = 1;
    Controls stereo = mono;
    stereo.channelMode = 2;
    auto switched = makeEngine(mono);
    auto always = makeEngine(stereo);
    run(*switched, mono, kFrames, true);
    run(*always, stereo, kFrames, true);
    auto widest = [&](CAmpEngine& e)
    {
        double d = 0.0;
        for (const auto& f : run(e, stereo, kFrames, true, 11))
            d = std::max(d, double(std::fabs(f[0] - f[1])));
        return d;
    };
    EXPECT_LT(widest(*always), 1e-6);
    EXPECT_GT(widest(*switched), 1e-3);
}

TEST_F(AmpEngineFrame, InputBelowTheGateIsSilence)
{
    Controls c;
    c.ampModel = 0;
    auto quiet = makeEngine(c);
    auto tiny = makeEngine(c);
    auto small = makeEngine(c);
    bool smallDiffers = false;
    for (int n = 0; n < kFrames; ++n)
    {
        const float x5 = n % 7 == 0 ? 5e-13f : -5e-13f;
        const float x2 = n % 7 == 0 ? 2e-12f : -2e-12f;
        runFrame(*quiet, c, 0.0f, 0.0f);
        runFrame(*tiny, c, x5, x5);
        runFrame(*small, c, x2, x2);
        ASSERT_EQ(tiny->getOutput(), quiet->getOutput()) << "frame " << n;
        smallDiffers = smallDiffers || small->getOutput() != quiet->getOutput();
    }
    EXPECT_TRUE(smallDiffers);
}

// Doubling the volume doubles every output sample, bit-exactly; the cabinet volumes scale the
// single-precision output.
TEST_F(AmpEngineFrame, VolumeAndCabinetVolumesScaleExactly)
{
    Controls c;
    c.ampModel = 3;
    c.width = 0.3f;
    c.delayOn = 1;
    Controls loud = c;
    loud.volume = 2.0f * c.volume;
    Controls vols = c;
    vols.cabVolL = 0.7f;
    vols.cabVolR = 2.9f;
    auto a = makeEngine(c);
    auto b = makeEngine(loud);
    auto v = makeEngine(vols);
    Noise noise(0.9f);
    for (int n = 0; n < kFrames; ++n)
    {
        const float l = noise(), r = noise();
        const auto x = runFrame(*a, c, l, r);
        const auto y = runFrame(*b, loud, l, r);
        const auto z = runFrame(*v, vols, l, r);
        ASSERT_EQ(b->getOutput(), 2.0 * a->getOutput());
        ASSERT_EQ(y[0], 2.0f * x[0]);
        ASSERT_EQ(y[1], 2.0f * x[1]);
        ASSERT_EQ(z[0], float(v->getOutput().real()) * 0.7f);
        ASSERT_EQ(z[1], float(v->getOutput().imag()) * 2.9f);
    }
}

// With silence in, the preamp rests at 0, so with the cabinet bypassed and the delay off the
// output is the power-amp curve's middle point / sqrt(paPush) * volume * the model factor.
TEST_F(AmpEngineFrame, ModelFactorAndPowerAmpScalingOnSilence)
{
    const double restingPower = TransferCurves::kPowerAmpCurve[TransferCurves::kPowerAmpPoints / 2];
    const double factor[4] = {4.0, 1.5, 1.5, 1.0};
    for (unsigned model = 0; model < 4; ++model)
        for (float paPush : {0.5f, 1.0f, 2.0f})
        {
            Controls c;
            c.ampModel = model;
            c.cabSwitch = 1;
            c.paPush = paPush;
            auto e = makeEngine(c);
            for (int n = 0; n < 200; ++n)
                runFrame(*e, c, 0.0f, 0.0f);
            const float root = std::sqrt(paPush);
            const double expected = restingPower / root * c.volume * factor[model];
            EXPECT_EQ(e->getOutput(), Stereo(expected, expected)) << model << " " << paPush;
        }
    EXPECT_EQ(std::sqrt(2.0f), 1.4142135f);
}

TEST_F(AmpEngineFrame, UnknownModelRepeatsThePreviousOutput)
{
    // The frames without a model stay stereo, or turn mono (channel mode 0, width 0): either way
    // both channels repeat what the last stereo frame left.
    for (int offChannelMode : {2, 0})
    {
        SCOPED_TRACE(offChannelMode);
        Controls c;
        c.ampModel = 2;
        c.cabVolL = 0.5f;
        c.cabVolR = 1.5f;
        auto e = makeEngine(c);
        run(*e, c, 900);
        const Stereo held = e->getOutput();
        ASSERT_NE(held.real(), held.imag());
        Controls off = c;
        off.channelMode = offChannelMode;
        for (unsigned model : {4u, 99u})
        {
            off.ampModel = model;
            const auto out = run(*e, off, 50, false, 3);
            EXPECT_EQ(e->getOutput(), held);
            for (const auto& f : out)
            {
                EXPECT_EQ(f[0], float(held.real()) * 0.5f);
                EXPECT_EQ(f[1], float(held.imag()) * 1.5f);
            }
        }
    }
}

TEST_F(AmpEngineFrame, OneOutputChannelLeavesTheSecondUntouched)
{
    Controls c;
    c.numOut = 1;
    auto e = makeEngine(c);
    Noise noise(0.5f);
    for (int n = 0; n < 600; ++n)
    {
        const float in[2] = {noise(), noise()};
        float out[2] = {0.0f, 12345.0f};
        e->processFrame(in, out, 2, 1, c.channelMode, c.fullEco, c.width, c.ampModel, c.cabSwitch,
                        c.paPush, c.overdrive, c.trim, c.vintageMod, c.delayOn, c.volume, c.cabVolL,
                        c.cabVolR);
        ASSERT_EQ(out[1], 12345.0f);
        ASSERT_EQ(out[0], float(e->getOutput().real()) * c.cabVolL);
    }
}

// The economy-form switch of the full engine still plays the model (IIR filters where they
// exist), finite and different from the convolution form.
TEST_F(AmpEngineFrame, NonZeroFullEcoRunsTheFiltersOwnForms)
{
    for (unsigned model = 0; model < 4; ++model)
    {
        Controls c;
        c.ampModel = model;
        Controls iir = c;
        iir.fullEco = 1;
        auto a = makeEngine(c);
        auto b = makeEngine(iir);
        const auto x = run(*a, c, kFrames);
        const auto y = run(*b, iir, kFrames);
        EXPECT_NE(x, y);
        for (const auto& f : y)
            ASSERT_TRUE(std::isfinite(f[0]) && std::isfinite(f[1]));
    }
}

} // namespace

namespace
{

// A set-up call with a rate of 0 or below is refused whole, in both engines.
template <class Engine>
void expectBadRateRefused()
{
    Controls c;
    c.ampModel = 3;
    c.delayOn = 1;
    Controls bad = c;
    bad.gain = 0.9f;
    bad.cab = 7;
    bad.delayMs = 2.0f;
    for (int rate : {0, -44100})
    {
        bad.sampleRate = rate;
        auto plain = std::make_unique<Engine>(c.sampleRate);
        auto refused = std::make_unique<Engine>(c.sampleRate);
        setUpEngine(*plain, c);
        setUpEngine(*refused, c);
        resetEngine(*refused, bad);
        prepareEngine(*refused, bad);
        for (int id : {6, 19, 34, 118})
            changeControl(*refused, bad, id);
        Noise noise(0.6f);
        for (int n = 0; n < 1000; ++n)
        {
            const float l = noise(), r = noise();
            ASSERT_EQ(runFrame(*plain, c, l, r), runFrame(*refused, c, l, r)) << rate;
        }
    }
}

TEST(AmpEngineRates, NonPositiveRateChangesNothing)
{
    expectBadRateRefused<CAmpEngine>();
    expectBadRateRefused<CAmpEngineEco>();
}

// The delay follows the rate the engine is prepared with, not the one it was built for: with a
// fully wet, feedback-free 10 ms delay the output is the delay-free output 10 ms later.
template <class Engine>
void expectDelayAtRate(int rate)
{
    Controls c;
    c.sampleRate = rate;
    c.ampModel = 1;
    c.delayMs = 10.0f;
    c.feedbackPct = 0.0f;
    c.wetPct = 100.0f;
    Controls dry = c;
    dry.delayOn = 0;
    c.delayOn = 1;
    auto delayed = std::make_unique<Engine>(44100);
    auto direct = std::make_unique<Engine>(44100);
    setUpEngine(*delayed, c);
    setUpEngine(*direct, dry);
    const int d = rate / 100;
    std::vector<Stereo> directOut;
    Noise noise(0.6f);
    for (int n = 0; n < d + 500; ++n)
    {
        const float l = noise(), r = noise();
        runFrame(*delayed, c, l, r);
        runFrame(*direct, dry, l, r);
        directOut.push_back(direct->getOutput());
        const Stereo expected = n < d ? Stereo() : directOut[n - d];
        ASSERT_EQ(delayed->getOutput(), expected) << "rate " << rate << " frame " << n;
    }
}

TEST(AmpEngineRates, DelayFollowsThePreparedRate)
{
    for (int rate : {44100, 48000, 96000})
    {
        expectDelayAtRate<CAmpEngine>(rate);
        expectDelayAtRate<CAmpEngineEco>(rate);
    }
}

// An engine built at the framework's rate holds its delay's two seconds of stereo samples at that
// rate; setting it up for another one re-sizes the line to two seconds there.
template <class Engine>
void expectLineFollowsTheRate(int rate)
{
    constexpr long long kStereoSampleBytes = 16;
    constexpr long long kSlack = 128 * 1024; // the designs' own blocks and pages of bookkeeping
    Controls c;
    c.sampleRate = rate;
    const long long before = lineMemoryInUse();
    auto engine = std::make_unique<Engine>(44100);
    const long long built = lineMemoryInUse();
    EXPECT_GE(double(built - before), double(2LL * 44100 * kStereoSampleBytes));
    setUpEngine(*engine, c);
    EXPECT_NEAR(double(lineMemoryInUse() - built),
                double(2LL * (rate - 44100) * kStereoSampleBytes), kSlack);
}

TEST(AmpEngineMemory, TheDelayLineIsSizedForThePreparedRate)
{
    // A first round brings in the code's pages and the designs' heap, which later rounds reuse.
    for (int rate : {22050, 192000})
    {
        Controls c;
        c.sampleRate = rate;
        setUpEngine(*std::make_unique<CAmpEngine>(44100), c);
        setUpEngine(*std::make_unique<CAmpEngineEco>(44100), c);
    }
    for (int rate : {22050, 48000, 96000, 192000})
    {
        SCOPED_TRACE(rate);
        expectLineFollowsTheRate<CAmpEngine>(rate);
        expectLineFollowsTheRate<CAmpEngineEco>(rate);
    }
}

} // namespace
