#include "dsp/stereo_delay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/loop_bound.h"
#include "common/memory_use.h"

#include "filter_test_signals.h"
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

// The recurrence as written, without any bound: what the line must give wherever the loop is
// free or its echo stays below full scale.
class LiteralStereoDelay
{
public:
    LiteralStereoDelay(int rate, double delayMs, double feedbackPct, double wetPct)
        : line_(2 * rate)
        , delay_(int(rate / 1000.0 * delayMs))
        , feedback_(feedbackPct / 100.0)
        , wet_(wetPct / 100.0)
    {
    }
    Sample process(Sample x)
    {
        const size_t length = line_.size();
        const Sample delayed = delay_ == 0 ? x : line_[(write_ + length - delay_) % length];
        echo_ = delayed * feedback_;
        line_[write_] = x + echo_;
        write_ = (write_ + 1) % length;
        return delayed * wet_ + x * (1.0 - wet_);
    }
    // The largest echo fed back so far, either channel.
    double largestEcho() const { return largest_; }
    void note()
    {
        largest_ = std::max({largest_, std::fabs(echo_.real()), std::fabs(echo_.imag())});
    }

private:
    std::vector<Sample> line_;
    size_t write_ = 0;
    int delay_;
    double feedback_, wet_;
    Sample echo_{};
    double largest_ = 0.0;
};

struct LoopCase
{
    double delayMs;
    double feedbackPct;
    bool bounded;
};

// A loop that cannot settle within seconds runs bounded: at one second from about 82 %, at 100 ms
// from about 98 %, and at 45 ms never (the feedback stops at 99 %).
const LoopCase kLoopCases[] = {{40.0, 25.0, false},  {1000.0, 80.0, false}, {1000.0, 82.0, true},
                               {1000.0, 99.0, true}, {1000.0, -99.0, true}, {100.0, 98.0, false},
                               {100.0, 99.0, true},  {45.0, 99.0, false},   {0.0, 99.0, false},
                               {1999.0, 90.0, true}, {1999.0, 0.0, false}};

TEST(StereoDelay, OnlyLoopsTooSlowToSettleRunBounded)
{
    for (const LoopCase& c : kLoopCases)
    {
        CStereoDelay delay(48000, c.delayMs, c.feedbackPct, 50.0);
        EXPECT_EQ(delay.isLoopBounded(), c.bounded)
            << c.delayMs << " ms, " << c.feedbackPct << " %";
    }
    CStereoDelay delay(48000, 40.0, 25.0, 50.0);
    delay.setParameters(1000.0, 99.0, 50.0);
    EXPECT_TRUE(delay.isLoopBounded());
    delay.reset();
    EXPECT_FALSE(delay.isLoopBounded());
}

// Every setting, bounded or not, plays the literal recurrence bit for bit while the echo stays
// within full scale; a free loop does so at any level.
TEST(StereoDelay, TheLoopIsTheLiteralRecurrenceUpToFullScale)
{
    constexpr int kRate = 8000;
    for (const LoopCase& c : kLoopCases)
    {
        SCOPED_TRACE(testing::Message() << c.delayMs << " ms, " << c.feedbackPct << " %");
        const double amplitude = c.bounded ? 0.01 : 1.0;
        const std::vector<double> x = filter_test::noise(10 * kRate, amplitude, 7);
        CStereoDelay delay(kRate, c.delayMs, c.feedbackPct, 50.0);
        LiteralStereoDelay literal(kRate, c.delayMs, c.feedbackPct, 50.0);
        for (size_t i = 0; i < x.size(); ++i)
        {
            const Sample in{x[i], -0.5 * x[i]};
            delay.process(in);
            ASSERT_EQ(delay.getOutput(), literal.process(in)) << "at sample " << i;
            literal.note();
        }
        if (c.bounded)
        {
            EXPECT_LT(literal.largestEcho(), loop_bound::kKnee);
        }
    }
}

// At the extreme a minute of full-scale noise: the echo fed back never passes the ceiling C, so the
// line holds at most A + C and the output stays below it; nothing is subnormal or not finite. At
// the longest delay the controls reach (one second) the level is steady after ten seconds; a
// two-second line takes twice as long a pass and is still filling then.
TEST(StereoDelay, AtTheExtremeLoudNoiseSettlesBounded)
{
    constexpr double kAmplitude = 1.0;
    struct Extreme
    {
        double delayMs, feedbackPct;
        bool steadyAfterTenSeconds;
    };
    const Extreme extremes[] = {{1000.0, 99.0, true}, {1000.0, -99.0, true}, {1999.0, 99.0, false}};
    for (int rate : {44100, 96000})
        for (const auto& [delayMs, feedbackPct, steadyAfterTenSeconds] : extremes)
        {
            SCOPED_TRACE(testing::Message()
                         << rate << " Hz, " << delayMs << " ms, " << feedbackPct << " %");
            CStereoDelay delay(rate, delayMs, feedbackPct, 99.0);
            std::vector<double> energy(6, 0.0);
            double peak = 0.0;
            for (int second = 0; second < 60; ++second)
            {
                const std::vector<double> x = filter_test::noise(rate, kAmplitude, 100 + second);
                for (double v : x)
                {
                    delay.process({v, -v});
                    for (double y : {delay.getOutput().real(), delay.getOutput().imag()})
                    {
                        ASSERT_TRUE(std::isfinite(y));
                        ASSERT_FALSE(filter_test::isSubnormal(y));
                        peak = std::max(peak, std::fabs(y));
                        energy[second / 10] += y * y;
                    }
                }
            }
            EXPECT_LE(peak, kAmplitude + loop_bound::kCeiling);
            EXPECT_GT(peak, 1.5); // still echoing well past the input's level
            if (steadyAfterTenSeconds)
            {
                EXPECT_NEAR(energy[5] / energy[1], 1.0, 0.02);
            }
        }
}

} // namespace

// The line is two seconds at the rate it follows, whatever rate it had before: a lower rate
// gives the surplus back.
TEST(StereoDelay, TheLineHoldsTwoSecondsAtTheCurrentRate)
{
    const std::pair<int, int> moves[] = {{44100, 48000}, {96000, 48000}, {192000, 22050}};
    expectLineMemoryFollows(moves, 2 * sizeof(CStereoDelay::Sample),
                            [](int from, int to)
                            {
                                auto delay = std::make_unique<CStereoDelay>(from, 10.0, 20.0, 30.0);
                                delay->setSampleRate(to);
                                return delay;
                            });
}
