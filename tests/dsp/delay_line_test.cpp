#include "dsp/delay_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "dsp/loop_bound.h"

#include "filter_test_signals.h"

namespace
{

std::vector<double> impulseResponse(CDelayLine& line, int length)
{
    std::vector<double> out;
    for (int n = 0; n < length; ++n)
        out.push_back(line.process(n == 0 ? 1.0 : 0.0));
    return out;
}

} // namespace

TEST(DelayLine, CombImpulseRecirculatesAndEndsAtExactZero)
{
    CDelayLine comb(44100, 3, 0.5);
    const std::vector<double> out = impulseResponse(comb, 400);
    const std::vector<double> head{1, 0, 0, 0.5, 0, 0, 0.25, 0, 0, 0.125};
    for (size_t n = 0; n < head.size(); ++n)
        EXPECT_EQ(out[n], head[n]) << n;
    EXPECT_EQ(out[3 * 93], std::ldexp(1.0, -93)); // 1.01e-28: still above the flush level
    for (size_t n = 3 * 94; n < out.size(); ++n)
        ASSERT_EQ(out[n], 0.0) << n;
    EXPECT_EQ(comb.getOutput(), 0.0);
}

TEST(DelayLine, IntegerPartOfDelayIsUsed)
{
    CDelayLine comb(44100, 100.75, 0.5);
    const std::vector<double> out = impulseResponse(comb, 202);
    EXPECT_EQ(out[100], 0.5);
    EXPECT_EQ(out[200], 0.25);
}

TEST(DelayLine, ZeroAndOutOfRangeDelays)
{
    // Negative and NaN delays clamp to 0 (bypass); delays past the buffer to its end.
    for (double delay : {0.0, -5.0, -1e12, std::nan("")})
    {
        CDelayLine comb(1000, delay, 0.5);
        for (double x : {1.0, -2.0, 3.0})
            EXPECT_EQ(comb.process(x), x) << delay;
    }
    CDelayLine longest(1000, 1e12, 0.5);
    const std::vector<double> out = impulseResponse(longest, 2001);
    EXPECT_EQ(out[1999], 0.5);
}

TEST(DelayLine, SetDelaySamplesWaitsForPositioning)
{
    CDelayLine comb(44100, 3, 0.5);
    comb.setDelaySamples(5);
    EXPECT_EQ(impulseResponse(comb, 4)[3], 0.5);
    comb.clear();
    EXPECT_EQ(impulseResponse(comb, 6)[5], 0.5);
    comb.setDelayAndGain(2, -0.5);
    EXPECT_EQ(impulseResponse(comb, 3)[2], -0.5);
}

TEST(DelayLine, PrepareAndResizeFollowTheRate)
{
    CDelayLine comb(44100, 10, 0.5);
    EXPECT_EQ(comb.getBufferLength(), 88200);
    comb.prepare(48000, 20, 0.25);
    EXPECT_EQ(comb.getBufferLength(), 96000);
    EXPECT_EQ(impulseResponse(comb, 21)[20], 0.25);
    comb.setBufferLength(8); // shrinking keeps the indices inside the buffer
    for (int n = 0; n < 20; ++n)
        comb.process(1.0);
    comb.setSampleRate(100);
    comb.reset();
    EXPECT_EQ(comb.getBufferLength(), 200);
}

TEST(DelayLine, NonFiniteInputResetsTheLine)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {std::nan(""), inf, -inf})
    {
        CDelayLine comb(1000, 3, 0.9);
        comb.process(1.0);
        EXPECT_EQ(comb.process(bad), 0.0);
        for (int n = 0; n < 50; ++n)
            ASSERT_EQ(comb.process(0.0), 0.0) << bad; // the old tail is gone too
        EXPECT_EQ(impulseResponse(comb, 4)[3], 0.9);
    }
}

TEST(DelayLine, OverflowDoesNotRecirculate)
{
    CDelayLine comb(1000, 1, 2.0); // unstable: doubles each step
    for (int n = 0; n < 5000; ++n)
        ASSERT_TRUE(std::isfinite(comb.process(n == 0 ? 1.0 : 0.0))) << n;
}

