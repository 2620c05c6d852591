#include "dsp/multi_tap_delay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "filter_test_signals.h"
#include "common/memory_use.h"
#include "sparse_response.h"

namespace
{

constexpr double kWeights[CMultiTapDelay::kTapCount] = {0.5,  0.35,  0.25,  0.2,   0.12, 0.07,
                                                        0.05, 0.035, 0.025, 0.015, 0.01};

std::vector<double> impulseResponse(CMultiTapDelay& delay, int n)
{
    std::vector<double> out(n);
    for (int i = 0; i < n; ++i)
    {
        delay.process(i == 0 ? 1.0 : 0.0);
        out[i] = delay.getOutput();
    }
    return out;
}

// Expected impulse response with feedback 0 and wet 1: the dry impulse plus one echo per tap.
std::map<int, double> tapEchoes(const std::vector<int>& offsets)
{
    std::map<int, double> expected{{0, 1.0}};
    for (int k = 0; k < CMultiTapDelay::kTapCount; ++k)
        expected[offsets[k]] += kWeights[k];
    return expected;
}

// The recurrence written out on its own: taps read before the write, stored factors as listed,
// taps 5 and 10 from the whole part of D. Valid while every tap offset is above 0. Like the
// delay, it stores values below 1e-28 (about -560 dB) as 0 so that no subnormal enters the line.
class LiteralMultiTap
{
public:
    LiteralMultiTap(int sampleRate, double delayMs, double feedbackPct, double wetPct)
        : line_(2 * sampleRate, 0.0)
        , feedback_(feedbackPct * 0.01)
        , wet_(wetPct * 0.01)
    {
        static constexpr double kFactor[CMultiTapDelay::kTapCount] = {0.01,
                                                                      0.015873015873015872,
                                                                      0.025,
                                                                      0.04081632653061224,
                                                                      0.06666666666666667,
                                                                      0.08064516129032258,
                                                                      0.0970873786407767,
                                                                      0.16129032258064516,
                                                                      0.27027027027027023,
                                                                      0.37037037037037035,
                                                                      0.5};
        const double d = sampleRate * 0.001 * delayMs;
        const int length = static_cast<int>(line_.size());
        for (int k = 0; k < CMultiTapDelay::kTapCount; ++k)
        {
            const double base = (k == 5 || k == 10) ? static_cast<int>(d) : d;
            tap_[k] = length - static_cast<int>(base * kFactor[k]);
        }
    }

    double process(double x)
    {
        const auto at = [this](int k)
        {
            return line_[tap_[k]];
        };
        double e = 0.35 * at(1) + 0.5 * at(0);
        e += 0.25 * at(2);
        e += 0.2 * at(3);
        e += 0.12 * at(4);
        e += 0.07 * at(5);
        e += 0.05 * at(6);
        e += 0.035 * at(7);
        e += 0.025 * at(8);
        e += 0.015 * at(9);
        e += 0.01 * at(10);
        lastRecirculated_ = e * feedback_;
        const double stored = lastRecirculated_ + x;
        line_[write_] = std::fabs(stored) < 1e-28 ? 0.0 : stored;
        const int length = static_cast<int>(line_.size());
        write_ = (write_ + 1) % length;
        for (int& t : tap_)
            t = (t + 1) % length;
        return wet_ * e + x;
    }

