/*
 * Tests the vector joystick. computeVectorJoystickMix turns an x, y pair in -1 to 1 into four
 * weights A to D plus AC and BD. The plugin's axis setters clamp, mix and notify, either at once
 * or through per-frame smoothing. CJoystickProgramPlayer walks a program's steps by loop mode,
 * interpolating each column linearly over a segment whose length comes from a step's time.
 */
#include "framework/joystick_program_player.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "framework/plugin.h"
#include "framework/framework_test_effect.h"

namespace
{

struct Mix
{
    double a, b, c, d, ac, bd;
};

// Wraps the static mix so that each case reads as one call returning all six outputs.
Mix mixOf(double x, double y, bool rotated)
{
    Mix m{};
    CPlugIn::computeVectorJoystickMix(x, y, &m.a, &m.b, &m.c, &m.d, &m.ac, &m.bd, rotated);
    return m;
}

struct MixCase
{
    double x, y;
    bool rotated;
    Mix expected;
};

// Tolerance for the four weights; AC and BD are checked to 1e-12 instead.
constexpr double kTolerance = 5e-5;

} // namespace

TEST(VectorJoystick, MixTable)
{
    const double k = 1.0 / 645.0;
    // At the centre both frames give equal weights of 0.25 and AC = BD = 0.5.
    const std::vector<MixCase> cases = {
        {0, 0, true, {0.25, 0.25, 0.25, 0.25, 0.5, 0.5}},
        {0, 0, false, {0.25, 0.25, 0.25, 0.25, 0.5, 0.5}},
        // Rotated (1, 1): X 254, Y 127.
        {1, 1, true, {0.0, 254 * 127 * k * 0.01, 128 * 254 * k * 0.01, 128 * k * 0.01, 1.0, 1.0}},
        // Unrotated (-1, -1): X = Y = 0, D' = 255 * 255 / 645 clamps to 1.
        {-1, -1, false, {0.0, 0.0, 0.0, 1.0, 0.5, 0.5 * (1.0 - 2.0 * 0.5000000016780315)}},
        // Unrotated (1, 1): X = Y = 254, B' = 254 * 254 / 645 clamps to 1.
        {1,
         1,
         false,
         {0.0, 1.0, 254 * k * 0.01, k * 0.01, 0.5, 0.5 * (1.0 + 2.0 * 0.5000000016780315)}},
        // Unrotated (1, 0): X 254, Y 127.
        {1,
         0,
         false,
         {0.0, 254 * 127 * k * 0.01, 128 * 254 * k * 0.01, 128 * k * 0.01,
          0.5 * (1.0 + 0.5000000016780315), 0.5 * (1.0 + 0.5000000016780315)}},
    };
    for (const MixCase& c : cases)
    {
        const Mix m = mixOf(c.x, c.y, c.rotated);
        SCOPED_TRACE(::testing::Message() << "x " << c.x << " y " << c.y << " rot " << c.rotated);
        EXPECT_NEAR(m.a, c.expected.a, kTolerance);
        EXPECT_NEAR(m.b, c.expected.b, kTolerance);
        EXPECT_NEAR(m.c, c.expected.c, kTolerance);
        EXPECT_NEAR(m.d, c.expected.d, kTolerance);
        EXPECT_NEAR(m.ac, c.expected.ac, 1e-12);
        EXPECT_NEAR(m.bd, c.expected.bd, 1e-12);
    }
    // Rounded values for the rotated corner give a readable check of the table above: B and C near
    // one half, D near zero.
    const Mix corner = mixOf(1, 1, true);
    EXPECT_NEAR(corner.b, 0.5001, 1e-4);
    EXPECT_NEAR(corner.c, 0.5041, 1e-4);
    EXPECT_NEAR(corner.d, 0.0020, 1e-4);
}

TEST(VectorJoystick, WeightsStayInTheUnitRangeEverywhere)
{
    // Sweeps a 21 by 21 grid in steps of 0.1 over both frames; every weight must stay within 0 to
    // 1.
    for (int i = -10; i <= 10; ++i)
    {
        for (int j = -10; j <= 10; ++j)
        {
            for (bool rotated : {false, true})
            {
                const Mix m = mixOf(i / 10.0, j / 10.0, rotated);
                for (double w : {m.a, m.b, m.c, m.d})
                {
                    EXPECT_GE(w, 0.0);
                    EXPECT_LE(w, 1.0);
                }
            }
        }
    }
}

