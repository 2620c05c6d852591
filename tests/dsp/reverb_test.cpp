/*
 * Checks a reverb that feeds the input through four comb delays, each with its own gain, and then
 * through two all-pass delays in series. With the comb gains at 0, the output equals the two
 * all-passes applied to four times the input. The tests look at first outputs, echo timing, how
 * gain changes differ from parameter changes, when new delays take effect, non-finite input, and
 * `prepare` at a new rate. A final test requires `processFrames` over runs of any length, mono or
 * stereo, to match per-sample `process` calls bit for bit and to leave the same tails.
 */
#include "dsp/reverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace
{

// The product's decay gains.
constexpr double kCombGains[] = {-0.6902715912898277, -0.6049507228527126, -0.5767930250810664,
                                 -0.5715575948173628};
constexpr double kAllPassGain = -0.5997910762555093;

// The argument order is rate, then four comb delay and gain pairs, then the two all-passes' delay
// and gain. The second all-pass is 116 samples longer and shares the first one's gain.
CReverb productLike(double allPassGain = kAllPassGain, double allPassDelay = 225.0)
{
    return CReverb(44100, 1116.5, kCombGains[0], 1188.0, kCombGains[1], 1277.9, kCombGains[2],
                   1356.0, kCombGains[3], allPassDelay, allPassGain, allPassDelay + 116,
                   allPassGain);
}

std::vector<double> impulseResponse(CReverb& reverb, int length)
{
    std::vector<double> out;
    for (int n = 0; n < length; ++n)
        out.push_back(reverb.process(n == 0 ? 1.0 : 0.0));
    return out;
}

} // namespace

TEST(Reverb, FirstOutputIsFourTimesBothAllPassGains)
{
    CReverb reverb = productLike();
    EXPECT_DOUBLE_EQ(reverb.process(1.0), 4 * kAllPassGain * kAllPassGain);
}

TEST(Reverb, CombEchoesArriveAtIntegerDelays)
{
    // All-pass gain 0 turns each all-pass into a pure delay of one sample.
    CReverb reverb = productLike(0.0, 1.0);
    // Both all-passes have delay 1 and gain 0, so the output trails the combs by two samples.
    reverb.setParameters(1116.5, kCombGains[0], 1188.0, kCombGains[1], 1277.9, kCombGains[2],
                         1356.0, kCombGains[3], 1.0, 0.0, 1.0, 0.0);
    const std::vector<double> out = impulseResponse(reverb, 1400);
    // An impulse reaches the output at index 2 as the sum of the four combs.
    EXPECT_EQ(out[2], 4.0);
    const int firstEcho[] = {1116, 1188, 1277, 1356};
    // The fractional delays 1116.5 and 1277.9 echo at 1116 and 1277, each scaled by its comb's
    // gain.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(out[firstEcho[k] + 2], kCombGains[k]) << k;
    // Nothing spills into the next sample, so a fractional delay is not interpolated.
    EXPECT_EQ(out[1117 + 2], 0.0);
}

TEST(Reverb, WithoutCombFeedbackItIsTwoAllPasses)
{
    CReverb reverb(44100, 100, 0.0, 200, 0.0, 300, 0.0, 400, 0.0, 37, 0.6, 53, -0.4);
    CAllPassDelay first(44100, 37, 0.6), second(44100, 53, -0.4);
    for (int n = 0; n < 2000; ++n)
    {
        // (n == 0) adds an impulse on top of the sinusoid at the first sample.
        const double x = std::sin(0.01 * n) + (n == 0);
        ASSERT_DOUBLE_EQ(reverb.process(x), second.process(first.process(4.0 * x))) << n;
    }
}

TEST(Reverb, GainChangesKeepTheTailParameterChangesCutIt)
{
    CReverb reverb = productLike();
    impulseResponse(reverb, 1000);
    // New gains keep the stored tail, so the output is still nonzero without input.
    reverb.setGains(-0.5, -0.5, -0.5, -0.5, kAllPassGain, kAllPassGain);
    double energy = 0.0;
    for (int n = 0; n < 2000; ++n)
        energy += std::fabs(reverb.process(0.0));
    EXPECT_GT(energy, 0.0);

    // New parameters clear the lines, so silence in must give exact zeros out.
    reverb.setParameters(1116.5, kCombGains[0], 1188.0, kCombGains[1], 1277.9, kCombGains[2],
                         1356.0, kCombGains[3], 225, kAllPassGain, 341, kAllPassGain);
    for (int n = 0; n < 3000; ++n)
        ASSERT_EQ(reverb.process(0.0), 0.0);
}

TEST(Reverb, SetDelaysWaitsForPositioning)
{
    // Only the first comb feeds back (delay 10, gain 0.5); the all-passes add two samples of
    // delay.
    CReverb reverb(44100, 10, 0.5, 20, 0.0, 30, 0.0, 40, 0.0, 1, 0.0, 1, 0.0);
    reverb.setDelays(15, 20, 30, 40, 1, 1);
    // The echo still arrives at 10 + 2 = 12, so the new delay is not in effect yet.
    EXPECT_EQ(impulseResponse(reverb, 13)[12], 0.5);
    reverb.reset();
    // After reset it arrives at 15 + 2 = 17.
    EXPECT_EQ(impulseResponse(reverb, 18)[17], 0.5);
}

