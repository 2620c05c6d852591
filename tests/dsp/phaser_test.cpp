/*
 * Checks a phaser built from a cascade of first-order all-pass stages, swept between per-stage
 * frequency ranges by an LFO and mixed with the dry input under a feedback loop. Two helpers
 * recompute a stage's coefficient and phase independently, and the tests compare them to the
 * stages the object exposes. The tests cover depth, mix, ranges, sample rate and the Nyquist
 * limit, and recovery from non-finite, subnormal or runaway values. They also check the partner
 * call and `processFrames`, which must match per-sample `process` calls bit for bit, and when the
 * feedback loop switches to its bounded form.
 */
#include "dsp/phaser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

constexpr double kPi = 3.141592653589793;

// Maps a break frequency to the all-pass coefficient (t - 1) / (t + 1) with t = tan(pi f / fs).
// For example, f = fs / 4 gives t = 1 and c = 0. The stage's phase at f is then -pi/2.
double allPassCoefficient(double f, int sampleRate)
{
    const double t = std::tan(f * kPi / sampleRate);
    return (t - 1.0) / (t + 1.0);
}

// Phase of (c + z^-1) / (1 + c z^-1) at frequency f.
double stagePhase(const BiQuad& stage, double f, int sampleRate)
{
    // z1 is z^-1 on the unit circle, e^(-j 2 pi f / fs).
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / sampleRate);
    return std::arg((stage.b0 + stage.b1 * z1) / (1.0 + stage.a1 * z1));
}

} // namespace

TEST(Phaser, DepthZeroHoldsStagesAtTheirMinimum)
{
    // The default lower edges of the six stages, the same as the first column in FrequencyRanges.
    const double minimaHz[] = {16, 33, 48, 98, 160, 220};
    CPhaser phaser(44100, 1024);
    phaser.setDepth(0.0);
    // One sample is enough for every stage to take its coefficient for the current depth.
    phaser.process(0.0);
    for (int k = 0; k < CPhaser::kStageCount; ++k)
    {
        const BiQuad& stage = phaser.getStage(k);
        // Exact equality: the object must evaluate the same formula as the helper, bit for bit.
        EXPECT_EQ(stage.b0, allPassCoefficient(minimaHz[k], 44100)) << k;
        // The first-order all-pass shape: b0 = a1 = c and b1 = 1.
        EXPECT_EQ(stage.a1, stage.b0);
        EXPECT_EQ(stage.b1, 1.0);
        EXPECT_NEAR(stagePhase(stage, minimaHz[k], 44100), -kPi / 2, 1e-12) << k;
    }
}

TEST(Phaser, DepthZeroIgnoresTheLfo)
{
    CPhaser slow(44100, 1024), fast(44100, 1024);
    // The two objects differ only in LFO rate and waveform. With depth 0 the sweep must not move,
    // so the outputs must be identical.
    slow.prepare(0.1, 0.0, 0, 1, 0.5, 1.0, 1.0, 1.0, 0.8);
    fast.prepare(5.0, 0.0, 2, 1, 0.5, 1.0, 1.0, 1.0, 0.8);
    for (int n = 0; n < 5000; ++n)
    {
        const double x = std::sin(0.01 * n);
        ASSERT_EQ(slow.process(x), fast.process(x)) << n;
    }
}

TEST(Phaser, WetMixHalvedOutsideWideMode)
{
    // Wet 0.5 gives a wet share of 0.25 and a dry share of 0.75 when wide is 0, and 0.5 and 0.5
    // when wide is 1.
    const struct
    {
        int wide;
        double dry, wet;
    } rows[] = {{0, 0.75, 0.25}, {1, 0.5, 0.5}};
    for (const auto& row : rows)
    {
        CPhaser phaser(44100, 1024);
        // With feedback 0, the first output of a unit impulse is the dry share plus the wet share
        // times the cascade's first impulse sample.
        phaser.prepare(0.5, 0.0, 2, row.wide, 0.0, 1.0, 1.0, 1.0, 0.5);
        const double out = phaser.process(1.0);
        double phased = 1.0;
        for (int k = 0; k < CPhaser::kStageCount; ++k)
            phased *= phaser.getStage(k).b0; // first impulse sample of each stage is b0
        EXPECT_DOUBLE_EQ(out, row.dry + row.wet * phased) << row.wide;
    }
}