TEST(VectorJoystick, SetAxesMixAndNotify)
{
    CFrameworkTestEffect effect;
    // Setting X alone already mixes and notifies once, and the X record stores the rotated flag.
    effect.setJoystickX(1.0f, true);
    ASSERT_EQ(effect.joystickCalls.size(), 1u);
    EXPECT_FLOAT_EQ(effect.joystickCalls[0].ac, 1.0f);
    EXPECT_FLOAT_EQ(effect.joystickCalls[0].bd, 0.5f);
    EXPECT_TRUE(effect.joystickXControl.joystickRotated);

    // Y mixes in the X record's frame, whatever flag it is given.
    effect.setJoystickY(1.0f, false);
    ASSERT_EQ(effect.joystickCalls.size(), 2u);
    const Mix rotated = mixOf(1, 1, true);
    EXPECT_FLOAT_EQ(effect.joystickCalls[1].b, static_cast<float>(rotated.b));
    EXPECT_FLOAT_EQ(effect.joystickCalls[1].c, static_cast<float>(rotated.c));
    // Y's record still stores the false it was given, even though the mix used the rotated frame.
    EXPECT_FALSE(effect.joystickYControl.joystickRotated);

    float x = 0, y = 0;
    effect.getJoystickValues(&x, &y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
}

TEST(VectorJoystick, AxesAreClampedAndNaNRefused)
{
    CFrameworkTestEffect effect;
    effect.setJoystickX(1.0004f, true); // a preset mapping can overshoot slightly
    effect.setJoystickY(-3.0f, true);
    float x = 0, y = 0;
    // X above 1 and Y below -1 are stored clamped to the range ends.
    effect.getJoystickValues(&x, &y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, -1.0f);
    const size_t calls = effect.joystickCalls.size();
    // A NaN axis is dropped: the stored value stays 1 and no mix is sent.
    effect.setJoystickX(std::nanf(""), true);
    effect.getJoystickValues(&x, &y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(effect.joystickCalls.size(), calls);
}

TEST(VectorJoystick, SmoothedPairMixesOnTheNextFrame)
{
    CFrameworkTestEffect effect;
    effect.joystickXControl.smoothingEnabled = true;
    effect.joystickYControl.smoothingEnabled = true;
    effect.prepareForProcessing();
    // The coefficient the test expects prepareForProcessing to give the X smoother.
    const float a = std::exp(-6.2831855f / 4410.0f);
    EXPECT_EQ(effect.joystickXControl.smoother.floatCoefA, a);

    // With smoothing on, the setters only set targets: nothing is mixed, and the stored axis value
    // stays 0 until the next frame.
    effect.setJoystickX(0.5f, true);
    effect.setJoystickY(-0.5f, true);
    EXPECT_TRUE(effect.joystickCalls.empty());
    EXPECT_EQ(effect.joystickXControl.joystickValue, 0.0f);

    effect.smoothControls();
    ASSERT_EQ(effect.joystickCalls.size(), 1u);
    // One frame moves each axis from 0 by (1 - a) of its target: 0.5 * (1 - a) for X and -0.5 * (1
    // - a) for Y.
    EXPECT_EQ(effect.joystickXControl.joystickValue, 0.5f * (1.0f - a));
    EXPECT_EQ(effect.joystickYControl.joystickValue, -0.5f * (1.0f - a));
    // Every frame mixes while smoothing is on, moving or not.
    effect.smoothControls();
    EXPECT_EQ(effect.joystickCalls.size(), 2u);
}

TEST(VectorJoystick, UnsmoothedPairDoesNotMixPerFrame)
{
    CFrameworkTestEffect effect;
    effect.prepareForProcessing();
    // Without smoothing, a frame with no axis change sends no mix.
    effect.smoothControls();
    EXPECT_TRUE(effect.joystickCalls.empty());
}

namespace
{

// A program whose step s holds weight A = s and time timesMs[s].
CJoystickProgram programWithTimes(const std::vector<float>& timesMs)
{
    // Steps beyond timesMs keep the time that a fresh program holds.
    CJoystickProgram program;
    for (int s = 0; s < CJoystickProgram::kStepCount; ++s)
    {
        program.at(CJoystickProgram::kColumnA, s) = static_cast<float>(s);
        program.at(CJoystickProgram::kColumnBD, s) = 0.5f * static_cast<float>(s);
        if (s < static_cast<int>(timesMs.size()))
            program.at(CJoystickProgram::kColumnTimeMs, s) = timesMs[s];
    }
    return program;
}

// The steps the player moves to, in order, over a number of segment advances.
std::vector<int32_t> walk(CJoystickProgramPlayer& player, int advances)
{
    std::vector<int32_t> steps{player.currentStep};
    // Logs currentStep each time a segment begins (sampleCounter back at 0 while playing), stops
    // once playing turns off, and gives up after 100000 samples so a stuck player cannot hang the
    // test.
    for (int guard = 0; guard < 100000 && static_cast<int>(steps.size()) <= advances; ++guard)
    {
        const bool wasPlaying = player.playing;
        player.step();
        if (!player.playing && wasPlaying)
            break;
        if (player.sampleCounter == 0 && player.playing)
            steps.push_back(player.currentStep);
    }
    return steps;
}

} // namespace

TEST(JoystickProgramPlayer, ConstructorValues)
{
    CJoystickProgram program;
    CJoystickProgramPlayer player(&program, 1);
    EXPECT_EQ(player.loopMode, 1);
    EXPECT_FALSE(player.playing);
    EXPECT_TRUE(player.forward);
    EXPECT_EQ(player.sampleCounter, 0);
    EXPECT_EQ(player.currentStep, 0);
    // A fresh player outputs 0.25 on the first four outputs and 0 on the fifth, the same as the
    // centre weights in MixTable.
    EXPECT_EQ(player.outputs[0], 0.25f);
    EXPECT_EQ(player.outputs[3], 0.25f);
    EXPECT_EQ(player.outputs[4], 0.0f);
    EXPECT_EQ(player.program, &program);
    player.setLoopMode(3);
    EXPECT_EQ(player.loopMode, 3);
}

TEST(JoystickProgramPlayer, DoesNotStartWithoutTimedSteps)
{
    CJoystickProgram program = programWithTimes({500.0f}); // only step 0 has a time
    CJoystickProgramPlayer player(&program, 1);
    player.setSampleRate(1000);
    // With only step 0 timed there is no segment to play, so start leaves the player stopped and
    // step keeps the initial outputs.
    player.start();
    EXPECT_FALSE(player.playing);
    EXPECT_EQ(player.lastStep, 0);
    player.step();
    EXPECT_EQ(player.outputs[0], 0.25f);
}

TEST(JoystickProgramPlayer, StartLoadsTheFirstSegment)
{
    CJoystickProgram program = programWithTimes({10.0f, 20.0f, 30.0f, 40.0f});
    CJoystickProgramPlayer player(&program, 1);
    player.setSampleRate(1000);
    // At 1000 Hz, step 0's 10 ms gives a 10-sample segment from step 0 to step 1; lastStep is 3,
    // and column 5 of step 1 holds 0.5 * 1.
    player.start();
    EXPECT_TRUE(player.playing);
    EXPECT_EQ(player.lastStep, 3);
    EXPECT_EQ(player.currentStep, 1);
    EXPECT_EQ(player.segmentTimeMs, 10.0f);
    EXPECT_EQ(player.segmentLength, 10);
    EXPECT_EQ(player.fromValues[0], 0.0f);
    EXPECT_EQ(player.toValues[0], 1.0f);
    EXPECT_EQ(player.toValues[5], 0.5f);

    // Linear over the segment; it lasts segmentLength + 1 samples.
    for (int i = 1; i <= 10; ++i)
    {
        player.step();
        EXPECT_FLOAT_EQ(player.outputs[0], i / 10.0f);
        EXPECT_EQ(player.currentStep, 1);
    }
    // The eleventh step still carries the segment on to 1.1 and then advances to step 2.
    player.step();
    EXPECT_FLOAT_EQ(player.outputs[0], 1.1f);
    EXPECT_EQ(player.currentStep, 2);
    EXPECT_EQ(player.segmentLength, 20); // forward into step 2 takes step 1's time
}

TEST(JoystickProgramPlayer, LoopWalks)
{
    const CJoystickProgram program = programWithTimes({3.0f, 4.0f, 5.0f, 6.0f});
    {
        CJoystickProgramPlayer player(&program, 1);
        player.setSampleRate(1000);
        player.start();
        // Mode 1 wraps from step 3 back to 0, mode 3 turns back at both ends, and mode 0 stops
        // after reaching step 3 and rewinds to step 0 with no segment time.
        EXPECT_EQ(walk(player, 9), (std::vector<int32_t>{1, 2, 3, 0, 1, 2, 3, 0, 1, 2}));
    }
    {
        CJoystickProgramPlayer player(&program, 3);
        player.setSampleRate(1000);
        player.start();
        EXPECT_EQ(walk(player, 10), (std::vector<int32_t>{1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1}));
    }
    {
        // Stop mode: walks once, then resets the walk.
        CJoystickProgramPlayer player(&program, 0);
        player.setSampleRate(1000);
        player.start();
        EXPECT_EQ(walk(player, 10), (std::vector<int32_t>{1, 2, 3}));
        EXPECT_FALSE(player.playing);
        EXPECT_EQ(player.currentStep, 0);
        EXPECT_EQ(player.segmentTimeMs, 0.0f);
    }
}

TEST(JoystickProgramPlayer, WrapTakesTheLastStepsTime)
{
    const CJoystickProgram program = programWithTimes({3.0f, 4.0f, 5.0f, 6.0f});
    CJoystickProgramPlayer player(&program, 1);
    player.setSampleRate(1000);
    player.start();
    // The walk 1, 2, 3, 0 ends on the wrap, whose segment takes 6 ms, which is step 3's time.
    walk(player, 3); // now moving into step 0
    EXPECT_EQ(player.currentStep, 0);
    EXPECT_EQ(player.segmentTimeMs, 6.0f);
}

TEST(JoystickProgramPlayer, OncePlaysTheLastSegmentThenStops)
{
    const CJoystickProgram program = programWithTimes({2.0f, 2.0f, 2.0f, 2.0f});
    CJoystickProgramPlayer player(&program, 2);
    player.setSampleRate(1000);
    player.start();
    // Like mode 0, mode 2 ends after step 3, but it keeps the final outputs, at or past step 3's
    // value of 3, on later samples.
    EXPECT_EQ(walk(player, 10), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_FALSE(player.playing);
    // The last segment has reached step 3's values (one sample past, as every segment).
    EXPECT_GE(player.outputs[0], 3.0f);
    const float held = player.outputs[0];
    player.step();
    EXPECT_EQ(player.outputs[0], held);
}

TEST(JoystickProgramPlayer, ZeroTimeStepJumpsToItsTarget)
{
    // Step 1 has no time but lies inside the walk (steps 2 and 3 are timed).
    const CJoystickProgram program = programWithTimes({2.0f, 0.0f, 2.0f, 2.0f});
    CJoystickProgramPlayer player(&program, 1);
    player.setSampleRate(1000);
    player.start();
    EXPECT_EQ(player.lastStep, 2);
    // Three samples finish the 2 ms segment from 0 to 1; the next segment, into step 2, takes step
    // 1's zero time.
    for (int i = 0; i < 3; ++i)
        player.step();
    EXPECT_EQ(player.currentStep, 2);
    EXPECT_EQ(player.segmentLength, 0);
    // A zero-length segment lands on step 2's values in one sample (A = 2 and column 5 = 1), and
    // the outputs then stay finite.
    player.step();
    EXPECT_EQ(player.outputs[0], 2.0f);
    EXPECT_EQ(player.outputs[5], 1.0f);
    for (int i = 0; i < 50; ++i)
    {
        player.step();
        for (float v : player.outputs)
            ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(JoystickProgramPlayer, ResetRewindsTheSegment)
{
    const CJoystickProgram program = programWithTimes({10.0f, 10.0f, 10.0f});
    CJoystickProgramPlayer player(&program, 1);
    player.setSampleRate(1000);
    player.start();
    // Each 10 ms segment spans 11 samples, so 13 samples are the whole first segment plus two into
    // the next, towards step 2.
    for (int i = 0; i < 13; ++i)
        player.step(); // 2 samples into the segment towards step 2
    ASSERT_EQ(player.currentStep, 2);
    // After the rewind, the first sample interpolates the same segment from 1 to 2 again: 1 + (2 -
    // 1) * 1 / 10 = 1.1.
    const float first = (2.0f - 1.0f) * (1.0f / 10.0f) * 1.0f + 1.0f;
    const float outputBefore = player.outputs[0];
    // reset keeps playing and keeps the outputs, rewinds the sample counter and sets currentStep
    // to 0, while the segment's from and to values stay.
    player.reset();
    EXPECT_TRUE(player.playing);
    EXPECT_EQ(player.outputs[0], outputBefore);
    EXPECT_EQ(player.sampleCounter, 0);
    EXPECT_EQ(player.currentStep, 0);
    player.step();
    EXPECT_FLOAT_EQ(player.outputs[0], first);
    // The advance at the segment's end moves on from step 0.
    for (int i = 0; i < 10; ++i)
        player.step();
    EXPECT_EQ(player.currentStep, 1);

    // A stopped player stays stopped after reset, with its step and counter cleared.
    CJoystickProgramPlayer stopped(&program, 1);
    stopped.currentStep = 2;
    stopped.sampleCounter = 4;
    stopped.reset();
    EXPECT_FALSE(stopped.playing);
    EXPECT_EQ(stopped.currentStep, 0);
    EXPECT_EQ(stopped.sampleCounter, 0);
}

TEST(JoystickProgramPlayer, InterpolateDoesNotAdvance)
{
    const CJoystickProgram program = programWithTimes({10.0f, 10.0f});
    CJoystickProgramPlayer player(&program, 1);
    player.setSampleRate(1000);
    player.start();
    // Halfway through a 10-sample segment from 0 to 1, interpolate gives 0.5 without moving the
    // counter.
    player.sampleCounter = 5;
    player.interpolate();
    EXPECT_FLOAT_EQ(player.outputs[0], 0.5f);
    EXPECT_EQ(player.sampleCounter, 5);
}
