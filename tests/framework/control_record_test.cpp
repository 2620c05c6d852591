/*
 * Tests CControlRecord and its CParameterSmoother. By default each text pointer points at its own
 * buffer, and copying fills the copy's buffers, cutting text to 1023 characters and turning null
 * into an empty string. Copy construction zeroes the smoother, assignment keeps the destination's
 * smoother, and process steps float or double state towards a target, reporting whether the output
 * moved.
 */
#include "framework/control_record.h"

#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace
{

// Most fields are non-zero, so a copy that kept any of them would fail expectZero.
CParameterSmoother runningSmoother()
{
    CParameterSmoother s;
    s.floatCoefA = 0.9f;
    s.floatCoefB = 0.1f;
    s.floatState = 0.5f;
    s.floatLastOutput = 0.5f;
    s.doubleCoefA = 0.9;
    s.doubleState = 0.25;
    return s;
}

void expectZero(const CParameterSmoother& s)
{
    EXPECT_EQ(s.floatCoefA, 0.0f);
    EXPECT_EQ(s.floatCoefB, 0.0f);
    EXPECT_EQ(s.floatState, 0.0f);
    EXPECT_EQ(s.floatLastOutput, 0.0f);
    EXPECT_EQ(s.doubleCoefA, 0.0);
    EXPECT_EQ(s.doubleCoefB, 0.0);
    EXPECT_EQ(s.doubleState, 0.0);
    EXPECT_EQ(s.doubleLastOutput, 0.0);
}

} // namespace

TEST(ControlRecord, DefaultsMatchTheRecordTable)
{
    CControlRecord r;
    EXPECT_EQ(r.meterDetectMode, 2);
    EXPECT_EQ(r.dataType, kDataTypeNone);
    EXPECT_EQ(r.smoothingTimeMs, 100.0f);
    EXPECT_FALSE(r.smoothingEnabled);
    EXPECT_EQ(r.meterAttackMs, 10.0f);
    EXPECT_EQ(r.meterReleaseMs, 500.0f);
    EXPECT_EQ(r.midiStatus, 176);
    EXPECT_EQ(r.midiController, 3);
    EXPECT_EQ(r.listIndex, -1);
    EXPECT_EQ(r.reservedInt, -1);
    EXPECT_EQ(r.displayName, r.displayNameBuffer);
    EXPECT_EQ(r.units, r.unitsBuffer);
    EXPECT_EQ(r.variableName, r.variableNameBuffer);
    EXPECT_EQ(r.enumStrings, r.enumStringsBuffer);
    EXPECT_EQ(r.meterVariableName, r.meterVariableNameBuffer);
    EXPECT_STREQ(r.displayName, "");
    EXPECT_EQ(r.valueSource, nullptr);
    expectZero(r.smoother);
}

TEST(ControlRecord, CopyOwnsItsTextsAndCutsLongOnes)
{
    const std::string longUnits(1500, 'u');
    CControlRecord source;
    source.displayName = "MIDI JS X";
    source.units = longUnits.c_str();
    // Writing into the buffer directly leaves variableName pointing at it, so the copy still reads
    // the text.
    CControlRecord::copyText(source.variableNameBuffer, "m_fGain");
    // Display precision is kept in intSettings[16], and the copy must carry it too.
    source.setDisplayPrecision(2);
    source.presetValues[15] = 7.5;

    const CControlRecord copy(source);
    EXPECT_EQ(copy.displayName, copy.displayNameBuffer);
    EXPECT_STREQ(copy.displayName, "MIDI JS X");
    EXPECT_EQ(copy.units, copy.unitsBuffer);
    // 1500 characters of units are cut to the first 1023 in the copy.
    EXPECT_EQ(std::strlen(copy.units), 1023u);
    EXPECT_EQ(std::string(copy.units), longUnits.substr(0, 1023));
    EXPECT_STREQ(copy.variableName, "m_fGain");
    EXPECT_EQ(copy.displayPrecision(), 2);
    EXPECT_EQ(copy.intSettings[16], 2);
    EXPECT_EQ(copy.presetValues[15], 7.5);
}