TEST(Reverb, NonFiniteInputDoesNotRecirculate)
{
    CReverb reverb = productLike();
    for (int n = 0; n < 20000; ++n)
    {
        const double x = n == 3000 ? std::numeric_limits<double>::quiet_NaN() : std::sin(0.02 * n);
        ASSERT_TRUE(std::isfinite(reverb.process(x))) << n;
    }
}

TEST(Reverb, PrepareFollowsTheRate)
{
    CReverb reverb = productLike();
    // The new rate and parameters replace the old ones; the first output is 4 x 0.5 x 0.5 = 1.
    reverb.prepare(96000, 2000, 0.5, 2100, 0.5, 2200, 0.5, 2300, 0.5, 500, 0.5, 600, 0.5);
    EXPECT_EQ(reverb.getSampleRate(), 96000);
    const std::vector<double> out = impulseResponse(reverb, 10);
    EXPECT_EQ(out[0], 4 * 0.5 * 0.5);
}

namespace
{

// Noise with a stretch of silence, a burst that overflows the comb sum and non-finite samples.
std::vector<double> runTestSignal(size_t n, unsigned seed)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        // Noise in [-0.8, 0.8).
        x[i] = 0.8 * (static_cast<double>(seed) / 2147483648.0 - 1.0);
    }
    // The second quarter is silent.
    std::fill(x.begin() + n / 4, x.begin() + n / 2, 0.0);
    const double burst[] = {1e308,
                            1e308,
                            std::numeric_limits<double>::quiet_NaN(),
                            1e300,
                            -std::numeric_limits<double>::infinity(),
                            5e-324};
    // Twice, an odd number of samples apart, so that each value meets both halves of a pair.
    std::copy(std::begin(burst), std::end(burst), x.begin() + n / 2);
    std::copy(std::begin(burst), std::end(burst), x.begin() + n / 2 + 101);
    // One more NaN, on its own.
    x[3 * n / 4] = std::numeric_limits<double>::quiet_NaN();
    return x;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

struct RunCase
{
    const char* name;
    // Each case holds a configured reverb that is copied for every run, so the cases never share
    // state.
    CReverb reverb;
    int bufferLength; // 0: as built
};

} // namespace

TEST(Reverb, RunsOfFramesEqualSampleBySample)
{
    const double g = kAllPassGain;
    // The cases are: zero delays, comb gains above 1 at a 1000 Hz rate, very short all-passes, and
    // a buffer length set by hand.
    const RunCase cases[] = {
        {"product-like", productLike(), 0},
        {"short all-passes", productLike(g, 3.0), 0},
        {"no delay", CReverb(44100, 0, 0.7, 1, -0.7, 2, 0.5, 300, 0.3, 0, 0.5, 1, -0.5), 0},
        {"growing combs", CReverb(1000, 50, 1.2, 61, -1.1, 70, 0.9, 90, 1.3, 7, 0.6, 11, -0.6), 0},
        {"whole buffer", productLike(g, 17.0), 3000},
    };
    // Run lengths, cycled, including 0.
    const int lengths[] = {1, 2, 7, 64, 255, 256, 300, 0, 13, 1000};
    constexpr size_t kLength = 30000;
    const std::vector<double> inLeft = runTestSignal(kLength, 5),
                              inRight = runTestSignal(kLength, 6);
    for (const RunCase& c : cases)
        for (bool stereo : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", stereo " << stereo);
            CReverb oneLeft = c.reverb;
            // A few samples first, so that the indices lie anywhere in the lines.
            for (int i = 0; i < 37; ++i)
                oneLeft.process(0.1 * i);
            if (c.bufferLength > 0)
                oneLeft.setBufferLength(c.bufferLength); // keeps the indices where they are
            // All four copies start from the same state, including the line positions.
            CReverb oneRight = oneLeft, runLeft = oneLeft, runRight = oneLeft;
            // In mono the right output is pre-filled with -1 and must stay -1, so a null right
            // reverb must leave it unwritten.
            std::vector<double> expectLeft(kLength), expectRight(kLength, -1.0);
            for (size_t i = 0; i < kLength; ++i)
            {
                expectLeft[i] = oneLeft.process(inLeft[i]);
                if (stereo)
                    expectRight[i] = oneRight.process(inRight[i]);
            }
            std::vector<double> left(kLength), right(kLength, -1.0);
            for (size_t first = 0, k = 0; first < kLength; ++k)
            {
                // The last run is cut to the samples that remain.
                const int n = std::min<int>(lengths[k % std::size(lengths)], kLength - first);
                CReverb::processFrames(runLeft, stereo ? &runRight : nullptr, inLeft.data() + first,
                                       inRight.data() + first, left.data() + first,
                                       right.data() + first, n);
                first += n;
                // getOutput holds the last sample of the run.
                ASSERT_EQ(runLeft.getOutput(), expectLeft[first - 1]);
            }
            EXPECT_TRUE(sameBits(left, expectLeft));
            EXPECT_TRUE(sameBits(right, expectRight));
            // The lines hold the same tails afterwards.
            for (int i = 0; i < 3000; ++i)
            {
                const double x = std::sin(0.03 * i);
                ASSERT_EQ(runLeft.process(x), oneLeft.process(x)) << i;
                ASSERT_EQ(runRight.process(x), oneRight.process(x)) << i;
            }
        }
}
