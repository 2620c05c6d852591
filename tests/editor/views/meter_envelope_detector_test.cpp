/*
 * Checks the envelope detector that smooths a signal for the editor's meters. It covers the
 * defaults, the coefficients that init and the setters derive, the attack and release response,
 * and the settled readings for each detect mode on linear and decibel scales. editorMeter builds
 * one at 20 steps per second with a 10 ms attack and a 200 ms release, and settle feeds it one
 * input until it is steady. Fields are read directly to confirm state, and some tests write the
 * envelope to start from a known level.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "editor/views/meter_envelope_detector.h"

using VSTGUI::CMeterEnvelopeDetector;

namespace
{
constexpr float kRate = 20.f; // steps per second: one per editor tick
constexpr float kAttackMs = 10.f;
constexpr float kReleaseMs = 200.f;

CMeterEnvelopeDetector editorMeter(int mode, bool logScale)
{
    CMeterEnvelopeDetector d;
    d.init(kRate, kAttackMs, kReleaseMs, true, mode, logScale);
    d.reset();
    return d;
}

// 200 steps are 10 seconds at 20 per second, fifty times the release time, so the output has
// settled.
float settle(CMeterEnvelopeDetector& d, float input)
{
    float out = 0.f;
    for (int i = 0; i < 200; ++i)
        out = d.process(input);
    return out;
}

// (max(-60, dB) + 60) / 60, written again from the definition of the scale.
double decibelScale(double amplitude)
{
    return (std::max(-60.0, 20.0 * std::log10(amplitude)) + 60.0) / 60.0;
}
} // namespace

// A default detector has zero coefficients, so each step simply follows the input, as a later test
// shows.
TEST(MeterEnvelopeDetectorTest, ConstructedStateIsPeakWithoutSmoothingAt44100)
{
    const CMeterEnvelopeDetector d;
    EXPECT_EQ(d.detectMode, 0);
    EXPECT_EQ(d.attackCoefficient, 0.f);
    EXPECT_EQ(d.releaseCoefficient, 0.f);
    EXPECT_EQ(d.sampleRate, 44100.f);
    EXPECT_EQ(d.envelope, 0.f);
    EXPECT_FALSE(d.analogTimeConstant);
    EXPECT_FALSE(d.logScale);
}

// Each coefficient is exp(-1002.39343 / (time in ms * steps per second)): 10 * 20 = 200 for attack
// and 200 * 20 = 4000 for release. 1002.39343 is -1000 ln(0.367), the analog target checked in the
// next test.
TEST(MeterEnvelopeDetectorTest, CoefficientsForTheEditorMeters)
{
    const CMeterEnvelopeDetector d = editorMeter(2, false);
    EXPECT_NEAR(d.attackCoefficient, 0.0066578, 5e-8);
    EXPECT_NEAR(d.releaseCoefficient, 0.7783349, 5e-8);
    EXPECT_FLOAT_EQ(d.attackCoefficient, static_cast<float>(std::exp(-1002.39343 / 200.0)));
    EXPECT_FLOAT_EQ(d.releaseCoefficient, static_cast<float>(std::exp(-1002.39343 / 4000.0)));
}

// At 1000 steps per second a 50 ms release lasts 50 steps. After them the analog constant leaves
// 0.367 of a unit step and the other leaves 0.01, whose constant is 4605.17019 = -1000 ln(0.01).
TEST(MeterEnvelopeDetectorTest, TimeConstantsReachTheirPointsAfterTheirTime)
{
    struct Case
    {
        bool analog;
        double remaining; // of a step, after the release time
    };
    for (const Case c : {Case{false, 0.01}, Case{true, 0.367}})
    {
        CMeterEnvelopeDetector d;
        d.init(1000.f, 0.f, 50.f, c.analog, 0, false); // 50 steps of 1 ms
        d.process(1.f);
        float out = 0.f;
        for (int i = 0; i < 50; ++i)
            out = d.process(0.f);
        EXPECT_NEAR(out, c.remaining, 1e-4) << c.analog;
    }
}

// A step of 1 from 0 moves by 1 minus the attack coefficient, 1 - 0.0066578; from 1, the release
// coefficient 0.778 applied four times leaves about 0.367.
TEST(MeterEnvelopeDetectorTest, AttackStepAndReleaseOverTheReleaseTime)
{
    CMeterEnvelopeDetector d = editorMeter(0, false);
    EXPECT_NEAR(d.process(1.f), 0.99334, 5e-6);
    d.envelope = 1.f;
    float out = 0.f;
    for (int i = 0; i < 4; ++i) // 200 ms at 20 steps per second
        out = d.process(0.f);
    EXPECT_NEAR(out, 0.367, 5e-4);
}

// Mode 1 settles on the mean square 0.25, and so does mode 2 on the linear scale. On the decibel
// scale, mode 1 shows 20 log10(0.25) = -12.04 dB, or 0.79931, while mode 2 takes the root first
// and matches peak's 0.89966. Negative input gives the same readings.
TEST(MeterEnvelopeDetectorTest, SettledValuesByModeAndScale)
{
    struct Case
    {
        int mode;
        bool logScale;
        double expected;
    };
    const Case cases[] = {
        {0, false, 0.5},
        {1, false, 0.25},
        {2, false, 0.25}, // no square root on the linear path
        {0, true, decibelScale(0.5)},
        {1, true, 0.79931}, // the decibels of the mean square itself
        {2, true, 0.89966},
    };
    for (const Case& c : cases)
    {
        CMeterEnvelopeDetector d = editorMeter(c.mode, c.logScale);
        EXPECT_NEAR(settle(d, 0.5f), c.expected, 1e-5) << c.mode << " " << c.logScale;
        EXPECT_NEAR(settle(d, -0.5f), c.expected, 1e-5) << "negative input";
    }
    EXPECT_NEAR(decibelScale(std::sqrt(0.25)), 0.89966, 1e-5);
}

// 0.001 is exactly -60 dB and maps to 0, like anything lower; -40 dB maps to 20 / 60.
TEST(MeterEnvelopeDetectorTest, SixtyDecibelsDownAndBelowShowZero)
{
    for (float input : {0.f, 0.001f, 0.0005f, 1e-6f})
    {
        CMeterEnvelopeDetector d = editorMeter(0, true);
        EXPECT_NEAR(settle(d, input), 0.f, 1e-6) << input;
    }
    CMeterEnvelopeDetector d = editorMeter(0, true);
    EXPECT_NEAR(settle(d, 0.01f), decibelScale(0.01), 1e-5); // -40 dB
}

// Modes 3, -1 and 99 give the same output as peak mode, step for step.
TEST(MeterEnvelopeDetectorTest, UnknownModesBehaveAsPeak)
{
    const float inputs[] = {0.3f, -0.8f, 0.1f, 0.f, 0.95f, -0.2f};
    for (int mode : {3, -1, 99})
    {
        CMeterEnvelopeDetector peak = editorMeter(0, true);
        CMeterEnvelopeDetector other = editorMeter(mode, true);
        for (float x : inputs)
            EXPECT_EQ(other.process(x), peak.process(x)) << mode;
    }
}

// With zero coefficients the envelope is just the magnitude capped at 1, and the state holds that
// same value.
TEST(MeterEnvelopeDetectorTest, UnsetDetectorGivesTheMagnitudeClamped)
{
    const struct
    {
        float input, expected;
    } cases[] = {{0.3f, 0.3f}, {-0.3f, 0.3f}, {1.7f, 1.f}, {-2.f, 1.f}, {0.f, 0.f}, {1.f, 1.f}};
    CMeterEnvelopeDetector d;
    for (const auto& c : cases)
    {
        EXPECT_EQ(d.process(c.input), c.expected) << c.input;
        EXPECT_EQ(d.envelope, c.expected);
    }
}

// Even squares of huge inputs, which overflow a float, leave the output within 0 to 1.
TEST(MeterEnvelopeDetectorTest, EnvelopeStaysInTheUnitRangeAndFlushesTinyValues)
{
    CMeterEnvelopeDetector d = editorMeter(1, false);
    for (float x : {4.f, -7.f, 1e30f, -1e30f})
    {
        const float out = d.process(x);
        EXPECT_LE(out, 1.f);
        EXPECT_GE(out, 0.f);
    }
    CMeterEnvelopeDetector unset;
    EXPECT_EQ(unset.process(1e-39f), 0.f); // a subnormal never stays in the state
    EXPECT_EQ(unset.envelope, 0.f);
    CMeterEnvelopeDetector rms = editorMeter(2, true);
    EXPECT_EQ(rms.process(1e-20f), 0.f); // the square underflows to zero
}

// When the input equals the envelope the step returns it exactly, with no rounding drift.
TEST(MeterEnvelopeDetectorTest, InputEqualToTheEnvelopeLeavesIt)
{
    CMeterEnvelopeDetector d = editorMeter(0, false);
    d.envelope = 0.4f;
    EXPECT_EQ(d.process(0.4f), 0.4f);
}

// Zero times give zero coefficients, so each output equals its input.
TEST(MeterEnvelopeDetectorTest, ZeroTimesFollowTheInputAtOnce)
{
    CMeterEnvelopeDetector d;
    d.init(kRate, 0.f, 0.f, true, 0, false);
    EXPECT_EQ(d.attackCoefficient, 0.f);
    EXPECT_EQ(d.releaseCoefficient, 0.f);
    EXPECT_EQ(d.process(0.9f), 0.9f);
    EXPECT_EQ(d.process(0.2f), 0.2f);
}

// The setters reuse the stored 20 steps per second, so 50 ms and 100 ms give denominators of 1000
// and 2000. Turning the analog constant off recomputes both coefficients with the 0.01 target.
TEST(MeterEnvelopeDetectorTest, SettersRecomputeFromTheStoredRateAndConstant)
{
    CMeterEnvelopeDetector d = editorMeter(0, false);
    d.setAttackTime(50.f);
    EXPECT_FLOAT_EQ(d.attackCoefficient, static_cast<float>(std::exp(-1002.39343 / 1000.0)));
    d.setReleaseTime(100.f);
    EXPECT_FLOAT_EQ(d.releaseCoefficient, static_cast<float>(std::exp(-1002.39343 / 2000.0)));
    d.setAnalogTimeConstant(false);
    EXPECT_FLOAT_EQ(d.attackCoefficient, static_cast<float>(std::exp(-4605.17019 / 1000.0)));
    EXPECT_FLOAT_EQ(d.releaseCoefficient, static_cast<float>(std::exp(-4605.17019 / 2000.0)));
}

// Both init and reset zero the envelope after a step has raised it.
TEST(MeterEnvelopeDetectorTest, InitClearsTheEnvelope)
{
    CMeterEnvelopeDetector d = editorMeter(0, false);
    d.process(1.f);
    d.init(kRate, kAttackMs, kReleaseMs, true, 0, false);
    EXPECT_EQ(d.envelope, 0.f);
    d.process(1.f);
    d.reset();
    EXPECT_EQ(d.envelope, 0.f);
}