    // The echo's share fed back in the last step.
    double lastRecirculated() const { return lastRecirculated_; }

private:
    std::vector<double> line_;
    int tap_[CMultiTapDelay::kTapCount] = {};
    int write_ = 0;
    double feedback_;
    double wet_;
    double lastRecirculated_ = 0.0;
};

// Half a second of noise, half a second of a steady 0.8 (the line climbs far above full scale
// when the loop gain is near 1), then a second of silence.
std::vector<double> loopTestSignal(int sampleRate)
{
    std::vector<double> x = filter_test::noise(static_cast<size_t>(sampleRate / 2), 1.0, 11);
    x.resize(static_cast<size_t>(sampleRate), 0.8);
    x.resize(static_cast<size_t>(2 * sampleRate), 0.0);
    return x;
}

struct TapCase
{
    int sampleRate;
    double delayMs;
    std::vector<int> offsets;
};

TEST(MultiTapDelay, TapOffsetsAndWeights)
{
    const TapCase cases[] = {
        // 22050 * 0.04081632653061224 falls just below 900.
        {44100, 500.0, {220, 350, 551, 899, 1470, 1778, 2140, 3556, 5959, 8166, 11025}},
        // The same times at 48 kHz.
        {48000, 500.0, {240, 380, 600, 979, 1600, 1935, 2330, 3870, 6486, 8888, 12000}},
        // Short delays: taps whose offset truncates to 0 sound with the input, not 2 s later.
        {44100, 1.0, {0, 0, 1, 1, 2, 3, 4, 7, 11, 16, 22}},
    };
    for (const TapCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, " << c.delayMs << " ms");
        CMultiTapDelay delay(44100, 0.0, 0.0, 0.0);
        delay.setSampleRate(c.sampleRate);
        delay.setParameters(c.delayMs, 0.0, 100.0);
        for (int k = 0; k < CMultiTapDelay::kTapCount; ++k)
            EXPECT_EQ(delay.getTapOffset(k), c.offsets[k]);
        expectSparse(impulseResponse(delay, 2 * c.sampleRate + 10), tapEchoes(c.offsets));
    }
}

TEST(MultiTapDelay, ZeroDelayAddsTheWetInput)
{
    CMultiTapDelay delay(44100, 0.0, 80.0, 40.0);
    for (double x : {1.0, -0.5, 0.25})
    {
        delay.process(x);
        EXPECT_DOUBLE_EQ(delay.getOutput(), 1.4 * x);
    }
}

TEST(MultiTapDelay, LowFeedbackRecirculatesAsSet)
{
    CMultiTapDelay delay(44100, 500.0, 20.0, 100.0);
    const std::vector<double> out = impulseResponse(delay, 441);
    EXPECT_DOUBLE_EQ(out[220], 0.5);
    // Tap 0 hears its own echo again, scaled by the feedback: 0.5 * 0.2 * 0.5.
    EXPECT_DOUBLE_EQ(out[440], 0.05);
}

struct LoopCase
{
    double feedbackPct;
    double wetPct;
};

TEST(MultiTapDelay, BelowTheStableLimitTheLoopIsTheLiteralRecurrence)
{
    // 1 / 1.625 is about 61.54 %: every case here still decays.
    const LoopCase cases[] = {{55.0, 100.0}, {60.0, 35.0}, {61.5, 50.0}, {-60.0, 100.0}};
    constexpr int kRate = 44100;
    const std::vector<double> x = loopTestSignal(kRate);
    for (const LoopCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.feedbackPct << " % feedback");
        CMultiTapDelay delay(kRate, 50.0, c.feedbackPct, c.wetPct);
        LiteralMultiTap literal(kRate, 50.0, c.feedbackPct, c.wetPct);
        EXPECT_FALSE(delay.isLoopBounded());
        double peak = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            delay.process(x[i]);
            ASSERT_EQ(delay.getOutput(), literal.process(x[i])) << "at sample " << i;
            peak = std::max(peak, std::fabs(literal.lastRecirculated()));
        }
        EXPECT_GT(peak, 1.0); // the echo fed back went past full scale, unbent
    }
}

TEST(MultiTapDelay, EchoesCarryOnAcrossTheEndOfTheLine)
{
    // A 2000-sample line and taps up to 975 samples back: five passes over the line, the
    // taps reading across its end each time.
    constexpr int kRate = 1000;
    const std::vector<double> x = filter_test::noise(5 * 2 * kRate, 0.5, 3);
    CMultiTapDelay delay(kRate, 1950.0, 60.0, 70.0);
    LiteralMultiTap literal(kRate, 1950.0, 60.0, 70.0);
    for (size_t i = 0; i < x.size(); ++i)
    {
        delay.process(x[i]);
        ASSERT_EQ(delay.getOutput(), literal.process(x[i])) << "at sample " << i;
    }
}