TEST(Phaser, FrequencyRanges)
{
    CPhaser phaser(44100, 1024);
    // Each stage's upper edge defaults to 100 times its lower edge.
    const double defaults[][2] = {{16, 1600}, {33, 3300},   {48, 4800},
                                  {98, 9800}, {160, 16000}, {220, 22000}};
    for (int k = 0; k < CPhaser::kStageCount; ++k)
    {
        EXPECT_EQ(phaser.getStageMinHz(k), defaults[k][0]);
        EXPECT_EQ(phaser.getStageMaxHz(k), defaults[k][1]);
    }
    // The first factor scales the lower edges and the second the upper ones: stage 0 becomes 16 x
    // 2 = 32 and 1600 x 0.5 = 800 Hz.
    phaser.updateFrequencyRange(2.0, 0.5, 1.0);
    EXPECT_EQ(phaser.getStageMinHz(0), 32.0);
    EXPECT_EQ(phaser.getStageMaxHz(0), 800.0);
    EXPECT_EQ(phaser.getStageMinHz(5), 440.0);
    EXPECT_EQ(phaser.getStageMaxHz(5), 11000.0);
    phaser.setFrequencyRange(1.0, 1.0, 2.0);
    // Stage 1 sits at 33 / 16 = 2.0625 times stage 0, and spread 2 is expected to square that
    // ratio: 16 x 2.0625^2 = 68.06 Hz.
    EXPECT_DOUBLE_EQ(phaser.getStageMinHz(1), 16 * 2.0625 * 2.0625);
    EXPECT_DOUBLE_EQ(phaser.getStageMaxHz(1), 1600 * 2.0625 * 2.0625);
    EXPECT_NEAR(phaser.getStageMinHz(1), 68.06, 0.01);
    // Spread 0 collapses every stage onto stage 0's edge.
    phaser.setSpread(0.0);
    for (int k = 0; k < CPhaser::kStageCount; ++k)
        EXPECT_EQ(phaser.getStageMinHz(k), 16.0);
}

TEST(Phaser, SweepFollowsDepthTimesLfoSquared)
{
    CPhaser phaser(44100, 1024);
    // The LFO value is squared before it spans the range: 0.5 gives 0.25 x (1600 - 16) + 16 = 412
    // Hz.
    EXPECT_EQ(CPhaser::sweepFrequency(0.5, 16, 1600), 0.25 * 1584 + 16);
    phaser.sweep(1.0);
    // An LFO value of 1 puts stage 5 at the top of its range, 22000 Hz.
    EXPECT_EQ(phaser.getStage(5).b0, allPassCoefficient(22000, 44100));
}

TEST(Phaser, ConstantInputPassesUnchanged)
{
    CPhaser phaser(44100, 1024);
    // At 0 Hz every stage has gain (c + 1) / (1 + c) = 1. Once the sweep transients die out, a
    // constant input must come out at 1 for any mix.
    phaser.prepare(0.5, 1.0, 2, 0, 0.0, 1.0, 1.0, 1.0, 0.5);
    double out = 0.0;
    for (int n = 0; n < 44100; ++n)
        out = phaser.process(1.0);
    EXPECT_NEAR(out, 1.0, 1e-9);
}

TEST(Phaser, DesignedAtTheHostRate)
{
    CPhaser phaser(44100, 1024);
    // The leading 96000 replaces the constructor's 44100, and every later design uses it.
    phaser.prepare(96000, 0.5, 0.0, 2, 0, 0.0, 1.0, 1.0, 1.0, 0.5);
    EXPECT_EQ(phaser.getSampleRate(), 96000);
    // The LFO advances by 1024 times its rate over the sample rate each sample.
    EXPECT_DOUBLE_EQ(phaser.getLfo().increment, 1024 * 0.5 / 96000);
    phaser.process(0.0);
    EXPECT_EQ(phaser.getStage(0).b0, allPassCoefficient(16, 96000));
    // At depth 0, stage 5 rests at 220 Hz, so its phase there must be -pi/2 at the new rate.
    EXPECT_NEAR(stagePhase(phaser.getStage(5), 220, 96000), -kPi / 2, 1e-12);
}

