/*
 * Tests the CPlugIn base and the CFrameworkTestEffect built on it: constructor defaults, settings
 * accessors, the conversions setControlNormalized and setControlValue apply for each data type,
 * smoothing, value sources, and the CControlSet used to step controls. Setters write the variable
 * bound to a control record, clamping to its range, refusing NaN and recording notifications in
 * the test effect's changes list. On a smoothed record prepared by prepareForProcessing, a
 * non-immediate set moves only the target; smoothControls then glides the variable one step per
 * call, notifying each step until it lands. Values from sources bound with bindValueSource are
 * applied immediately when polled.
 */
#include "framework/plugin.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/framework_test_effect.h"

namespace
{

// Every setter is expected to refuse NaN, leaving the variable and notifications as they were.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A value source that yields a fixed list of values, one per call.
class CListQueue : public IParamUpdateQueue
{
public:
    // Takes its values by move; getNextValue hands them out in order and returns false once all
    // are used, after which a poll finds nothing new.
    explicit CListQueue(std::vector<double> values) : values_(std::move(values)) {}
    virtual ~CListQueue() = default;
    // Only getNextValue is exercised; the ID and offset lookups answer 0 and false.
    int32_t getParameterID() override { return 0; }
    bool getValueAtOffset(int32_t, int32_t, double*) override { return false; }
    bool getNextValue(double* value) override
    {
        if (next_ >= values_.size())
            return false;
        *value = values_[next_++];
        return true;
    }

private:
    std::vector<double> values_;
    // Position of the next value to hand out.
    size_t next_ = 0;
};

} // namespace

TEST(PlugIn, ConstructorValues)
{
    CPlugIn effect;
    EXPECT_EQ(effect.sampleRate, 44100);
    EXPECT_STREQ(effect.pluginName, "Name Not Set.");
    EXPECT_STREQ(effect.assignButtonNames[0], "B1");
    EXPECT_STREQ(effect.assignButtonNames[1], "B2");
    EXPECT_STREQ(effect.assignButtonNames[2], "B3");
    EXPECT_FALSE(effect.hasEditor);
    EXPECT_FALSE(effect.bufferProcessing);
    EXPECT_FALSE(effect.noAudioInput);
    EXPECT_TRUE(effect.reservedFlagD);
    EXPECT_EQ(effect.reservedArrayA[0], -1);
    EXPECT_EQ(effect.reservedArrayA[1], 0);
    EXPECT_STREQ(effect.joystickXControl.displayName, "MIDI JS X");
    EXPECT_STREQ(effect.joystickYControl.displayName, "MIDI JS Y");
    EXPECT_EQ(effect.joystickXControl.midiController, 16);
    EXPECT_EQ(effect.joystickYControl.midiController, 17);
    // 176 is 0xB0, the MIDI control-change status on the first channel.
    EXPECT_EQ(effect.joystickXControl.midiStatus, 176);
    EXPECT_FALSE(effect.joystickXControl.midiControlEnabled);
    ASSERT_NE(effect.currentJoystickProgram, nullptr);
    EXPECT_EQ(effect.currentJoystickProgram->at(CJoystickProgram::kColumnTimeMs, 3), 0.0f);
    // Note 69 is tuned to 440 Hz, the usual MIDI reference.
    EXPECT_FLOAT_EQ(effect.midiNoteFrequencies[69], 440.0f);
    // A fresh base plug-in has no tables and no controls.
    EXPECT_EQ(effect.controlTable, nullptr);
    EXPECT_EQ(effect.syncTable, nullptr);
    EXPECT_EQ(effect.controlCount, 0);
}

TEST(PlugIn, SettingsReadTheirElements)
{
    CPlugIn effect;
    // Each accessor reads one fixed slot: int settings 2, 4, 5, 6 and 7 and float settings 0 and
    // 1, in the order of the checks below.
    effect.pluginIntSettings[2] = 2;
    effect.pluginIntSettings[4] = 1;
    effect.pluginIntSettings[5] = 3;
    effect.pluginIntSettings[6] = 16;
    effect.pluginIntSettings[7] = 1;
    effect.pluginFloatSettings[0] = 12.0f;
    effect.pluginFloatSettings[1] = 500.0f;
    EXPECT_EQ(effect.knobMode(), 2);
    EXPECT_EQ(effect.sideChainEnabled(), 1);
    EXPECT_EQ(effect.sampleAccurateAutomation(), 3);
    EXPECT_EQ(effect.automationGranularity(), 16);
    EXPECT_EQ(effect.infiniteTail(), 1);
    EXPECT_EQ(effect.latencySamples(), 12.0f);
    EXPECT_EQ(effect.tailTimeMs(), 500.0f);
}

