#include "dsp/stereo_delay.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/memory_use.h"
#include "sparse_response.h"

namespace
{

using Sample = CStereoDelay::Sample;

// Left-channel response to a unit impulse on both channels, n samples long.
std::vector<double> impulseResponse(CStereoDelay& delay, int n)
{
    std::vector<double> out(n);
    for (int i = 0; i < n; ++i)
    {
        delay.process(i == 0 ? Sample{1.0, 1.0} : Sample{});
        out[i] = delay.getOutput().real();
    }
    return out;
}

TEST(StereoDelay, EchoesDecayByFeedbackAtTheDelay)
{
    CStereoDelay delay(44100, 40.0, 25.0, 30.0);
    EXPECT_EQ(delay.getDelay(), 1764);
    expectSparse(impulseResponse(delay, 5300),
                 {{0, 0.7}, {1764, 0.3}, {3528, 0.075}, {5292, 0.01875}});
}

TEST(StereoDelay, NegativeFeedbackAlternatesSign)
{
    CStereoDelay delay(44100, 40.0, -50.0, 30.0);
    expectSparse(impulseResponse(delay, 5300),
                 {{0, 0.7}, {1764, 0.3}, {3528, -0.15}, {5292, 0.075}});
}

TEST(StereoDelay, DelayIsTruncatedToWholeSamples)
{
    CStereoDelay delay(44100, 10.01, 0.0, 100.0);
    EXPECT_EQ(delay.getDelay(), 441);
    expectSparse(impulseResponse(delay, 1000), {{441, 1.0}});
}

TEST(StereoDelay, ZeroDelayPassesInputThrough)
{
    CStereoDelay delay(44100, 0.0, 50.0, 30.0);
    for (double x : {0.5, -0.25, 1.0})
    {
        delay.process({x, -x});
        EXPECT_DOUBLE_EQ(delay.getOutput().real(), x);
        EXPECT_DOUBLE_EQ(delay.getOutput().imag(), -x);
    }
}

TEST(StereoDelay, OnlyExactlyZeroTakesTheDirectBranch)
{
    // Under one sample of delay (0.01 ms is 0.441 samples) the read slot is the one about to be
    // written, so the echo comes a whole line later: 2 s at 44100 Hz.
    CStereoDelay delay(44100, 0.01, 50.0, 30.0);
    EXPECT_EQ(delay.getDelay(), 0);
    expectSparse(impulseResponse(delay, 2 * 88200 + 1),
                 {{0, 0.7}, {88200, 0.3}, {2 * 88200, 0.15}});
}

TEST(StereoDelay, ResetRestoresDefaultsAtTheHostRate)
{
    CStereoDelay delay(48000, 0.0, 0.0, 0.0);
    delay.reset();
    EXPECT_EQ(delay.getDelay(), 2160);
    // Wet 0.25, feedback 0.3.
    expectSparse(impulseResponse(delay, 4400), {{0, 0.75}, {2160, 0.25}, {4320, 0.075}});
}

TEST(StereoDelay, ChannelsStaySeparate)
{
    CStereoDelay delay(44100, 1.0, 60.0, 50.0);
    for (int i = 0; i < 500; ++i)
    {
        delay.process({i == 0 ? 1.0 : 0.1, 0.0});
        ASSERT_EQ(delay.getOutput().imag(), 0.0);
    }
}

TEST(StereoDelay, FollowsTheHostRate)
{
    // Built at 44100 as the engines do, then prepared for 96 kHz: a full second fits the line.
    CStereoDelay delay(44100, 0.0, 0.0, 0.0);
    delay.setSampleRate(96000);
    delay.setParameters(1000.0, 0.0, 100.0);
    EXPECT_EQ(delay.getDelay(), 96000);
    expectSparse(impulseResponse(delay, 96001), {{96000, 1.0}});
}

TEST(StereoDelay, OutOfRangeDelaysAreClamped)
{
    CStereoDelay delay(44100, -5.0, 0.0, 100.0);
    EXPECT_EQ(delay.getDelay(), 0);
    delay.setParameters(5000.0, 0.0, 100.0);
    EXPECT_EQ(delay.getDelay(), 2 * 44100 - 1);
    delay.setParameters(std::numeric_limits<double>::quiet_NaN(), 0.0, 100.0);
    EXPECT_EQ(delay.getDelay(), 0);
}

TEST(StereoDelay, NonFiniteInputEntersAsSilenceAndKeepsTheTail)
{
    CStereoDelay delay(44100, 40.0, 25.0, 30.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> out;
    for (int i = 0; i < 3600; ++i)
    {
        Sample x{};
        if (i == 0)
            x = {1.0, 1.0};
        if (i == 100)
            x = {nan, inf};
        if (i == 1764)
            x = {-inf, nan};
        delay.process(x);
        ASSERT_TRUE(std::isfinite(delay.getOutput().real()) &&
                    std::isfinite(delay.getOutput().imag()));
        out.push_back(delay.getOutput().real());
    }
    EXPECT_EQ(out[100], 0.0);
    EXPECT_DOUBLE_EQ(out[1764], 0.3);
    EXPECT_DOUBLE_EQ(out[3528], 0.075);
}

TEST(StereoDelay, SilenceDecaysToExactZero)
{
    CStereoDelay delay(44100, 1.0, 99.0, 50.0);
    delay.process({1.0, -1.0});
    // 0.99^n falls below the line's floor well within 20000 passes of 44 samples.
    for (int i = 0; i < 44 * 20000; ++i)
        delay.process({});
    EXPECT_EQ(delay.getOutput(), Sample{});
}

// Every new setting restarts the line empty, whether the line had turned over (every slot
// written) or only begun: no echo from before the change is ever heard.
TEST(StereoDelay, ANewSettingSilencesWhatTheLineHeld)
{
    for (int written : {700, 1999, 2000, 2001, 4500})
    {
        CStereoDelay delay(1000, 300.0, 50.0, 100.0); // a line of 2000 slots
        for (int i = 0; i < written; ++i)
            delay.process({1.0, -1.0});
        delay.setParameters(1999.0, 50.0, 100.0); // reads back almost the whole line
        for (int i = 0; i < 2000; ++i)
        {
            delay.process({});
            ASSERT_EQ(delay.getOutput(), Sample{}) << written << " " << i;
        }
        delay.setSampleRate(1000);     // the same length: the line is cleared, not re-made
        for (int i = 0; i < 1999; ++i) // the new input comes back only after 1999 samples
        {
            delay.process(i == 0 ? Sample{0.5, 0.5} : Sample{});
            ASSERT_EQ(delay.getOutput(), Sample{}) << written << " " << i;
        }
    }
}

} // namespace

// The line is two seconds at the rate it follows, whatever rate it had before: a lower rate
// gives the surplus back.
TEST(StereoDelay, TheLineHoldsTwoSecondsAtTheCurrentRate)
{
    constexpr long long kSampleBytes = sizeof(CStereoDelay::Sample);
    constexpr long long kSlack = 256 * 1024; // pages the test itself brings in
    const std::pair<int, int> moves[] = {{44100, 48000}, {96000, 48000}, {192000, 22050}};
    CStereoDelay(44100, 10.0, 20.0, 30.0).setSampleRate(48000); // the code's first pages in
    for (const auto& [from, to] : moves)
    {
        SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
        const long long before = lineMemoryInUse();
        CStereoDelay delay(from, 10.0, 20.0, 30.0);
        delay.setSampleRate(to);
        EXPECT_NEAR(double(lineMemoryInUse() - before), double(2LL * to * kSampleBytes), kSlack);
    }
}