TEST(ControlRecord, CopyOfNullTextReadsAsEmpty)
{
    CControlRecord source;
    CControlRecord::copyText(source.unitsBuffer, "dB");
    // Null text pointers copy as empty strings, while text written only into a buffer still
    // copies.
    source.displayName = nullptr;
    source.enumStrings = nullptr;
    CControlRecord copy(source);
    EXPECT_STREQ(copy.displayName, "");
    EXPECT_STREQ(copy.enumStrings, "");
    EXPECT_STREQ(copy.units, "dB");

    CControlRecord assigned;
    CControlRecord::copyText(assigned.displayNameBuffer, "old");
    // Assignment likewise replaces the destination's old buffer text with the empty source text.
    assigned = source;
    EXPECT_STREQ(assigned.displayName, "");
}

TEST(ControlRecord, CopyZeroesTheSmootherAssignmentKeepsTheDestinations)
{
    CControlRecord running;
    running.smoother = runningSmoother();
    running.controlID = 42;
    running.minValue = -3.0f;

    const CControlRecord copy(running);
    expectZero(copy.smoother);
    EXPECT_EQ(copy.controlID, 42);
    EXPECT_EQ(copy.minValue, -3.0f);

    CControlRecord destination;
    destination.smoother = runningSmoother();
    destination.smoother.floatState = 0.75f;
    // Assignment copies the other fields but leaves the destination's running smoother untouched.
    destination = copy;
    EXPECT_EQ(destination.smoother.floatState, 0.75f);
    EXPECT_EQ(destination.smoother.floatCoefA, 0.9f);
    EXPECT_EQ(destination.controlID, 42);
}

TEST(ControlRecord, SelfAssignmentChangesNothing)
{
    CControlRecord r;
    CControlRecord::copyText(r.displayNameBuffer, "Gain");
    r.controlID = 7;
    CControlRecord& alias = r;
    r = alias;
    EXPECT_STREQ(r.displayName, "Gain");
    EXPECT_EQ(r.controlID, 7);
}

TEST(ParameterSmoother, FloatStepMovesThenLandsExactlyOnTheTarget)
{
    CParameterSmoother s;
    s.floatCoefA = 0.5f;
    s.floatCoefB = 0.5f;
    float out = -1.0f;
    // From state 0 with both coefficients 0.5, one step reaches 0.5 and returns true because the
    // output moved.
    EXPECT_TRUE(s.process(1.0f, &out));
    EXPECT_EQ(out, 0.5f);
    EXPECT_EQ(s.floatLastOutput, 0.5f);
    int steps = 1;
    // Repeats until process reports no change, which must happen within 40 steps and leave the
    // output exactly on the target.
    while (s.process(1.0f, &out))
        ++steps;
    EXPECT_EQ(out, 1.0f);
    EXPECT_LT(steps, 40);
}

TEST(ParameterSmoother, StateEqualToLastOutputWritesTheTargetAndReportsNoChange)
{
    CParameterSmoother s;
    s.floatCoefA = 1.0f; // the state cannot move
    s.floatState = s.floatLastOutput = 0.3f;
    float out = 0.0f;
    // When the state cannot move away from the last output, process writes the target itself and
    // returns false, for float and double alike.
    EXPECT_FALSE(s.process(0.8f, &out));
    EXPECT_EQ(out, 0.8f);

    s.doubleCoefA = 1.0;
    s.doubleState = s.doubleLastOutput = 0.3;
    double dout = 0.0;
    EXPECT_FALSE(s.process(0.8, &dout));
    EXPECT_EQ(dout, 0.8);
}

TEST(ParameterSmoother, DecayToZeroSkipsSubnormals)
{
    CParameterSmoother s;
    s.floatCoefA = 0.5f;
    s.floatCoefB = 0.5f;
    s.floatState = s.floatLastOutput = 1.0f;
    s.doubleCoefA = 0.5;
    s.doubleCoefB = 0.5;
    s.doubleState = s.doubleLastOutput = 1.0;
    float out = 1.0f;
    double dout = 1.0;
    // Halving from 1 enters the subnormal range after about 126 steps for float and about 1022 for
    // double, so 1200 steps cover both; every output must be exactly 0 or normal.
    for (int i = 0; i < 1200; ++i)
    {
        s.process(0.0f, &out);
        s.process(0.0, &dout);
        ASSERT_TRUE(out == 0.0f || std::fpclassify(out) == FP_NORMAL);
        ASSERT_TRUE(dout == 0.0 || std::fpclassify(dout) == FP_NORMAL);
    }
    EXPECT_EQ(out, 0.0f);
    EXPECT_EQ(dout, 0.0);
}