TEST(DelayLine, LongRunsFollowTheRecurrence)
{
    // 100 Hz: a 200-slot buffer, so 3000 samples pass over it many times. 250 is clamped to 199.
    const std::vector<double> x = []
    {
        std::vector<double> v(3000);
        uint32_t seed = 7;
        for (double& s : v)
        {
            seed = seed * 1664525u + 1013904223u;
            s = static_cast<double>(seed) / 4294967296.0 - 0.5;
        }
        return v;
    }();
    for (const auto& [delay, used] : {std::pair{1.0, 1}, {7.5, 7}, {199.0, 199}, {250.0, 199}})
    {
        CDelayLine comb(100, delay, -0.7);
        comb.setDelayAndGain(delay, 0.6); // re-positioned once on the way
        std::vector<double> y(x.size());
        for (size_t n = 0; n < x.size(); ++n)
        {
            y[n] = n >= static_cast<size_t>(used) ? y[n - used] * 0.6 + x[n] : x[n];
            ASSERT_EQ(comb.process(x[n]), y[n]) << "delay " << delay << ", sample " << n;
        }
    }
}

// A comb whose gain reaches 1 runs bounded; every other comb, however slow, as its recurrence
// says.
TEST(DelayLine, OnlyLoopsAtGainOneOrMoreRunBounded)
{
    const struct
    {
        double delay, gain;
        bool bounded;
    } cases[] = {{1116.5, -0.9114964887227022, false}, // the product's longest reverb decay
                 {100.0, 0.99, false},
                 {1000.0, 0.99, false},
                 {1000.0, 0.999, false},
                 {50.0, 1.0, true},
                 {50.0, -1.2, true},
                 {0.0, 0.5, false}};
    for (const auto& c : cases)
    {
        CDelayLine comb(1000, c.delay, c.gain);
        EXPECT_EQ(comb.isLoopBounded(), c.bounded) << c.delay << " samples, gain " << c.gain;
    }
    CDelayLine comb(1000, 50.0, 0.5);
    comb.setGain(1.5);
    EXPECT_TRUE(comb.isLoopBounded());
    comb.setDelayAndGain(50.0, 0.5);
    EXPECT_FALSE(comb.isLoopBounded());
}

// Past gain 1 full-scale noise keeps the comb within the input plus the ceiling, finite and
// never subnormal, one sample at a time or in runs; up to full scale it is still the recurrence.
TEST(DelayLine, AtGainOneOrMoreTheCombStaysBounded)
{
    for (double gain : {1.0, -1.0, 1.5, -4.0})
    {
        SCOPED_TRACE(testing::Message() << "gain " << gain);
        CDelayLine one(1000, 37.0, gain), run(1000, 37.0, gain);
        // An echo below full scale circulates exactly as y = g y[n - 37] + x.
        std::vector<double> literal;
        for (int n = 0; n < 4000; ++n)
        {
            const double x = n == 0 ? 1e-3 : 0.0;
            literal.push_back(n >= 37 ? literal[size_t(n - 37)] * gain + x : x);
            if (std::fabs(literal.back()) > 1.0)
                break;
            ASSERT_EQ(one.process(x), literal.back()) << n;
            run.process(x);
        }
        const std::vector<double> x = filter_test::noise(60000, 1.0, 3);
        std::vector<double> y(x.size());
        for (size_t first = 0; first < x.size(); first += 300)
            run.processRun(x.data() + first, y.data() + first, 300);
        for (size_t n = 0; n < x.size(); ++n)
        {
            const double expected = one.process(x[n]);
            ASSERT_EQ(y[n], expected) << n;
            ASSERT_TRUE(std::isfinite(expected));
            ASSERT_TRUE(expected == 0.0 || std::fabs(expected) >= 1e-300);
            ASSERT_LE(std::fabs(expected), 1.0 + loop_bound::kCeiling) << n;
        }
    }
}