TEST(MultiTapDelay, TheLoopIsBoundedFromTheStableLimitOn)
{
    const std::pair<double, bool> cases[] = {{0.0, false},  {61.5, false}, {-61.5, false},
                                             {61.6, true},  {-61.6, true}, {80.0, true},
                                             {100.0, true}, {-100.0, true}};
    for (const auto& [feedbackPct, bounded] : cases)
    {
        CMultiTapDelay delay(44100, 50.0, feedbackPct, 100.0);
        EXPECT_EQ(delay.isLoopBounded(), bounded) << feedbackPct << " %";
    }
}

// Just below the stable limit a steady signal takes the taps' mean offset (about 0.041 D) to come
// round and loses little on the way: from about five seconds of settling on, the loop runs bounded.
TEST(MultiTapDelay, JustBelowTheLimitALongDelayRunsBounded)
{
    struct Case
    {
        double delayMs, feedbackPct;
        bool bounded;
    };
    const Case cases[] = {{50.0, 61.5, false},   {100.0, 61.5, true},   {2000.0, 61.5, true},
                          {2000.0, -61.5, true}, {1000.0, 61.0, false}, {2000.0, 61.0, true},
                          {2000.0, 60.0, false}, {0.0, 61.5, false}};
    for (const Case& c : cases)
    {
        CMultiTapDelay delay(44100, c.delayMs, c.feedbackPct, 100.0);
        EXPECT_EQ(delay.isLoopBounded(), c.bounded)
            << c.delayMs << " ms, " << c.feedbackPct << " %";
    }
}

// At 61.5 % and two seconds a steady offset under noise used to climb for minutes (a time constant
// of about two minutes); bounded, the level is steady within ten seconds and below the ceiling's
// share. Below full scale the bounded loop still plays the literal recurrence.
TEST(MultiTapDelay, ASlowLoopSettlesWithinSeconds)
{
    constexpr int kRate = 8000;
    constexpr double kOffset = 0.05, kNoise = 0.1;
    CMultiTapDelay delay(kRate, 2000.0, 61.5, 100.0);
    LiteralMultiTap literal(kRate, 2000.0, 61.5, 100.0);
    std::vector<double> energy(6, 0.0);
    double peak = 0.0;
    bool literalSoFar = true;
    for (int second = 0; second < 60; ++second)
        for (double v : filter_test::noise(kRate, kNoise, 300 + second))
        {
            const double x = kOffset + v;
            delay.process(x);
            const double y = delay.getOutput();
            const double expected = literal.process(x);
            if (literalSoFar && std::fabs(literal.lastRecirculated()) <= 1.0)
                ASSERT_EQ(y, expected) << "second " << second;
            else
                literalSoFar = false;
            ASSERT_TRUE(std::isfinite(y));
            ASSERT_FALSE(filter_test::isSubnormal(y));
            peak = std::max(peak, std::fabs(y));
            energy[size_t(second / 10)] += y * y;
        }
    EXPECT_FALSE(literalSoFar); // the offset did reach full scale
    const double amplitude = kOffset + kNoise;
    EXPECT_LE(peak, 1.625 * (CMultiTapDelay::kLoopCeiling + amplitude) + amplitude);
    EXPECT_NEAR(energy[5] / energy[1], 1.0, 0.02);
}

TEST(MultiTapDelay, BeyondTheLimitTheLoopRunsAsSetUntilTheEchoPassesFullScale)
{
    for (double feedbackPct : {62.0, 100.0, -100.0})
    {
        SCOPED_TRACE(testing::Message() << feedbackPct << " % feedback");
        CMultiTapDelay delay(44100, 50.0, feedbackPct, 100.0);
        LiteralMultiTap literal(44100, 50.0, feedbackPct, 100.0);
        int i = 0;
        // A small impulse grows in the loop; up to full scale nothing is bent.
        for (;; ++i)
        {
            const double x = i == 0 ? 0.01 : 0.0;
            delay.process(x);
            const double expected = literal.process(x);
            if (std::fabs(literal.lastRecirculated()) > 1.0)
                break;
            ASSERT_EQ(delay.getOutput(), expected) << "at sample " << i;
            ASSERT_LT(i, 60 * 44100) << "the loop never grew";
        }
        EXPECT_GT(i, 1000);
    }
}