TEST(PlugIn, BaseVirtualOperations)
{
    // The base versions of the virtual hooks do nothing and report success;
    // collectLinkedControlUpdates alone reports false and leaves the list null.
    CPlugIn effect;
    float in[2] = {0.5f, -0.5f};
    float out[2] = {7.0f, 7.0f};
    EXPECT_TRUE(effect.prepareForProcessing());
    EXPECT_TRUE(effect.processFrame(in, out, 2, 2));
    // The base processFrame leaves the output untouched.
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_TRUE(effect.onControlChanged(1));
    EXPECT_TRUE(effect.initialize());
    EXPECT_TRUE(effect.onJoystickChanged(0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(effect.processInterleavedBuffer(in, out, 2, 2, 1));
    float* channels[1] = {in};
    EXPECT_TRUE(effect.processChannelBuffers(channels, channels, 1, 2));
    EXPECT_TRUE(effect.onMidiNoteOn(0, 60, 100));
    EXPECT_TRUE(effect.onMidiNoteOff(0, 60, 0, false));
    EXPECT_TRUE(effect.onMidiModWheel(0, 64));
    EXPECT_TRUE(effect.onMidiPitchBend(0, -8192, -1.0f));
    EXPECT_TRUE(effect.onMidiReserved());
    EXPECT_TRUE(effect.onMidiMessage(0, 0xB0, 7, 100));
    EXPECT_TRUE(effect.buildControlList());
    // Building the base list adds no controls.
    EXPECT_EQ(effect.controlCount, 0);
    CControlUpdateNode* list = nullptr;
    EXPECT_FALSE(effect.collectLinkedControlUpdates(1, 0.5f, &list, false));
    EXPECT_EQ(list, nullptr);
    AuxInputInfo aux;
    EXPECT_TRUE(effect.setAuxInputInfo(&aux));
    EXPECT_TRUE(effect.reservedHook());
}

TEST(PlugIn, FreshEffectAnswersZeroAndIgnoresSets)
{
    // With no tables, sets are dropped, gets answer 0, and the smoothing, polling and copy calls
    // do nothing.
    CPlugIn effect;
    effect.setControlNormalized(0, 0.5f, true);
    effect.setControlValue(0, 1.0f);
    EXPECT_EQ(effect.getControlValue(0), 0.0f);
    EXPECT_EQ(effect.getControlNormalized(0), 0.0f);
    EXPECT_EQ(effect.findControlByID(0), nullptr);
    effect.smoothControls();
    effect.pollValueSources();
    CControlList copies;
    effect.appendControlCopies(&copies);
    EXPECT_EQ(copies.count(), 0);
}

// Conversions by data type: (index, normalised or plain, expected variable value, notified).
struct ConversionCase
{
    CFrameworkTestEffect::Index index;
    bool normalized;
    float input;
    // Held as double so the double variable can be compared exactly.
    double expected;
    bool notified;
};

class PlugInConversion : public ::testing::TestWithParam<ConversionCase>
{
};

// Reads a case's bound variable as a double; any other index gives NaN, which never compares
// equal, so an unsupported case fails.
double boundValue(CFrameworkTestEffect& e, CFrameworkTestEffect::Index index)
{
    switch (index)
    {
        case CFrameworkTestEffect::kInt:
            return e.m_nCount;
        case CFrameworkTestEffect::kFloat:
            return e.m_fGain;
        case CFrameworkTestEffect::kDouble:
            return e.m_dBrightness;
        case CFrameworkTestEffect::kList:
            return e.m_uMode;
        default:
            return std::nan("");
    }
}

TEST_P(PlugInConversion, WritesTheVariable)
{
    const ConversionCase c = GetParam();
    CFrameworkTestEffect effect;
    // Starting values inside the ranges make unchanged results visible: 250 for the int and 1 for
    // the list.
    effect.m_nCount = 250;
    effect.m_uMode = 1;
    // Drops earlier notifications so the count below covers only this set.
    effect.changes.clear();
    if (c.normalized)
        effect.setControlNormalized(c.index, c.input, false);
    else
        effect.setControlValue(c.index, c.input);
    EXPECT_EQ(boundValue(effect, c.index), c.expected);
    // Int sets notify even when the value ends unchanged, while a list set that lands on the
    // current entry does not.
    EXPECT_EQ(effect.changes.size(), c.notified ? 1u : 0u);
}

// The expected values trace the formulas: normalised int 0.5 is 201 + 99 * 0.5, and 0.49 is
// 249.51, which rounds to the 250 already held; plain list 2.5 + 0.5 floors to 3 and 1.49 + 0.5 to
// 1; normalised float -0.25 and plain minus infinity clamp to the low ends, -12 and 0; the double
// 0.3 case expects 10 * 0.3 formed in float, then widened.
INSTANTIATE_TEST_SUITE_P(
    ByDataType, PlugInConversion,
    ::testing::Values(
        // int 201..300: 250.5 rounds up; a plain value truncates.
        ConversionCase{CFrameworkTestEffect::kInt, true, 0.5f, 251, true},
        ConversionCase{CFrameworkTestEffect::kInt, true, 0.0f, 201, true},
        ConversionCase{CFrameworkTestEffect::kInt, true, 1.0f, 300, true},
        ConversionCase{CFrameworkTestEffect::kInt, false, 250.9f, 250, true},
        ConversionCase{CFrameworkTestEffect::kInt, true, 0.49f, 250,
                       true}, // unchanged still notifies
        // out of range and NaN: clamped, or refused
        ConversionCase{CFrameworkTestEffect::kInt, true, 1.5f, 300, true},
        ConversionCase{CFrameworkTestEffect::kInt, false, -1e9f, 201, true},
        ConversionCase{CFrameworkTestEffect::kInt, false, 1e30f, 300, true},
        ConversionCase{CFrameworkTestEffect::kInt, true, kNaN, 250, false},
        // float -12..12
        ConversionCase{CFrameworkTestEffect::kFloat, true, 0.75f, 6.0f, true},
        ConversionCase{CFrameworkTestEffect::kFloat, false, -3.5f, -3.5f, true},
        ConversionCase{CFrameworkTestEffect::kFloat, false, 40.0f, 12.0f, true},
        ConversionCase{CFrameworkTestEffect::kFloat, true, -0.25f, -12.0f, true},
        ConversionCase{CFrameworkTestEffect::kFloat, false, kNaN, 0.0f, false},
        // double 0..10, widened from float
        ConversionCase{CFrameworkTestEffect::kDouble, true, 0.3f, static_cast<double>(10.0f * 0.3f),
                       true},
        ConversionCase{CFrameworkTestEffect::kDouble, false, 2.2f, static_cast<double>(2.2f), true},
        ConversionCase{CFrameworkTestEffect::kDouble, false,
                       -std::numeric_limits<float>::infinity(), 0.0, true},
        // list 0..3: 1.47 + 0.5 floors to 1 (unchanged: no call); 0.51 -> 2
        ConversionCase{CFrameworkTestEffect::kList, true, 0.49f, 1, false},
        ConversionCase{CFrameworkTestEffect::kList, true, 0.51f, 2, true},
        ConversionCase{CFrameworkTestEffect::kList, false, 2.5f, 3, true},
        ConversionCase{CFrameworkTestEffect::kList, false, 1.49f, 1, false},
        ConversionCase{CFrameworkTestEffect::kList, false, -7.0f, 0, true},
        ConversionCase{CFrameworkTestEffect::kList, true, 9.0f, 3, true},
        ConversionCase{CFrameworkTestEffect::kList, false, kNaN, 1, false}));

// Normalised ints round half upwards: on -10..10, 0.375 gives -10 + 20 * 0.375 = -2.5, which
// becomes -2, not -3.
TEST(PlugIn, NegativeIntHalfwayRoundsUpwards)
{
    CFrameworkTestEffect effect;
    effect.record(CFrameworkTestEffect::kInt).minValue = -10.0f;
    effect.record(CFrameworkTestEffect::kInt).maxValue = 10.0f;
    effect.setControlNormalized(CFrameworkTestEffect::kInt, 0.375f, true); // -2.5
    EXPECT_EQ(effect.m_nCount, -2);
    // Plain values truncate toward zero, so -2.9 also gives -2.
    effect.setControlValue(CFrameworkTestEffect::kInt, -2.9f);
    EXPECT_EQ(effect.m_nCount, -2);
}

// The entry told for a list's normalised value and the one the set writes are both the entry
// worked out by hand: the plain value low + (high - low) * v in float, plus 0.5 in float, floored.
// On and between the steps, outside 0..1, for ranges of either order, and at the float neighbours
// of a half-step, where the float sum already rounds up.
TEST(PlugIn, ListEntryOfNormalizedIsTheEntryTheSetWrites)
{
    const float belowHalf = std::nextafter(0.5f, 0.0f);         // 0.5 - 2^-25: the sum rounds to 1
    const float twoBelowHalf = std::nextafter(belowHalf, 0.0f); // 0.5 - 2^-24: the sum is below 1
    // One check: a range in either order, a normalised value and the entry worked out by hand.
    struct Row
    {
        float low;
        float high;
        float normalized;
        uint32_t entry;
    };
    // For example 3..9 at 0.25 is 3 + 6 * 0.25 = 4.5, plus 0.5 floors to 5; 6..0 at 0.75 is 6 -
    // 4.5 = 1.5, giving 2; values outside 0..1 clamp to the range's ends, as 1.25 on 6..0 gives 0.
    const Row rows[] = {
        {0, 1, 0.0f, 0},
        {0, 1, 0.49f, 0},
        {0, 1, 0.5f, 1},
        {0, 1, 1.0f, 1},
        {0, 1, -0.25f, 0},
        {0, 1, 1.25f, 1},
        {0, 1, belowHalf, 1},
        {0, 1, twoBelowHalf, 0},
        {0, 2, 0.24f, 0},
        {0, 2, 0.25f, 1},
        {0, 2, belowHalf / 2, 1}, // 0.5 - 2^-25 plain
        {0, 2, twoBelowHalf / 2, 0},
        {0, 2, 0.75f, 2},
        {0, 16, 0.03125f, 1},                        // 0.5 plain
        {0, 16, 0.96875f, 16},                       // 15.5 plain
        {0, 16, std::nextafter(0.96875f, 0.0f), 15}, // 15.5 - 2^-20: the sum 16 - 2^-20 is exact
        {3, 9, 0.0f, 3},
        {3, 9, 0.25f, 5}, // 4.5
        {3, 9, 0.5f, 6},
        {3, 9, 1.0f, 9},
        {3, 9, -0.25f, 3},
        {6, 0, 0.0f, 6},
        {6, 0, 0.25f, 5}, // 4.5
        {6, 0, 0.75f, 2}, // 1.5
        {6, 0, 1.0f, 0},
        {6, 0, 1.25f, 0},
    };
    for (const Row& row : rows)
    {
        // Labels any failure with the row's range and value.
        SCOPED_TRACE(testing::Message() << row.low << ".." << row.high << " at " << row.normalized);
        // The static helper and the set must agree on every row.
        EXPECT_EQ(CPlugIn::listEntryOfNormalized(row.low, row.high, row.normalized), row.entry);
        // A fresh effect per row, so one row's range does not carry into the next.
        CFrameworkTestEffect effect;
        effect.record(CFrameworkTestEffect::kList).minValue = row.low;
        effect.record(CFrameworkTestEffect::kList).maxValue = row.high;
        effect.m_uMode = 99; // no entry of any range: the set must write
        effect.setControlNormalized(CFrameworkTestEffect::kList, row.normalized, true);
        EXPECT_EQ(effect.m_uMode, row.entry);
    }
}

// A record of type none has no variable to write: sets do not notify, and the getters keep
// answering 0.
TEST(PlugIn, RecordOfTypeNoneIsNeverWritten)
{
    CFrameworkTestEffect effect;
    effect.changes.clear();
    effect.setControlNormalized(CFrameworkTestEffect::kNone, 0.5f, true);
    effect.setControlValue(CFrameworkTestEffect::kNone, 0.5f);
    EXPECT_TRUE(effect.changes.empty());
    EXPECT_EQ(effect.getControlValue(CFrameworkTestEffect::kNone), 0.0f);
    EXPECT_EQ(effect.getControlNormalized(CFrameworkTestEffect::kNone), 0.0f);
}

// Indexes at or past the control count, including the largest uint32_t, are ignored, and reading
// one answers 0.
TEST(PlugIn, IndexBeyondTheTableDoesNothing)
{
    CFrameworkTestEffect effect;
    effect.changes.clear();
    effect.setControlNormalized(CFrameworkTestEffect::kCount, 0.5f, true);
    effect.setControlNormalized(0xFFFFFFFFu, 0.5f, true);
    effect.setControlValue(CFrameworkTestEffect::kCount + 1, 0.5f);
    EXPECT_TRUE(effect.changes.empty());
    EXPECT_EQ(effect.getControlValue(CFrameworkTestEffect::kCount), 0.0f);
}

// Getters convert the bound variable: gain 12 is the top of -12..12, so 1, and count 226 on
// 201..300 is (226 - 201) / 99.
TEST(PlugIn, GettersConvertTheBoundVariable)
{
    CFrameworkTestEffect effect;
    effect.m_fGain = 12.0f;
    effect.m_uMode = 3;
    effect.m_nCount = 226;
    effect.m_dBrightness = 2.5;
    EXPECT_EQ(effect.getControlNormalized(CFrameworkTestEffect::kFloat), 1.0f);
    EXPECT_EQ(effect.getControlValue(CFrameworkTestEffect::kList), 3.0f);
    EXPECT_EQ(effect.getControlNormalized(CFrameworkTestEffect::kList), 1.0f);
    EXPECT_EQ(effect.getControlValue(CFrameworkTestEffect::kInt), 226.0f);
    EXPECT_FLOAT_EQ(effect.getControlNormalized(CFrameworkTestEffect::kInt), 25.0f / 99.0f);
    EXPECT_EQ(effect.getControlValue(CFrameworkTestEffect::kDouble), 2.5f);

    // With min equal to max the span is zero, and the normalised value is 0 rather than a division
    // by zero.
    effect.record(CFrameworkTestEffect::kFloat).minValue = 1.0f; // a one-point range
    effect.record(CFrameworkTestEffect::kFloat).maxValue = 1.0f;
    EXPECT_EQ(effect.getControlNormalized(CFrameworkTestEffect::kFloat), 0.0f);
}

TEST(PlugIn, FindControlByIDAndAppendCopies)
{
    CFrameworkTestEffect effect;
    EXPECT_EQ(effect.findControlByID(CFrameworkTestEffect::kIDList),
              &effect.record(CFrameworkTestEffect::kList));
    EXPECT_EQ(effect.findControlByID(999), nullptr);

    // Smoother state set on the original shows whether the copies carry it.
    effect.record(CFrameworkTestEffect::kSmoothFloat).smoother.floatState = 0.5f;
    CControlList copies;
    // The copies are new records in list order with the same IDs and enum strings, but with their
    // smoother state reset to 0.
    effect.appendControlCopies(&copies);
    ASSERT_EQ(copies.count(), static_cast<int32_t>(CFrameworkTestEffect::kCount));
    for (uint32_t i = 0; i < CFrameworkTestEffect::kCount; ++i)
    {
        EXPECT_EQ(copies.getAt(i)->controlID, effect.record(i).controlID);
        EXPECT_NE(copies.getAt(i), &effect.record(i));
    }
    EXPECT_STREQ(copies.getAt(CFrameworkTestEffect::kList)->enumStrings, "A,B,C,D");
    EXPECT_EQ(copies.getAt(CFrameworkTestEffect::kSmoothFloat)->smoother.floatState, 0.0f);
}

// Prepare computes a = exp(-2 pi / (timeMs * 0.001 * sampleRate)) and b = 1 - a; a 100 ms time at
// 44100 Hz gives the divisor 4410. State and target are seeded from the current variable so a
// glide starts where the variable already is.
TEST(PlugIn, PrepareSetsTheSmoothingCoefficient)
{
    CFrameworkTestEffect effect;
    effect.m_fLevel = 0.25f;
    effect.m_dTone = 0.5;
    EXPECT_TRUE(effect.prepareForProcessing());
    const float a = std::exp(-6.2831855f / 4410.0f);
    const CControlRecord& level = effect.record(CFrameworkTestEffect::kSmoothFloat);
    EXPECT_EQ(level.smoother.floatCoefA, a);
    EXPECT_NEAR(a, 0.998576, 1e-6);
    EXPECT_EQ(level.smoother.floatCoefB, 1.0f - a);
    // The double coefficient is the float one widened, not recomputed in double.
    EXPECT_EQ(level.smoother.doubleCoefA, static_cast<double>(a));
    EXPECT_EQ(level.smoother.floatState, 0.25f);
    EXPECT_EQ(level.smoothingTarget, 0.25f);
    const CControlRecord& tone = effect.record(CFrameworkTestEffect::kSmoothDouble);
    EXPECT_EQ(tone.smoother.doubleState, 0.5);
    EXPECT_EQ(tone.smoothingTarget, 0.5f);
    // Unsmoothed records keep a zero smoother.
    EXPECT_EQ(effect.record(CFrameworkTestEffect::kFloat).smoother.floatCoefA, 0.0f);

    // A new rate or smoothing time takes effect on the next prepare: 10 ms at 96000 Hz gives the
    // divisor 960.
    effect.sampleRate = 96000;
    effect.record(CFrameworkTestEffect::kSmoothFloat).smoothingTimeMs = 10.0f;
    effect.prepareForProcessing();
    EXPECT_EQ(effect.record(CFrameworkTestEffect::kSmoothFloat).smoother.floatCoefA,
              std::exp(-6.2831855f / (10.0f * 0.001f * 96000.0f)));
}

// A negative time would make exp(-2 pi / ...) greater than 1; a zero or negative time must instead
// let the variable reach its target, here within four steps.
TEST(PlugIn, ZeroSmoothingTimeJumpsInsteadOfDiverging)
{
    CFrameworkTestEffect effect;
    effect.record(CFrameworkTestEffect::kSmoothFloat).smoothingTimeMs = 0.0f;
    effect.record(CFrameworkTestEffect::kSmoothDouble).smoothingTimeMs = -5.0f;
    effect.prepareForProcessing();
    effect.setControlNormalized(CFrameworkTestEffect::kSmoothFloat, 0.8f, false);
    effect.setControlNormalized(CFrameworkTestEffect::kSmoothDouble, 0.6f, false);
    for (int i = 0; i < 4; ++i)
        effect.smoothControls();
    EXPECT_EQ(effect.m_fLevel, 0.8f);
    // The double variable ends at the float target 0.6f widened.
    EXPECT_DOUBLE_EQ(effect.m_dTone, 0.6f);
}

TEST(PlugIn, SmoothedFloatMovesTargetThenGlidesAndLandsSilently)
{
    CFrameworkTestEffect effect;
    effect.prepareForProcessing();
    effect.changes.clear();
    // A non-immediate set leaves the variable, moves the target and notifies at once.
    effect.setControlNormalized(CFrameworkTestEffect::kSmoothFloat, 1.0f, false);
    EXPECT_EQ(effect.m_fLevel, 0.0f);
    EXPECT_EQ(effect.record(CFrameworkTestEffect::kSmoothFloat).smoothingTarget, 1.0f);
    ASSERT_EQ(effect.changes, (std::vector<int32_t>{CFrameworkTestEffect::kIDSmoothFloat}));

    effect.changes.clear();
    effect.smoothControls();
    const float a = std::exp(-6.2831855f / 4410.0f);
    // The first step from 0 toward 1 gives 0 * a + 1 * (1 - a).
    EXPECT_EQ(effect.m_fLevel, 1.0f * (1.0f - a));
    EXPECT_EQ(effect.changes.size(), 1u);

    // Glide until a step reports nothing: that step has landed exactly on the target.
    float previous = effect.m_fLevel;
    // Starts at 1 to count the step taken above, so it ends equal to the number of notifying
    // steps.
    size_t frames = 1;
    for (; frames < 200000; ++frames)
    {
        const size_t before = effect.changes.size();
        effect.smoothControls();
        if (effect.changes.size() == before)
            break;
        // Every notifying step must strictly increase the level.
        ASSERT_GT(effect.m_fLevel, previous);
        previous = effect.m_fLevel;
    }
    EXPECT_EQ(effect.m_fLevel, 1.0f);
    EXPECT_EQ(effect.changes.size(), frames);
    // About 63 % of the way after one time constant of 100 ms / 2 pi.
    EXPECT_GT(frames, 4410u);

    effect.changes.clear();
    // Once landed, further steps notify nothing.
    effect.smoothControls();
    EXPECT_TRUE(effect.changes.empty());
}

TEST(PlugIn, SmoothedDoubleGlidesInDoublePrecision)
{
    CFrameworkTestEffect effect;
    effect.prepareForProcessing();
    // A plain set on a smoothed double also moves only the target.
    effect.setControlValue(CFrameworkTestEffect::kSmoothDouble, 0.5f);
    EXPECT_EQ(effect.m_dTone, 0.0);
    effect.changes.clear();
    effect.smoothControls();
    const double a = static_cast<double>(std::exp(-6.2831855f / 4410.0f));
    // Only the coefficient is float: 1 - a is formed in float, and the step is carried in double.
    EXPECT_DOUBLE_EQ(effect.m_dTone, 0.5 * static_cast<double>(1.0f - static_cast<float>(a)));
    EXPECT_EQ(effect.changes, (std::vector<int32_t>{CFrameworkTestEffect::kIDSmoothDouble}));
}

TEST(PlugIn, ImmediateSetBypassesTheSmoother)
{
    CFrameworkTestEffect effect;
    effect.prepareForProcessing();
    effect.setControlNormalized(CFrameworkTestEffect::kSmoothFloat, 0.7f, true);
    EXPECT_EQ(effect.m_fLevel, 0.7f);
    effect.setControlNormalized(CFrameworkTestEffect::kSmoothDouble, 0.5f, true);
    EXPECT_EQ(effect.m_dTone, 0.5);
}

TEST(PlugIn, PollValueSourcesAppliesTheNextValueImmediately)
{
    CFrameworkTestEffect effect;
    effect.prepareForProcessing();
    effect.changes.clear();
    effect.pollValueSources(); // no sources: nothing
    EXPECT_TRUE(effect.changes.empty());

    CListQueue gain({0.5, 1.0});
    CListQueue level({0.25});
    // Each source feeds one record; the gain source yields 0.5 then 1.0, the level source only
    // 0.25.
    effect.bindValueSource(&effect.record(CFrameworkTestEffect::kFloat), &gain);
    effect.bindValueSource(&effect.record(CFrameworkTestEffect::kSmoothFloat), &level);
    effect.pollValueSources();
    // 0.5 normalised on -12..12 is 0, so the gain looks unchanged after the first poll.
    EXPECT_EQ(effect.m_fGain, 0.0f);
    EXPECT_EQ(effect.m_fLevel, 0.25f); // immediate: no glide
    // The next poll takes 1.0, the top of the range, 12.
    effect.pollValueSourcesCopy();
    EXPECT_EQ(effect.m_fGain, 12.0f);
    effect.changes.clear();
    effect.pollValueSources(); // both queues exhausted
    EXPECT_TRUE(effect.changes.empty());
}

TEST(PlugIn, DestructorFreesPresetProgramsAndExtraData)
{
    // Leaks would show under the sanitizer configuration.
    auto* effect = new CFrameworkTestEffect;
    // Fills every preset program slot and one extra-data slot allocated with malloc; the
    // destructor is expected to release both kinds.
    for (auto& program : effect->presetJoystickPrograms)
        program = new CJoystickProgram();
    effect->presetExtraData[3] = std::malloc(16);
    delete effect;
    SUCCEED();
}

namespace
{

// Bit patterns, so that -0 and NaN compare as what they are.
template <typename T>
std::vector<uint8_t> bitsOf(T value)
{
    // Copies the object's bytes, so values compare by representation rather than by floating-point
    // equality.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    return std::vector<uint8_t>(bytes, bytes + sizeof(T));
}

} // namespace

// smoothControls steps only the controls that may still move; stepping every record on every
// frame must give the same variables and notifications, bit for bit, through glides, immediate
// writes, restores of plain values and a new rate.
TEST(PlugIn, SteppingOnlyMovingControlsMatchesAWalkOverEveryRecord)
{
    using E = CFrameworkTestEffect;
    // The four actions a script step can take: a non-immediate set, an immediate set, a
    // plain-value set, and a new sample rate followed by prepare.
    enum Kind
    {
        kGlide,
        kImmediate,
        kPlain,
        kPrepare
    };
    struct Event
    {
        int frame;
        Kind kind;
        uint32_t index;
        float value;
    };
    // Steps must be in nondecreasing frame order, since the cursor below advances past a step only
    // when its frame comes up; several steps may share a frame.
    const Event script[] = {
        {0, kGlide, E::kSmoothFloat, 1.0f},
        {10, kGlide, E::kSmoothDouble, 0.7f},
        {50, kImmediate, E::kSmoothFloat, 0.2f},
        {60, kGlide, E::kFloat, 0.9f},
        {3000, kGlide, E::kSmoothFloat, 0.3f},
        {3000, kPlain, E::kSmoothDouble, 0.25f},
        {6000, kPrepare, 0, 0.0f},
        {6001, kGlide, E::kSmoothFloat, 1.0f},
        {6500, kGlide, E::kSmoothFloat, 0.0f},
        {9000, kImmediate, E::kSmoothDouble, 1.0f},
    };
    // Both effects get identical events; lazy steps through smoothControls, while full calls
    // smoothControl on every table record each frame.
    E lazy, full;
    for (E* effect : {&lazy, &full})
    {
        // At 1000 Hz a 100 ms time gives the divisor 100, so glides land well within the script;
        // the later switch to 700 Hz changes the coefficient mid-run.
        effect->sampleRate = 1000;
        effect->prepareForProcessing();
        effect->changes.clear();
    }
    size_t next = 0;
    for (int frame = 0; frame < 14000; ++frame)
    {
        for (; next < std::size(script) && script[next].frame == frame; ++next)
        {
            const Event& event = script[next];
            for (E* effect : {&lazy, &full})
                switch (event.kind)
                {
                    case kGlide:
                        effect->setControlNormalized(event.index, event.value, false);
                        break;
                    case kImmediate:
                        effect->setControlNormalized(event.index, event.value, true);
                        break;
                    case kPlain:
                        effect->setControlValue(event.index, event.value);
                        break;
                    case kPrepare:
                        effect->sampleRate = 700;
                        effect->prepareForProcessing();
                        break;
                }
        }
        lazy.smoothControls();
        // The full walk includes records that are unsmoothed or at rest, which must step as
        // no-ops.
        for (int32_t i = 0; i < full.controlCount; ++i)
            full.smoothControl(full.controlTable[i]);
        ASSERT_EQ(bitsOf(lazy.m_fLevel), bitsOf(full.m_fLevel)) << frame;
        ASSERT_EQ(bitsOf(lazy.m_dTone), bitsOf(full.m_dTone)) << frame;
        ASSERT_EQ(bitsOf(lazy.m_fGain), bitsOf(full.m_fGain)) << frame;
        ASSERT_EQ(lazy.changes, full.changes) << frame;
    }
    // The glide to 0 begun at frame 6500 has landed.
    EXPECT_EQ(lazy.m_fLevel, 0.0f); // the last glide has landed
}

// set.next(i) gives the smallest member at or after i, or -1; inserts of -1 and 130, outside the
// resized range 0..129, are ignored.
TEST(ControlSet, WalksItsMembersInAscendingOrder)
{
    CControlSet set;
    set.resize(130);
    for (int32_t index : {129, 0, 64, 63, 5, -1, 130})
        set.insert(index);
    std::vector<int32_t> walked;
    for (int32_t i = set.next(0); i >= 0; i = set.next(i + 1))
        walked.push_back(i);
    EXPECT_EQ(walked, (std::vector<int32_t>{0, 5, 63, 64, 129}));
    // After erasing 63, a search from 6 reaches 64.
    set.erase(63);
    EXPECT_EQ(set.next(6), 64);
    EXPECT_FALSE(set.contains(63));
    // Clearing empties the set, so no member is found from 0.
    set.clear();
    EXPECT_EQ(set.next(0), -1);
}
