#include "dsp/modulated_delay.h"
#include "filter_test_signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

// The shared noise, always from the same seed.
std::vector<double> noise(int length)
{
    return filter_test::noise(static_cast<size_t>(length), 1.0, 7);
}

// y = (1 - wet) x + wet (fraction-weighted x[n - D - 1] and x[n - D]) for a fixed delay.
void expectFixedDelay(CModulatedDelay& delay, double delayMs, double wet)
{
    const double samples = 44100 * 0.001 * delayMs;
    const int whole = static_cast<int>(samples);
    const double f = samples - whole;
    const std::vector<double> x = noise(4000);
    for (int n = 0; n < static_cast<int>(x.size()); ++n)
    {
        const double a = n - whole >= 0 ? x[n - whole] : 0.0;
        const double b = n - whole - 1 >= 0 ? x[n - whole - 1] : 0.0;
        const double expected = (1.0 - wet) * x[n] + wet * (f * b + (1.0 - f) * a);
        ASSERT_NEAR(delay.process(x[n]), expected, 1e-15) << n;
    }
}

} // namespace

TEST(ModulatedDelay, VibratoAtDepthZeroIsTheInput)
{
    CModulatedDelay vibrato(44100, 1024, 88200, CModulatedDelay::kVibrato);
    vibrato.setDepth(0.0);
    vibrato.delayOffsetMs = 3.0; // not used by the vibrato
    for (double x : noise(2000))
        ASSERT_EQ(vibrato.process(x), x);
}

TEST(ModulatedDelay, DepthZeroHoldsTheMinimumDelay)
{
    CModulatedDelay flanger(44100, 1024, 88200, CModulatedDelay::kFlanger);
    flanger.setDepth(0.0);
    expectFixedDelay(flanger, 0.1, 0.5); // 4.41 samples

    CModulatedDelay chorus(44100, 1024, 88200, CModulatedDelay::kChorus);
    chorus.setDepth(0.0);
    chorus.setWetMix(0.3);
    chorus.delayOffsetMs = 2.0;
    expectFixedDelay(chorus, 7.0, 0.3);
}

TEST(ModulatedDelay, ModeTable)
{
    const struct
    {
        int mode;
        double min, max, wet, feedback;
    } rows[] = {
        {0, 0.1, 7.0, 0.5, 0.4},
        {1, 0.0, 7.0, 1.0, 0.0},
        {2, 5.0, 30.0, 0.7, 0.4},
        {9, 0.0, 7.0, 0.5, 0.4},
    };
    for (const auto& row : rows)
    {
        CModulatedDelay delay(44100, 1024);
        delay.reset(44100, 0.18, 0.5, 2, 0, 0.4, 0.7, row.mode);
        EXPECT_EQ(delay.getMinDelayMs(), row.min) << row.mode;
        EXPECT_EQ(delay.getMaxDelayMs(), row.max) << row.mode;
        EXPECT_EQ(delay.getDelay().getWetMix(), row.wet) << row.mode;
        EXPECT_EQ(delay.getDelay().getFeedback(), row.feedback) << row.mode;
    }
}

TEST(ModulatedDelay, SettersFollowTheMode)
{
    CModulatedDelay delay(44100, 1024, 88200, CModulatedDelay::kVibrato);
    delay.setFeedback(0.7); // ignored in vibrato mode
    EXPECT_EQ(delay.getDelay().getFeedback(), 0.0);
    delay.setMode(CModulatedDelay::kChorus);
    EXPECT_EQ(delay.getDelay().getFeedback(), 0.0); // the stored feedback, not 0.7

    delay.setMode(CModulatedDelay::kFlanger);
    delay.setWetMix(0.9);
    EXPECT_EQ(delay.getDelay().getWetMix(), 0.9);
    delay.setMode(CModulatedDelay::kFlanger);
    EXPECT_EQ(delay.getDelay().getWetMix(), 0.5);
}

TEST(ModulatedDelay, WideModeStartsAtTopOfSweep)
{
    const struct
    {
        int wide;
        double firstDelayMs;
    } rows[] = {{1, 30.0}, {0, 17.5}};
    for (const auto& row : rows)
    {
        CModulatedDelay chorus(44100, 1024, 88200, CModulatedDelay::kChorus);
        chorus.reset(44100, 0.5, 1.0, 0, row.wide, 0.0, 0.5, CModulatedDelay::kChorus);
        chorus.process(0.0);
        EXPECT_DOUBLE_EQ(chorus.getDelayMs(), row.firstDelayMs) << row.wide;
    }
}

TEST(ModulatedDelay, SweepStaysInsideModeRange)
{
    CModulatedDelay flanger(44100, 1024, 88200, CModulatedDelay::kFlanger);
    flanger.prepare(44100, 5.0, 1.0, 0, 0, 0.6, 0.5, CModulatedDelay::kFlanger);
    double lowest = 1e9, highest = -1e9;
    for (double x : noise(44100))
    {
        ASSERT_TRUE(std::isfinite(flanger.process(x)));
        lowest = std::min(lowest, flanger.getDelayMs());
        highest = std::max(highest, flanger.getDelayMs());
    }
    EXPECT_NEAR(lowest, 0.1, 1e-3);
    EXPECT_NEAR(highest, 7.0, 1e-3);
}

TEST(ModulatedDelay, LfoRunsAtTheHostRate)
{
    CModulatedDelay chorus(44100, 1024, 88200, CModulatedDelay::kChorus);
    chorus.prepare(44100, 1.0, 0.5, 2, 0, 0.0, 0.5, CModulatedDelay::kChorus);
    EXPECT_DOUBLE_EQ(chorus.getLfo().increment, 1024 * 1.0 / 44100);

    chorus.prepare(96000, 1.0, 0.5, 2, 0, 0.0, 0.5, CModulatedDelay::kChorus);
    EXPECT_EQ(chorus.getSampleRate(), 96000);
    EXPECT_EQ(chorus.getDelay().getBufferLength(), 192000);
    EXPECT_DOUBLE_EQ(chorus.getLfo().increment, 1024 * 1.0 / 96000);
    chorus.setRate(2.0);
    EXPECT_DOUBLE_EQ(chorus.getLfo().increment, 1024 * 2.0 / 96000);
}

TEST(ModulatedDelay, NegativeOffsetClampsToZeroDelay)
{
    CModulatedDelay flanger(44100, 1024, 88200, CModulatedDelay::kFlanger);
    flanger.setDepth(0.0);
    flanger.delayOffsetMs = -10.0;
    for (double x : noise(100))
        ASSERT_EQ(flanger.process(x), x); // 0.5 x + 0.5 x
}

TEST(ModulatedDelay, NonFiniteInputDoesNotStick)
{
    CModulatedDelay chorus(44100, 1024, 88200, CModulatedDelay::kChorus);
    chorus.setFeedback(0.5);
    const std::vector<double> x = noise(3000);
    for (int n = 0; n < 3000; ++n)
    {
        const double in = (n == 1000) ? std::numeric_limits<double>::quiet_NaN() : x[n];
        ASSERT_TRUE(std::isfinite(chorus.process(in))) << n;
    }
}