TEST(MultiTapDelay, FullFeedbackOnLoudNoiseStaysBounded)
{
    // 60 s at full feedback on full-scale noise. The echo fed back never passes the ceiling C, so
    // the line holds at most C + A and the output at most 1.625 * (C + A) + A.
    constexpr int kRate = 44100;
    constexpr double kAmplitude = 1.0;
    CMultiTapDelay delay(kRate, 150.0, 100.0, 100.0);
    const double bound = 1.625 * (CMultiTapDelay::kLoopCeiling + kAmplitude) + kAmplitude;
    double peak = 0.0;
    double lastSecondPeak = 0.0;
    for (unsigned second = 0; second < 60; ++second)
    {
        for (double x : filter_test::noise(kRate, kAmplitude, 12345 + second))
        {
            delay.process(x);
            const double y = std::fabs(delay.getOutput());
            peak = std::max(peak, y); // NaN would fail the bound below
            if (second == 59)
                lastSecondPeak = std::max(lastSecondPeak, y);
        }
    }
    EXPECT_TRUE(std::isfinite(peak));
    EXPECT_LE(peak, bound);
    EXPECT_GT(lastSecondPeak, 1.0); // still ringing, not muted
}

TEST(MultiTapDelay, SetWetMixKeepsTheLineAndSetParametersClearsIt)
{
    CMultiTapDelay delay(44100, 500.0, 0.0, 100.0);
    const std::vector<double> first = impulseResponse(delay, 300);
    EXPECT_DOUBLE_EQ(first[220], 0.5);
    delay.setWetMix(50.0);
    for (int i = 300; i <= 350; ++i)
        delay.process(0.0);
    EXPECT_DOUBLE_EQ(delay.getOutput(), 0.5 * 0.35); // tap 1 at 350, now half wet

    delay.setParameters(500.0, 0.0, 100.0);
    for (int i = 0; i < 12000; ++i)
    {
        delay.process(0.0);
        ASSERT_EQ(delay.getOutput(), 0.0);
    }
}

TEST(MultiTapDelay, NonFiniteInputEntersAsSilence)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    CMultiTapDelay delay(44100, 500.0, 20.0, 100.0);
    std::vector<double> out;
    for (int i = 0; i < 600; ++i)
    {
        double x = i == 0 ? 1.0 : 0.0;
        if (i == 10)
            x = nan;
        if (i == 220)
            x = inf;
        delay.process(x);
        ASSERT_TRUE(std::isfinite(delay.getOutput())) << "at sample " << i;
        out.push_back(delay.getOutput());
    }
    EXPECT_EQ(out[10], 0.0);
    EXPECT_DOUBLE_EQ(out[220], 0.5);
    EXPECT_DOUBLE_EQ(out[350], 0.35);
    EXPECT_DOUBLE_EQ(out[440], 0.05);
}

TEST(MultiTapDelay, NegativeDelayIsClampedToZero)
{
    CMultiTapDelay delay(44100, -20.0, 0.0, 50.0);
    for (int k = 0; k < CMultiTapDelay::kTapCount; ++k)
        EXPECT_EQ(delay.getTapOffset(k), 0);
    delay.process(1.0);
    EXPECT_DOUBLE_EQ(delay.getOutput(), 1.5);
}

