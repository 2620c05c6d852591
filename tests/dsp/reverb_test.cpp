#include "dsp/reverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

// The product's decay gains.
constexpr double kCombGains[] = {-0.6902715912898277, -0.6049507228527126, -0.5767930250810664,
                                 -0.5715575948173628};
constexpr double kAllPassGain = -0.5997910762555093;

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
    reverb.setParameters(1116.5, kCombGains[0], 1188.0, kCombGains[1], 1277.9, kCombGains[2],
                         1356.0, kCombGains[3], 1.0, 0.0, 1.0, 0.0);
    const std::vector<double> out = impulseResponse(reverb, 1400);
    EXPECT_EQ(out[2], 4.0);
    const int firstEcho[] = {1116, 1188, 1277, 1356};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(out[firstEcho[k] + 2], kCombGains[k]) << k;
    EXPECT_EQ(out[1117 + 2], 0.0);
}

TEST(Reverb, WithoutCombFeedbackItIsTwoAllPasses)
{
    CReverb reverb(44100, 100, 0.0, 200, 0.0, 300, 0.0, 400, 0.0, 37, 0.6, 53, -0.4);
    CAllPassDelay first(44100, 37, 0.6), second(44100, 53, -0.4);
    for (int n = 0; n < 2000; ++n)
    {
        const double x = std::sin(0.01 * n) + (n == 0);
        ASSERT_DOUBLE_EQ(reverb.process(x), second.process(first.process(4.0 * x))) << n;
    }
}

TEST(Reverb, GainChangesKeepTheTailParameterChangesCutIt)
{
    CReverb reverb = productLike();
    impulseResponse(reverb, 1000);
    reverb.setGains(-0.5, -0.5, -0.5, -0.5, kAllPassGain, kAllPassGain);
    double energy = 0.0;
    for (int n = 0; n < 2000; ++n)
        energy += std::fabs(reverb.process(0.0));
    EXPECT_GT(energy, 0.0);

    reverb.setParameters(1116.5, kCombGains[0], 1188.0, kCombGains[1], 1277.9, kCombGains[2],
                         1356.0, kCombGains[3], 225, kAllPassGain, 341, kAllPassGain);
    for (int n = 0; n < 3000; ++n)
        ASSERT_EQ(reverb.process(0.0), 0.0);
}

TEST(Reverb, SetDelaysWaitsForPositioning)
{
    CReverb reverb(44100, 10, 0.5, 20, 0.0, 30, 0.0, 40, 0.0, 1, 0.0, 1, 0.0);
    reverb.setDelays(15, 20, 30, 40, 1, 1);
    EXPECT_EQ(impulseResponse(reverb, 13)[12], 0.5);
    reverb.reset();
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
    reverb.prepare(96000, 2000, 0.5, 2100, 0.5, 2200, 0.5, 2300, 0.5, 500, 0.5, 600, 0.5);
    EXPECT_EQ(reverb.getSampleRate(), 96000);
    const std::vector<double> out = impulseResponse(reverb, 10);
    EXPECT_EQ(out[0], 4 * 0.5 * 0.5);
}