TEST(Phaser, BreakFrequenciesHeldBelowNyquist)
{
    // Stage 5's default top of 22000 Hz lies past this rate's Nyquist limit of 16000 Hz.
    CPhaser phaser(32000, 1024); // 22000 Hz is past Nyquist here
    phaser.prepare(0.5, 1.0, 0, 1, 0.0, 1.0, 1.0, 1.0, 1.0);
    // 3.0 drives the sweep past the top of every range. The coefficient must still stay strictly
    // inside (-1, 1), where the stage's pole at -c lies inside the unit circle.
    for (double v : {0.7, 1.0, 3.0})
    {
        phaser.sweep(v);
        for (int k = 0; k < CPhaser::kStageCount; ++k)
        {
            const double c = phaser.getStage(k).b0;
            ASSERT_GT(c, -1.0) << v;
            ASSERT_LT(c, 1.0) << v;
        }
    }
    for (int n = 0; n < 20000; ++n)
        ASSERT_TRUE(std::isfinite(phaser.process(std::sin(0.3 * n))));
}

TEST(Phaser, NonFiniteInputAndRunawayFeedbackDoNotStick)
{
    CPhaser phaser(44100, 1024);
    phaser.prepare(0.5, 1.0, 2, 0, 0.9, 1.0, 1.0, 1.0, 0.5);
    for (int n = 0; n < 2000; ++n)
    {
        // One infinite sample in a sinusoid, under feedback 0.9.
        const double x = n == 500 ? std::numeric_limits<double>::infinity() : std::sin(0.05 * n);
        ASSERT_TRUE(std::isfinite(phaser.process(x))) << n;
    }
    // A nonzero output shows that processing resumed after the infinite sample instead of staying
    // silent.
    EXPECT_NE(phaser.getOutput(), 0.0);

    phaser.setFeedback(1.5); // unstable loop: must stay finite
    // A single impulse into a loop gain above 1, run for 200000 samples.
    for (int n = 0; n < 200000; ++n)
        ASSERT_TRUE(std::isfinite(phaser.process(n == 0 ? 1.0 : 0.0))) << n;
}

TEST(Phaser, SubnormalInputComesOutAsZero)
{
    CPhaser phaser(44100, 1024);
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ(phaser.process(n % 2 ? 4e-320 : -4e-320), 0.0) << n;
}

// The right channel run against the left as partner must come out bit for bit as when run alone,
// whether the two sweeps agree or not.
TEST(Phaser, PartnerGivesTheSameResultAsRunningAlone)
{
    const struct
    {
        const char* name;
        int rightRate;
        double rightLfoHz;
        int rightWide;
        double rightLower;
        double depth;
    } rows[] = {
        {"same sweep", 48000, 0.34, 0, 1.0, 1.0},
        {"right in wide mode", 48000, 0.34, 1, 1.0, 1.0},
        {"other LFO rate", 48000, 0.5, 0, 1.0, 1.0},
        {"other sample rate", 96000, 0.34, 0, 1.0, 1.0},
        {"other sample rate, same breaks", 96000, 0.34, 0, 1.0, 0.0},
        {"other range", 48000, 0.34, 0, 2.0, 1.0},
    };
    for (const auto& row : rows)
    {
        // The left object is the partner; paired and alone are set up identically. Only the call
        // differs.
        CPhaser left(44100, 1024), paired(44100, 1024), alone(44100, 1024);
        left.prepare(48000, 0.34, row.depth, 2, 0, 0.7, 1.0, 1.0, 1.0, 0.5);
        for (CPhaser* right : {&paired, &alone})
            right->prepare(row.rightRate, row.rightLfoHz, row.depth, 2, row.rightWide, 0.7, 1.0,
                           row.rightLower, 1.0, 0.5);
        for (int n = 0; n < 20000; ++n)
        {
            // A 1e300 spike checks that overflow is handled the same on both paths.
            const double x = std::sin(0.02 * n) + (n == 7000 ? 1e300 : 0.0);
            left.process(x);
            const double a = paired.process(x, left);
            const double b = alone.process(x);
            // memcmp also tells -0.0 from 0.0 and compares NaNs by their bits.
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << row.name << " at " << n;
        }
        for (int k = 0; k < CPhaser::kStageCount; ++k)
            EXPECT_EQ(paired.getStage(k).b0, alone.getStage(k).b0) << row.name;
    }
}