// Noise with a stretch of silence, a loud burst and non-finite samples, n samples.
std::vector<double> runTestSignal(size_t n, unsigned seed)
{
    std::vector<double> x = filter_test::noise(n, 0.8, seed);
    std::fill(x.begin() + n / 4, x.begin() + n / 2, 0.0);
    const double burst[] = {1e300,
                            -1e300,
                            std::numeric_limits<double>::quiet_NaN(),
                            3e29,
                            -std::numeric_limits<double>::infinity(),
                            1e-300};
    // Twice, an odd number of samples apart, so that each value meets both halves of a pair.
    std::copy(std::begin(burst), std::end(burst), x.begin() + n / 2);
    std::copy(std::begin(burst), std::end(burst), x.begin() + n / 2 + 101);
    return x;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

struct RunCase
{
    int sampleRate;
    double delayMs;
    double feedbackPct;
    double wetPct;
};

TEST(MultiTapDelay, RunsOfFramesEqualSampleBySample)
{
    const RunCase cases[] = {
        {44100, 0.0, 50.0, 50.0},     // no delay: every tap reads the input
        {44100, 2.0, 40.0, 100.0},    // the shortest taps read the input
        {1000, 150.0, 50.0, 100.0},   // shortest tap 1: pieces of one sample
        {1000, 1950.0, 60.0, 70.0},   // taps reading across the end of the line
        {8000, 500.0, 20.0, 100.0},   // free loop
        {8000, 500.0, 100.0, 50.0},   // bounded loop
        {8000, 320.0, -100.0, 100.0}, // bounded, inverted
        {44100, 500.0, 61.5, 35.0},   // shortest tap longer than a piece
    };
    const int lengths[] = {1, 2, 7, 64, 255, 256, 300, 0, 13, 1000};
    constexpr size_t kLength = 24000;
    const std::vector<double> inLeft = runTestSignal(kLength, 5),
                              inRight = runTestSignal(kLength, 6);
    for (const RunCase& c : cases)
        for (bool stereo : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, " << c.delayMs << " ms, "
                                            << c.feedbackPct << " %, stereo " << stereo);
            CMultiTapDelay oneLeft(c.sampleRate, c.delayMs, c.feedbackPct, c.wetPct);
            CMultiTapDelay oneRight = oneLeft, runLeft = oneLeft, runRight = oneLeft;
            std::vector<double> expectLeft(kLength), expectRight = inRight;
            for (size_t i = 0; i < kLength; ++i)
            {
                oneLeft.process(inLeft[i]);
                expectLeft[i] = oneLeft.getOutput();
                if (stereo)
                {
                    oneRight.process(inRight[i]);
                    expectRight[i] = oneRight.getOutput();
                }
            }
            std::vector<double> left = inLeft, right = inRight;
            for (size_t first = 0, k = 0; first < kLength; ++k)
            {
                const int n = std::min<int>(lengths[k % std::size(lengths)], kLength - first);
                CMultiTapDelay::processFrames(runLeft, stereo ? &runRight : nullptr,
                                              left.data() + first, right.data() + first, n);
                first += n;
                ASSERT_EQ(runLeft.getOutput(), expectLeft[first - 1]);
            }
            EXPECT_TRUE(sameBits(left, expectLeft));
            EXPECT_TRUE(sameBits(right, expectRight));
            // The lines hold the same echoes afterwards.
            for (double x : filter_test::noise(3000, 0.5, 9))
            {
                oneLeft.process(x), runLeft.process(x), oneRight.process(x), runRight.process(x);
                ASSERT_EQ(runLeft.getOutput(), oneLeft.getOutput());
                ASSERT_EQ(runRight.getOutput(), oneRight.getOutput());
            }
        }
}

} // namespace

// Two seconds of line at the rate it follows, whatever rate it had before.
TEST(MultiTapDelay, TheLineHoldsTwoSecondsAtTheCurrentRate)
{
    const std::pair<int, int> moves[] = {{44100, 48000}, {96000, 48000}, {192000, 22050}};
    expectLineMemoryFollows(moves, 2 * sizeof(double),
                            [](int from, int to)
                            {
                                auto delay =
                                    std::make_unique<CMultiTapDelay>(from, 500.0, 20.0, 50.0);
                                delay->setSampleRate(to);
                                return delay;
                            });
}
