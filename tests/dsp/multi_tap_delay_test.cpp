#include "dsp/multi_tap_delay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include <gtest/gtest.h>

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
    EXPECT_EQ(delay.getLoopFeedback(), 0.2);
    const std::vector<double> out = impulseResponse(delay, 441);
    EXPECT_DOUBLE_EQ(out[220], 0.5);
    // Tap 0 hears its own echo again, scaled by the feedback: 0.5 * 0.2 * 0.5.
    EXPECT_DOUBLE_EQ(out[440], 0.05);
}

TEST(MultiTapDelay, FeedbackMapIsExactLowAndBoundedHigh)
{
    for (double fb : {0.0, 0.1, 0.25, 0.5})
        EXPECT_EQ(CMultiTapDelay::loopFeedback(fb), fb);
    double previous = 0.5;
    for (int pct = 51; pct <= 100; ++pct)
    {
        const double fb = CMultiTapDelay::loopFeedback(pct * 0.01);
        EXPECT_GT(fb, previous) << pct << " %";
        EXPECT_LT(fb * CMultiTapDelay::kTapWeightSum, CMultiTapDelay::kMaxLoopGain) << pct << " %";
        previous = fb;
    }
    // 100 % still rings long: loop gain above 0.97.
    EXPECT_GT(previous * CMultiTapDelay::kTapWeightSum, 0.97);
}

TEST(MultiTapDelay, FullFeedbackOnLoudNoiseStaysBounded)
{
    // 60 s at full feedback on full-scale noise. With loop gain g < kMaxLoopGain the line holds at
    // most A / (1 - g) and the output at most 1.625 * A / (1 - g) + A.
    constexpr int kRate = 44100;
    constexpr double kAmplitude = 1.0;
    CMultiTapDelay delay(kRate, 150.0, 100.0, 100.0);
    const double bound =
        CMultiTapDelay::kTapWeightSum * kAmplitude / (1.0 - CMultiTapDelay::kMaxLoopGain) +
        kAmplitude;
    uint32_t seed = 12345;
    double peak = 0.0;
    double lastSecondPeak = 0.0;
    for (int i = 0; i < 60 * kRate; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const double x = kAmplitude * (static_cast<double>(seed) / 2147483648.0 - 1.0);
        delay.process(x);
        const double y = std::fabs(delay.getOutput());
        peak = std::max(peak, y); // NaN would fail the bound below
        if (i >= 59 * kRate)
            lastSecondPeak = std::max(lastSecondPeak, y);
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

} // namespace