namespace
{

struct Frame
{
    double left, right;
};

bool sameBits(double a, double b)
{
    // Unlike ==, this separates signed zeros and matches identical NaN bit patterns.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every field of every stage, the output and the LFO phases, bit for bit.
bool sameState(const CPhaser& a, const CPhaser& b)
{
    for (int k = 0; k < CPhaser::kStageCount; ++k)
    {
        const BiQuad& p = a.getStage(k);
        const BiQuad& q = b.getStage(k);
        for (auto field : {&BiQuad::b0, &BiQuad::b1, &BiQuad::b2, &BiQuad::a1, &BiQuad::a2,
                           &BiQuad::x1, &BiQuad::x2, &BiQuad::y1, &BiQuad::y2})
            if (!sameBits(p.*field, q.*field))
                return false;
    }
    return sameBits(a.getOutput(), b.getOutput()) && sameBits(a.getLfo().phase, b.getLfo().phase) &&
           sameBits(a.getLfo().quadraturePhase, b.getLfo().quadraturePhase);
}

// Noise, a loud burst, non-finite samples (each clears the stages), then values around the
// stages' gate, silence and signed zeros on cleared stages.
double runTestInput(int n, int channel)
{
    static constexpr double kInf = std::numeric_limits<double>::infinity();
    // The noise depends only on the sample index and channel. The frame runs and the per-sample
    // reference can therefore regenerate the same input independently.
    uint32_t seed = static_cast<uint32_t>(n) * 2654435761u + static_cast<uint32_t>(channel);
    seed ^= seed >> 13;
    seed *= 1274126177u;
    // Noise in [-0.5, 0.5).
    const double noise = static_cast<double>(seed) / 4294967296.0 - 0.5;
    // The pattern repeats every 3000 samples; the run list ends with 3000 one-frame runs so that
    // one full cycle is compared frame by frame.
    const int phase = n % 3000;
    if (phase < 400)
        return 0.8 * noise;
    if (phase < 450)
        return 1e300 * noise;
    if (phase == 450 || phase == 1000)
        return channel ? std::numeric_limits<double>::quiet_NaN() : kInf;
    if (phase == 451 && channel == 0)
        return -kInf;
    if (phase < 600)
        return 1e-36 * noise;
    if (phase < 1000)
        return 0.0;
    if (phase < 1100)
        return n % 2 ? -0.0 : 0.0;
    if (phase < 1200)
        return -0.0;
    return 0.3 * std::sin(0.01 * n) + 0.1 * noise;
}

} // namespace

// Runs of any length give, frame by frame and in the objects' state, exactly the per-sample
// calls: the left object, then the right one against the left as partner.
TEST(Phaser, FramesMatchPerSampleCalls)
{
    const struct
    {
        const char* name;
        bool stereo;
        int waveform, rightWide;
        double rate, depth, feedback, rightFeedback, wet, multiplier;
    } rows[] = {
        {"defaults", true, 0, 0, 0.34, 0.5, 0.4995, 0.4995, 0.4995, 1.0},
        {"mono", false, 0, 0, 0.34, 0.5, 0.4995, 0.4995, 0.4995, 1.0},
        {"right wide, triangle", true, 2, 1, 5.0, 1.0, 0.7, 0.7, 0.99, 1.0},
        {"no feedback", true, 0, 0, 0.34, 0.5, 0.0, 0.0, 0.5, 1.0},
        {"no feedback, mono", false, 2, 0, 2.0, 1.0, 0.0, 0.0, 0.5, 1.0},
        {"negative zero feedback", true, 0, 1, 1.0, 1.0, -0.0, 0.0, 0.3, 1.0},
        {"negative zero feedback, high breaks", true, 0, 0, 1.0, 1.0, -0.0, -0.0, 0.3, 10.0},
        {"high breaks, mono", false, 2, 0, 3.0, 1.0, 0.5, 0.5, 0.5, 10.0},
        {"highest feedback", true, 0, 1, 5.0, 1.0, 0.989010989010989, 0.98, 0.99, 1.0},
        {"runaway feedback", true, 2, 0, 0.5, 1.0, 1.5, -1.5, 0.5, 1.0},
        {"slow loop, bounded left only", true, 0, 0, 0.34, 0.0, 0.989, 0.5, 0.99, 1.0},
        {"slow loop, bounded right only", true, 2, 1, 0.34, 0.0, 0.5, -0.989, 0.99, 1.0},
        {"slow loop, mono", false, 0, 0, 0.34, 0.0, 0.989, 0.989, 0.99, 1.0},
        {"sweep at rest", true, 0, 0, 0.34, 0.0, 0.5, 0.5, 0.5, 1.0},
    };
    std::vector<int> runs;
    // Lengths include 0 and sizes from 1 to 1000, repeated four times so that runs start at many
    // offsets.
    for (int repeat = 0; repeat < 4; ++repeat)
        runs.insert(runs.end(), {1, 2, 7, 64, 255, 256, 300, 0, 3, 65, 128, 1000, 33});
    runs.insert(runs.end(), 3000, 1); // the state compared after every frame of a whole cycle
    for (const auto& row : rows)
    {
        CPhaser left(44100, 1024), right(44100, 1024), runLeft(44100, 1024), runRight(44100, 1024);
        for (CPhaser* p : {&left, &runLeft})
            p->prepare(48000, row.rate, row.depth, row.waveform, 0, row.feedback, row.multiplier,
                       row.multiplier, 0.3, row.wet);
        for (CPhaser* p : {&right, &runRight})
            p->prepare(48000, row.rate, row.depth, row.waveform, row.rightWide, row.rightFeedback,
                       row.multiplier, row.multiplier, 0.3, row.wet);
        std::vector<Frame> frames;
        int n = 0;
        for (int length : runs)
        {
            // The buffer is reused; only its length changes from run to run.
            frames.resize(static_cast<size_t>(length));
            for (int i = 0; i < length; ++i)
                frames[i] = {runTestInput(n + i, 0), runTestInput(n + i, 1)};
            // With a null right object, the right slot of each frame must hold the left output
            // (see the reference below).
            CPhaser::processFrames(runLeft, row.stereo ? &runRight : nullptr, frames.data(),
                                   length);
            for (int i = 0; i < length; ++i, ++n)
            {
                const double l = left.process(runTestInput(n, 0));
                // The per-sample reference: the left first, then the right with the left as its
                // partner.
                const double r =
                    row.stereo ? right.process(runTestInput(n, 1), left) : left.getOutput();
                ASSERT_TRUE(sameBits(frames[i].left, l)) << row.name << " at " << n;
                ASSERT_TRUE(sameBits(frames[i].right, r)) << row.name << " at " << n;
            }
            // After each run, the whole state must match as well, not just the outputs.
            ASSERT_TRUE(sameState(left, runLeft)) << row.name << " at " << n;
            ASSERT_TRUE(sameState(right, runRight)) << row.name << " at " << n;
        }
    }
}

// With every stage at the bottom of its range a low tone comes round slowest: the loop runs
// bounded where its echo would need more than five seconds to settle.
TEST(Phaser, OnlyLoopsTooSlowToSettleRunBounded)
{
    const struct
    {
        int rate;
        double feedback, lowerMultiplier, spread;
        bool bounded;
    } cases[] = {
        {44100, 0.989, 3.75, 0.3, false}, // the product's ranges at its highest feedback
        {44100, 0.989, 1.0, 0.3, true},   // every stage lowered: about 81 ms a pass
        {96000, 0.989, 1.0, 0.0, true},   {48000, -0.989, 1.0, 0.0, true},
        {48000, 0.4995, 1.0, 0.0, false}, {48000, 0.0, 1.0, 0.0, false},
        {48000, 1.5, 3.75, 0.3, true},    {48000, -1.0, 10.0, 1.0, true},
    };
    for (const auto& c : cases)
    {
        CPhaser phaser(c.rate, 1024);
        // Depth 0.5 and waveform 2 here; only the rate, feedback, lower multiplier and spread
        // vary.
        phaser.prepare(0.34, 0.5, 2, 0, c.feedback, 1.0, c.lowerMultiplier, c.spread, 0.5);
        EXPECT_EQ(phaser.isLoopBounded(), c.bounded)
            << c.rate << " Hz, feedback " << c.feedback << ", lower " << c.lowerMultiplier;
    }
    // Each setter that moves the loop's gain or its ranges selects anew.
    CPhaser phaser(48000, 1024);
    // Depth 0, feedback 0.989, lower 3.75, spread 0.3: the unbounded case at 48000 Hz.
    phaser.prepare(0.34, 0.0, 2, 0, 0.989, 1.0, 3.75, 0.3, 0.5);
    EXPECT_FALSE(phaser.isLoopBounded());
    phaser.setLowerMultiplier(1.0);
    EXPECT_TRUE(phaser.isLoopBounded());
    phaser.setFeedback(0.5);
    EXPECT_FALSE(phaser.isLoopBounded());
    phaser.setFeedback(0.989);
    EXPECT_TRUE(phaser.isLoopBounded());
    // The first argument is the lower multiplier, as the 60 Hz comment below shows: 16 x 3.75.
    phaser.setFrequencyRange(3.75, 1.0, 0.3);
    EXPECT_FALSE(phaser.isLoopBounded());
    phaser.setSpread(0.0); // every stage at 60 Hz: about 32 ms a pass
    EXPECT_FALSE(phaser.isLoopBounded());
    phaser.setFrequencyRange(1.0, 1.0, 0.0); // every stage at 16 Hz: about 120 ms
    EXPECT_TRUE(phaser.isLoopBounded());
    // The defaults select the unbounded loop again.
    phaser.setDefaults();
    EXPECT_FALSE(phaser.isLoopBounded());
}

// At its slowest an offset under the input used to build up for half a minute (a time constant
// of about eleven seconds, a gain of 91 at 0 Hz); bounded, the level is steady after ten seconds.
TEST(Phaser, ASlowLoopSettlesWithinSeconds)
{
    for (int rate : {44100, 96000})
    {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        CPhaser phaser(rate, 1024);
        // The highest feedback used in FramesMatchPerSampleCalls, every stage at 16 Hz (lower 1,
        // spread 0), wet 0.989.
        phaser.prepare(0.34, 0.0, 2, 0, 0.989010989010989, 1.0, 1.0, 0.0, 0.989);
        std::vector<double> energy(6, 0.0);
        double peak = 0.0;
        uint32_t seed = 5;
        for (int n = 0; n < 60 * rate; ++n)
        {
            seed = seed * 1664525u + 1013904223u;
            // A 0.05 offset plus noise in [-0.1, 0.1).
            const double x = 0.05 + 0.1 * (seed / 2147483648.0 - 1.0);
            const double y = phaser.process(x);
            ASSERT_TRUE(std::isfinite(y));
            // No output may be subnormal.
            ASSERT_FALSE(y != 0.0 && std::fabs(y) < 2.2250738585072014e-308);
            peak = std::max(peak, std::fabs(y));
            // Energy is summed over six ten-second windows.
            energy[size_t(n / (10 * rate))] += y * y;
        }
        // Half wet: the unbounded loop's offset alone (91 x 0.05) would give 2.2.
        EXPECT_GT(peak, 0.5);
        EXPECT_LT(peak, 1.5);
        // The 50 to 60 s window must be within 2% of the 10 to 20 s window, so the level has
        // stopped rising after ten seconds.
        EXPECT_NEAR(energy[5] / energy[1], 1.0, 0.02);
    }
}
