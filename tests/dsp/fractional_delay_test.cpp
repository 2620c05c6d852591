#include "dsp/fractional_delay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

std::vector<double> impulseResponse(CFractionalDelay& line, int length)
{
    std::vector<double> out;
    for (int n = 0; n < length; ++n)
        out.push_back(line.process(n == 0 ? 1.0 : 0.0));
    return out;
}

} // namespace

TEST(FractionalDelay, InterpolatesBetweenNeighbours)
{
    CFractionalDelay line(44100, 1.0, 88200, 0.0, 1.0);
    const double f = line.getDelaySamples() - 44; // 44.1 samples
    EXPECT_NEAR(f, 0.1, 1e-12);
    const std::vector<double> out = impulseResponse(line, 100);
    for (int n = 0; n < 100; ++n)
    {
        const double expected = n == 44 ? 1.0 - f : n == 45 ? f : 0.0;
        EXPECT_EQ(out[n], expected) << n;
    }
}

TEST(FractionalDelay, ZeroOrNegativeDelayPassesInput)
{
    for (double ms : {0.0, -3.0, std::nan("")})
    {
        CFractionalDelay line(44100, ms, 88200, 0.5, 0.3);
        EXPECT_EQ(line.getDelaySamples(), 0.0);
        for (double x : {1.0, -0.5, 0.25})
            EXPECT_EQ(line.process(x), x) << ms; // wet and dry are both x
    }
}

TEST(FractionalDelay, SubSampleDelayUsesCurrentInput)
{
    CFractionalDelay line(1000, 0.25, 2000, 0.0, 1.0); // 0.25 samples
    EXPECT_EQ(line.process(1.0), 0.75);
    EXPECT_EQ(line.process(0.0), 0.25);
}

TEST(FractionalDelay, FeedbackAndWetMix)
{
    CFractionalDelay line(1000, 10.0, 2000, 0.5, 0.25); // 10 samples
    const std::vector<double> out = impulseResponse(line, 31);
    EXPECT_EQ(out[0], 0.75);
    EXPECT_EQ(out[10], 0.25);
    EXPECT_EQ(out[20], 0.125);
    EXPECT_EQ(out[30], 0.0625);

    line.setFeedbackAndWet(0.0, 1.0, true);
    line.setExternalFeedback(2.0);
    const std::vector<double> external = impulseResponse(line, 21);
    EXPECT_EQ(external[10], 3.0); // stored x + 2
    EXPECT_EQ(external[20], 2.0);
}

TEST(FractionalDelay, MovingTheDelayKeepsTheLine)
{
    CFractionalDelay line(1000, 5.0, 2000, 0.0, 1.0);
    for (int n = 0; n < 10; ++n)
        line.process(n); // buffer holds 0..9
    line.setDelayMs(3.0);
    EXPECT_EQ(line.process(10.0), 7.0);
    line.setDelayMs(1.5);
    EXPECT_EQ(line.process(11.0), 0.5 * 9.0 + 0.5 * 10.0);
}

TEST(FractionalDelay, LongDelaysStayInsideTheBuffer)
{
    CFractionalDelay line(1000, 1e9, 64, 0.0, 1.0);
    EXPECT_EQ(line.getDelaySamples(), 63.0);
    const std::vector<double> out = impulseResponse(line, 64);
    EXPECT_EQ(out[63], 1.0);
}

TEST(FractionalDelay, RecirculationDecaysToExactZero)
{
    CFractionalDelay line(1000, 1.0, 2000, 0.5, 1.0); // one sample, halving
    const std::vector<double> out = impulseResponse(line, 200);
    EXPECT_EQ(out[1], 1.0);
    EXPECT_EQ(out[2], 0.5);
    for (int n = 100; n < 200; ++n)
        ASSERT_EQ(out[n], 0.0) << n;
}

TEST(FractionalDelay, NonFiniteInputResetsTheLine)
{
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()})
    {
        CFractionalDelay line(1000, 3.0, 2000, 0.9, 0.5);
        line.process(1.0);
        EXPECT_EQ(line.process(bad), 0.0);
        for (int n = 0; n < 50; ++n)
            ASSERT_EQ(line.process(0.0), 0.0);
        EXPECT_EQ(impulseResponse(line, 4)[3], 0.5);
    }
    CFractionalDelay unstable(1000, 1.0, 2000, 3.0, 1.0);
    for (int n = 0; n < 3000; ++n)
        ASSERT_TRUE(std::isfinite(unstable.process(n == 0 ? 1.0 : 0.0))) << n;
}

TEST(FractionalDelay, SubnormalInputComesOutAsZero)
{
    CFractionalDelay line(1000, 2.0, 2000, 0.5, 0.5);
    const double tiny = 4e-320;
    for (int n = 0; n < 10; ++n)
        ASSERT_EQ(line.process(tiny), 0.0) << n;
}
