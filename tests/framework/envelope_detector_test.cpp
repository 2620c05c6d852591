/*
 * Tests CEnvelopeDetector: init turns attack and release times into one-pole coefficients, and
 * process follows the input level in peak, mean-square or RMS mode, optionally in decibels. Linear
 * output is clamped to 1, and subnormals and NaN are flushed to 0.
 */
#include "framework/envelope_detector.h"

#include <cmath>

#include <gtest/gtest.h>

TEST(EnvelopeDetector, ConstructorValues)
{
    CEnvelopeDetector detector;
    EXPECT_EQ(detector.sampleRate, 44100.0f);
    EXPECT_EQ(detector.attackCoef, 0.0f);
    EXPECT_EQ(detector.releaseCoef, 0.0f);
    EXPECT_EQ(detector.envelope, 0.0f);
    EXPECT_EQ(detector.detectMode, 0);
    EXPECT_FALSE(detector.analogTimeConstant);
    EXPECT_FALSE(detector.logOutput);
}

TEST(EnvelopeDetector, Coefficients)
{
    struct Case
    {
        float rate, ms;
        bool analog;
    };
    for (const Case c : {Case{44100.0f, 10.0f, false}, Case{44100.0f, 200.0f, true},
                         Case{48000.0f, 500.0f, false}, Case{96000.0f, 1.0f, true}})
    {
        CEnvelopeDetector detector;
        detector.init(c.rate, c.ms, c.ms * 2.0f, c.analog, CEnvelopeDetector::kDetectPeak, false);
        // Each coefficient is exp(k / (ms * rate)), computed in double; the digital k is 1000 *
        // ln(0.01), so 100 ms at 1000 Hz gives coef^100 = 0.01.
        const double k = c.analog ? -1002.39343 : -4605.17019;
        EXPECT_EQ(detector.attackCoef,
                  static_cast<float>(std::exp(k / static_cast<double>(c.ms * c.rate))));
        EXPECT_EQ(detector.releaseCoef,
                  static_cast<float>(std::exp(k / static_cast<double>(c.ms * 2.0f * c.rate))));
    }
    // The digital constant reaches 1 % of a step in the given time.
    CEnvelopeDetector detector;
    detector.init(1000.0f, 100.0f, 100.0f, false, CEnvelopeDetector::kDetectPeak, false);
    EXPECT_NEAR(std::pow(static_cast<double>(detector.attackCoef), 100.0), 0.01, 1e-6);

    // The setters recompute from the stored sample rate of 1000, so 50 ms gives exp(k / 50000).
    detector.setAttackTime(50.0f);
    EXPECT_EQ(detector.attackTimeMs, 50.0f);
    EXPECT_EQ(detector.attackCoef, static_cast<float>(std::exp(-4605.17019 / 50000.0)));
    detector.setReleaseTime(20.0f);
    EXPECT_EQ(detector.releaseCoef, static_cast<float>(std::exp(-4605.17019 / 20000.0)));
    // Switching the time-constant mode recomputes both coefficients from the stored times.
    detector.setAnalogTimeConstant(true);
    EXPECT_EQ(detector.attackCoef, static_cast<float>(std::exp(-1002.39343 / 50000.0)));
    EXPECT_EQ(detector.releaseCoef, static_cast<float>(std::exp(-1002.39343 / 20000.0)));
}

TEST(EnvelopeDetector, ZeroCoefficientsFollowTheInputClamped)
{
    CEnvelopeDetector detector; // coefficients 0
    // With zero coefficients the envelope jumps to |input| on each sample, so -0.3 reads 0.3 and
    // 2.0 is clamped to 1.
    EXPECT_EQ(detector.process(-0.3f), 0.3f);
    EXPECT_EQ(detector.process(0.1f), 0.1f);
    EXPECT_EQ(detector.process(2.0f), 1.0f);
    EXPECT_EQ(detector.process(1e-39f), 0.0f); // subnormal flushed
}

TEST(EnvelopeDetector, SettledRmsInDecibels)
{
    CEnvelopeDetector detector;
    detector.init(44100.0f, 10.0f, 200.0f, false, CEnvelopeDetector::kDetectRms, true);
    float out = 0.0f;
    // A ±0.5 square wave has an RMS of 0.5, which after one second settles at 20 * log10(0.5),
    // about -6.02 dB.
    for (int i = 0; i < 44100; ++i)
        out = detector.process(i % 2 ? 0.5f : -0.5f);
    EXPECT_NEAR(out, 20.0f * std::log10(0.5f), 1e-3f);
    EXPECT_NEAR(out, -6.02f, 0.01f);
}

TEST(EnvelopeDetector, MeanSquareOutputsTheSquare)
{
    CEnvelopeDetector detector;
    detector.init(44100.0f, 0.0f, 0.0f, false, CEnvelopeDetector::kDetectMeanSquare, false);
    EXPECT_FLOAT_EQ(detector.process(0.5f), 0.25f);
}

TEST(EnvelopeDetector, SilenceInDecibelsIsTheFloor)
{
    CEnvelopeDetector detector;
    detector.init(44100.0f, 10.0f, 100.0f, true, CEnvelopeDetector::kDetectPeak, true);
    // Zero input in decibel mode returns the floor of -96 instead of the log of 0.
    EXPECT_EQ(detector.process(0.0f), -96.0f);
}

TEST(EnvelopeDetector, DecayNeverLeavesSubnormalsOrNaN)
{
    CEnvelopeDetector detector;
    detector.init(44100.0f, 1.0f, 1.0f, false, CEnvelopeDetector::kDetectPeak, false);
    detector.process(1.0f);
    for (int i = 0; i < 100000; ++i)
    {
        const float out = detector.process(0.0f);
        ASSERT_TRUE(out == 0.0f || std::fpclassify(out) == FP_NORMAL);
    }
    // A NaN input must not stick: both the output and the stored envelope go back to 0.
    EXPECT_EQ(detector.process(std::nanf("")), 0.0f);
    EXPECT_EQ(detector.envelope, 0.0f);
}
