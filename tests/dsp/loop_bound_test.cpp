/*
 * Checks loop_bound's bending curve. bound must return its input bit for bit up to kKnee. Past
 * kKnee it must keep the sign, land above kKnee and at most kCeiling, never grow the magnitude,
 * never fall as the input rises, and reach kCeiling by 3.0. boundPair must give each lane the same
 * bits as bound, and needsBound is checked against a table of gain and pass-time pairs.
 */
#include "dsp/loop_bound.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "filter_test_signals.h"

namespace
{

// Compares representations rather than values, so -0.0 differs from 0.0 and the identity check
// also requires the sign of zero to be kept.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::vector<double> probeValues()
{
    std::vector<double> v = {0.0,
                             -0.0,
                             1e-300,
                             -1e-300,
                             4.9e-324,
                             0.5,
                             -0.5,
                             1.0,
                             -1.0,
                             1.25,
                             -1.25,
                             1.999,
                             3.0,
                             -3.0,
                             1e300,
                             -1e300,
                             std::numeric_limits<double>::max()};
    for (double x : filter_test::noise(2000, 4.0, 21))
        v.push_back(x);
    return v;
}

TEST(LoopBound, IsTheIdentityUpToTheKneeAndStaysBelowTheCeiling)
{
    double previous = 0.0;
    for (double x : probeValues())
    {
        const double y = loop_bound::bound(x);
        if (std::fabs(x) <= loop_bound::kKnee)
        {
            EXPECT_TRUE(sameBits(y, x)) << x;
            continue;
        }
        EXPECT_EQ(std::signbit(y), std::signbit(x)) << x;
        EXPECT_GT(std::fabs(y), loop_bound::kKnee) << x;
        EXPECT_LE(std::fabs(y), loop_bound::kCeiling) << x;
        EXPECT_LE(std::fabs(y), std::fabs(x)) << x;
    }
    // Never falling as the input rises.
    for (double x = 0.0; x < 4.0; x += 1.0 / 64)
    {
        // Steps of 1/64 are exact in binary, so x visits 256 points from 0 to 3.984375 without
        // drift.
        const double y = loop_bound::bound(x);
        EXPECT_GE(y, previous) << x;
        previous = y;
    }
    EXPECT_EQ(loop_bound::bound(3.0), loop_bound::kCeiling);
}

TEST(LoopBound, PairsRoundAsSingleValues)
{
    const std::vector<double> v = probeValues();
    for (size_t i = 0; i + 1 < v.size(); ++i)
    {
        double out[2];
        // _mm_set_pd takes the high lane first, so v[i] lands in lane 0 and in out[0]. Since every
        // adjacent pair is checked, each value goes through both lanes.
        _mm_storeu_pd(out, loop_bound::boundPair(_mm_set_pd(v[i + 1], v[i])));
        ASSERT_TRUE(sameBits(out[0], loop_bound::bound(v[i]))) << v[i];
        ASSERT_TRUE(sameBits(out[1], loop_bound::bound(v[i + 1]))) << v[i + 1];
    }
}

// A loop needs the bound when its gain reaches 1 or its echo's time constant, pass / -ln g,
// exceeds five seconds.
TEST(LoopBound, LoopsTooSlowToSettleNeedTheBound)
{
    const struct
    {
        double gain, passSeconds;
        bool bounded;
    } cases[] = {
        {0.0, 10.0, false},  {0.5, 1.0, false},   {0.99, 0.04, false},   {0.99, 0.06, true},
        {-0.99, 0.06, true}, {0.9, 0.5, false},   {0.9, 0.6, true},      {1.0, 0.0, true},
        {-1.5, 0.001, true}, {0.999, 0.0, false}, {0.5, HUGE_VAL, true}, {std::nan(""), 0.01, true},
    };
    // Worked cases: gain 0.99 gives -ln g ≈ 0.01005, so a pass of 0.04 s is about 3.98 s (free)
    // and 0.06 s about 5.97 s (bounded). Gain 0.9 gives 0.1054, so 0.5 s is 4.74 s and 0.6 s is
    // 5.69 s. A negative gain counts by its magnitude, |g| ≥ 1 is bounded even with a zero pass,
    // and an infinite pass or a NaN gain is bounded.
    for (const auto& c : cases)
        EXPECT_EQ(loop_bound::needsBound(c.gain, c.passSeconds), c.bounded)
            << c.gain << " every " << c.passSeconds << " s";
}

} // namespace
