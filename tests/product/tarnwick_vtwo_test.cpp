/*
 * Checks a CTarnwickVTwo as construction leaves it: name, flags, framework settings, joystick
 * records, preset slots, and the control and sync tables that a second build of the list must
 * keep. It then sends audio through the frame, per-channel buffer and interleaved paths, checks
 * that a smoothed control reaches its target over many frames, and checks that the MIDI event list
 * is kept and fired once per frame. The last test covers the hook methods' default answers. Each
 * test gets a fresh effect from the fixture, so no state from one test reaches another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "product/tarnwick_vtwo.h"

namespace
{

class TarnwickVTwo : public ::testing::Test
{
protected:
    // A new effect per test on the heap; tests that need a defined signal path call initialize or
    // prepareForProcessing themselves.
    std::unique_ptr<CTarnwickVTwo> effect = std::make_unique<CTarnwickVTwo>();
};

TEST_F(TarnwickVTwo, ConstructionSetsNameAndFlags)
{
    // Construction alone, with no initialize call, must already set all of these, including the
    // 44100 Hz default rate.
    EXPECT_STREQ(effect->pluginName, "TarnwickVTwo");
    EXPECT_TRUE(effect->hasEditor);
    EXPECT_FALSE(effect->noAudioInput);
    EXPECT_FALSE(effect->reservedFlagB);
    EXPECT_TRUE(effect->reservedFlagD);
    EXPECT_EQ(effect->reservedPairB[0], 2);
    EXPECT_EQ(effect->reservedPairB[1], 2);
    EXPECT_FALSE(effect->bufferProcessing); // frame mode
    EXPECT_EQ(effect->midiEventList(), nullptr);
    EXPECT_EQ(effect->toneStackType(), 4);
    EXPECT_EQ(effect->ecoToneStackType1(), 15);
    EXPECT_EQ(effect->ecoToneStackType2(), 14);
    EXPECT_EQ(effect->sampleRate, 44100);
}

TEST_F(TarnwickVTwo, FrameworkSettings)
{
    EXPECT_STREQ(effect->assignButtonNames[0], "B1");
    EXPECT_STREQ(effect->assignButtonNames[1], "B2");
    EXPECT_STREQ(effect->assignButtonNames[2], "B3");
    EXPECT_EQ(effect->pluginIntSettingA(), 6910);
    EXPECT_EQ(effect->pluginIntSettingB(), 430);
    EXPECT_EQ(effect->knobMode(), 2);
    EXPECT_EQ(effect->sideChainEnabled(), 1);
    EXPECT_EQ(effect->sampleAccurateAutomation(), 0);
    EXPECT_EQ(effect->automationGranularity(), 1);
    EXPECT_EQ(effect->infiniteTail(), 0);
    EXPECT_EQ(effect->latencySamples(), 0.0f);
    EXPECT_EQ(effect->tailTimeMs(), 500.0f);
    // Integer settings 0, 1, 2, 4 and 6 and float setting 1 hold non-zero defaults, so they are
    // left out of the zero checks; every text, though, must be a non-null empty string.
    const int setIntSettings[] = {0, 1, 2, 4, 6};
    for (int k = 0; k < CPlugIn::kSettingCount; ++k)
    {
        if (std::find(std::begin(setIntSettings), std::end(setIntSettings), k) ==
            std::end(setIntSettings))
        {
            EXPECT_EQ(effect->pluginIntSettings[k], 0) << k;
        }
        if (k != 1)
        {
            EXPECT_EQ(effect->pluginFloatSettings[k], 0.0f) << k;
        }
        EXPECT_EQ(effect->reservedArrayA[k], 0) << k;
        ASSERT_NE(effect->pluginTexts[k], nullptr);
        EXPECT_STREQ(effect->pluginTexts[k], "");
    }
    for (int32_t value : effect->reservedArrayB)
        EXPECT_EQ(value, 0);
    EXPECT_EQ(effect->reservedPairA[0], -1);
    EXPECT_EQ(effect->reservedPairC[1], -1);
}

TEST_F(TarnwickVTwo, JoystickRecords)
{
    const CControlRecord* axes[2] = {&effect->joystickXControl, &effect->joystickYControl};
    // The two axes differ only by one in ID, controller and list index: X is 32773, 16 and 123; Y
    // is 32774, 17 and 124, just past the 123 list controls.
    for (int axis = 0; axis < 2; ++axis)
    {
        const CControlRecord& r = *axes[axis];
        EXPECT_STREQ(r.displayName, axis == 0 ? "MIDI JS X" : "MIDI JS Y");
        EXPECT_EQ(r.controlID, 32773 + axis);
        EXPECT_EQ(r.dataType, kDataTypeFloat);
        EXPECT_FALSE(r.midiControlEnabled);
        EXPECT_EQ(r.midiStatus, 176);
        EXPECT_EQ(r.midiController, 16 + axis);
        EXPECT_EQ(r.midiChannel, 0);
        EXPECT_EQ(r.joystickValue, 0.0f);
        EXPECT_TRUE(r.joystickRotated);
        EXPECT_EQ(r.listIndex, 123 + axis);
        EXPECT_FALSE(r.smoothingEnabled);
        EXPECT_EQ(r.smoothingTimeMs, 100.0f);
        for (double value : r.presetValues)
            EXPECT_EQ(value, 0.0);
    }
    // Reached only through their own members, never through the list.
    for (int i = 0; i < effect->controlCount; ++i)
        EXPECT_LT(effect->controlTable[i]->controlID, 32773);
}

TEST_F(TarnwickVTwo, PresetSlots)
{
    EXPECT_STREQ(effect->presetNames[0], "Factory Preset");
    // Slot 0 alone has a name; every later slot must still point at an empty string, and every
    // slot needs a joystick program whose values are all zero.
    for (int p = 0; p < CPlugIn::kPresetCount; ++p)
    {
        if (p > 0)
        {
            ASSERT_NE(effect->presetNames[p], nullptr);
            EXPECT_STREQ(effect->presetNames[p], "");
        }
        ASSERT_NE(effect->presetJoystickPrograms[p], nullptr);
        for (float value : effect->presetJoystickPrograms[p]->values)
            EXPECT_EQ(value, 0.0f);
    }
    ASSERT_NE(effect->currentJoystickProgram, nullptr);
    for (float value : effect->currentJoystickProgram->values)
        EXPECT_EQ(value, 0.0f);
}

TEST_F(TarnwickVTwo, ControlAndExchangeTables)
{
    // Sync entry i mirrors table entry i (same index and control ID), with zero values and no
    // change flag set until something is processed.
    ASSERT_EQ(effect->controlCount, 123);
    ASSERT_NE(effect->controlTable, nullptr);
    ASSERT_NE(effect->syncTable, nullptr);
    for (int i = 0; i < 123; ++i)
    {
        EXPECT_EQ(effect->controlTable[i], effect->controlList.getAt(i));
        const CControlSyncEntry& e = effect->syncTable[i];
        EXPECT_EQ(e.index, i);
        EXPECT_EQ(e.controlID, effect->controlTable[i]->controlID);
        EXPECT_EQ(e.normalizedValue, 0.0f);
        EXPECT_EQ(e.actualValue, 0.0f);
        EXPECT_FALSE(e.changed);
        EXPECT_FALSE(e.joystickRotated);
        EXPECT_EQ(e.reservedInt, 0);
    }
    // The table holds two slots past the last control; both must be null, with zeroed sync
    // entries.
    for (int i = 123; i < 125; ++i)
    {
        EXPECT_EQ(effect->controlTable[i], nullptr);
        EXPECT_EQ(effect->syncTable[i].index, 0);
        EXPECT_EQ(effect->syncTable[i].controlID, 0);
    }
}

TEST_F(TarnwickVTwo, SecondBuildChangesNothing)
{
    // Move a control, a setting and a preset name; a second build must touch none of them.
    effect->setControlValue(2, 3.0f);
    // Pointers are captured before the rebuild so the checks below can show the tables, programs
    // and records were not reallocated.
    effect->pluginIntSettings[0] = 7;
    effect->presetNames[1] = "Mine";
    CControlRecord** table = effect->controlTable;
    CControlSyncEntry* sync = effect->syncTable;
    CJoystickProgram* program = effect->presetJoystickPrograms[3];
    CControlRecord* first = effect->controlList.getAt(0);

    // Control 2 is Trim, so the earlier setControlValue(2, 3.0f) shows up as m_fTrim == 3; the
    // rebuild must leave it at 3 and not reset it to a default.
    EXPECT_TRUE(effect->buildControlList());

    EXPECT_EQ(effect->controlList.count(), 123);
    EXPECT_EQ(effect->controlCount, 123);
    EXPECT_EQ(effect->controlTable, table);
    EXPECT_EQ(effect->syncTable, sync);
    EXPECT_EQ(effect->presetJoystickPrograms[3], program);
    EXPECT_EQ(effect->controlList.getAt(0), first);
    EXPECT_EQ(effect->m_fTrim, 3.0f);
    EXPECT_EQ(effect->pluginIntSettings[0], 7);
    EXPECT_STREQ(effect->presetNames[1], "Mine");
}

// With the amplifier passed over and every effect off, the levels (1 by default) are all there is.
TEST_F(TarnwickVTwo, ProcessFramePassesAudioThroughForEachChannelCount)
{
    effect->initialize();
    // Power is set before prepareForProcessing, so the prepared chain already uses this mode.
    effect->m_uPower = CTarnwickVTwo::kPowerEffects;
    effect->prepareForProcessing();
    const float stereoIn[2] = {0.25f, -0.5f};
    float stereoOut[2] = {9.0f, 9.0f};
    EXPECT_TRUE(effect->processFrame(stereoIn, stereoOut, 2, 2));
    EXPECT_EQ(stereoOut[0], 0.25f);
    EXPECT_EQ(stereoOut[1], -0.5f);

    const float monoIn[1] = {0.75f};
    float monoOut[2] = {9.0f, 9.0f};
    // With one input and one output channel, only the first output sample may be written.
    EXPECT_TRUE(effect->processFrame(monoIn, monoOut, 1, 1));
    EXPECT_EQ(monoOut[0], 0.75f);
    EXPECT_EQ(monoOut[1], 9.0f); // beyond the channel count: untouched
}

TEST_F(TarnwickVTwo, ProcessFrameSmoothsTheSmoothedControls)
{
    // No initialize call here; preparing is enough for processFrame to advance the smoothers.
    effect->prepareForProcessing();
    CControlRecord* depth = effect->controlTable[36]; // "Chorus Depth", 0..100, default 50
    ASSERT_TRUE(depth->smoothingEnabled);
    // Passing false moves only the smoothing target: normalized 1.0 maps to 100 on the 0..100
    // range, while the live value stays at 50.
    effect->setControlNormalized(36, 1.0f, false);
    EXPECT_EQ(effect->m_fChorusDepth, 50.0f); // only the target moved

    const float in[2] = {0.0f, 0.0f};
    float out[2];
    effect->processFrame(in, out, 2, 2);
    const float afterOne = effect->m_fChorusDepth;
    // After one frame the value lies strictly between start and target, so the change is a glide
    // and not a jump.
    EXPECT_GT(afterOne, 50.0f);
    EXPECT_LT(afterOne, 100.0f);
    for (int i = 0; i < 44100; ++i) // one second: many time constants
        effect->processFrame(in, out, 2, 2);
    // A second of frames is far longer than the smoothing time, so the value must land exactly on
    // 100 and not just near it.
    EXPECT_EQ(effect->m_fChorusDepth, 100.0f);
}

// Stub list that reports no events and records the sample offset of each fire call, so the test
// can see how many frames fired it and in what order.
class RecordingMidiList : public IMidiEventList
{
public:
    std::vector<int32_t> offsets;
    int32_t getEventCount() override { return 0; }
    bool fireMidiEvents(int32_t sampleOffset) override
    {
        offsets.push_back(sampleOffset);
        return false;
    }
};

TEST_F(TarnwickVTwo, KeepsTheMidiEventListAndFiresItPerFrameInBufferMode)
{
    RecordingMidiList list;
    ProcessMessage message;
    message.midiEventList = &list;
    // Only kMessageSetMidiEventList replaces the stored list; the host-info message below must
    // leave it alone.
    effect->handleMessage(kMessageSetMidiEventList, &message);
    EXPECT_EQ(effect->midiEventList(), &list);

    ProcessMessage hostInfo; // other codes keep the list
    hostInfo.entryCount = -1;
    effect->handleMessage(kMessageHostInfo, &hostInfo);
    EXPECT_EQ(effect->midiEventList(), &list);

    float left[4] = {1, 2, 3, 4};
    float right[4] = {5, 6, 7, 8};
    float outLeft[4] = {};
    float outRight[4] = {};
    float* inputs[2] = {left, right};
    float* outputs[2] = {outLeft, outRight};
    EXPECT_TRUE(effect->processChannelBuffers(inputs, outputs, 2, 4));
    // Four frames in buffer mode fire the list once per frame at offsets 0 to 3, and the audio
    // still passes through unchanged.
    EXPECT_EQ(list.offsets, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(std::memcmp(outLeft, left, sizeof left), 0);
    EXPECT_EQ(std::memcmp(outRight, right, sizeof right), 0);

    list.offsets.clear();
    // A zero-length buffer succeeds without firing the list even once.
    EXPECT_TRUE(effect->processChannelBuffers(inputs, outputs, 2, 0));
    EXPECT_TRUE(list.offsets.empty());

    ProcessMessage cleared;
    // A default-constructed message sent with the set code leaves the effect with no list.
    effect->handleMessage(kMessageSetMidiEventList, &cleared);
    EXPECT_EQ(effect->midiEventList(), nullptr);
}

TEST_F(TarnwickVTwo, ChannelBuffersFeedAMissingSecondInputFromTheFirst)
{
    float left[3] = {1, 2, 3};
    float outLeft[3] = {};
    float outRight[3] = {};
    float* inputs[2] = {left, nullptr};
    float* outputs[2] = {outLeft, outRight};
    EXPECT_TRUE(effect->processChannelBuffers(inputs, outputs, 2, 3));
    // The right output must equal the left input, because the missing second input is fed from the
    // first.
    EXPECT_EQ(std::memcmp(outRight, left, sizeof left), 0);

    // In place, mono.
    float buffer[3] = {4, 5, 6};
    float* inPlace[1] = {buffer};
    // Input and output are the same buffer; the samples must survive processing in place.
    EXPECT_TRUE(effect->processChannelBuffers(inPlace, inPlace, 1, 3));
    EXPECT_EQ(buffer[2], 6.0f);
}

TEST_F(TarnwickVTwo, InterleavedBufferCopiesEverySample)
{
    const float in[6] = {1, -2, 3, -4, 5, -6};
    float out[6] = {};
    // All six interleaved values, two input and two output channels, must come out unchanged.
    EXPECT_TRUE(effect->processInterleavedBuffer(in, out, 2, 2, 6));
    EXPECT_EQ(std::memcmp(out, in, sizeof in), 0);
}

TEST_F(TarnwickVTwo, HooksAnswerLikeTheFramework)
{
    // Every hook answers true, even for out-of-range arguments such as MIDI channel 16, note 200
    // or control 999.
    EXPECT_TRUE(effect->onJoystickChanged(-1, 2, 0, 0, 0, 0));
    EXPECT_TRUE(effect->onMidiNoteOn(16, 200, 127));
    EXPECT_TRUE(effect->onMidiNoteOff(0, 0, 0, true));
    EXPECT_TRUE(effect->onMidiModWheel(0, 127));
    EXPECT_TRUE(effect->onMidiPitchBend(0, -8192, -1.0f));
    EXPECT_TRUE(effect->onMidiReserved());
    EXPECT_TRUE(effect->onMidiMessage(0, 0xA0, 60, 100));
    EXPECT_TRUE(effect->onControlChanged(999));

    CControlUpdateNode node;
    CControlUpdateNode* head = &node;
    // With no linked controls, the call returns false and leaves the head pointer as it was,
    // whether it points at a node or is null.
    EXPECT_FALSE(effect->collectLinkedControlUpdates(35, 10.0f, &head, true));
    EXPECT_EQ(head, &node);
    CControlUpdateNode* empty = nullptr;
    EXPECT_FALSE(effect->collectLinkedControlUpdates(-1, 0.0f, &empty, false));
    EXPECT_EQ(empty, nullptr);

    for (int32_t code : {0, 1, 2, 3, 5, 6, 7, 13, 4, 9, 100})
    {
        GuiMessage message;
        message.code = code;
        message.replyWidth = 11;
        // Every code tried, and a null message, gets no reply object; the reply fields stay as the
        // caller set them.
        EXPECT_EQ(effect->handleGuiMessage(&message), nullptr) << code;
        EXPECT_FALSE(message.replyHandled);
        EXPECT_EQ(message.replyWidth, 11);
    }
    EXPECT_EQ(effect->handleGuiMessage(nullptr), nullptr);

    AuxInputInfo info;
    info.kind = 2;
    EXPECT_TRUE(effect->setAuxInputInfo(&info));
    // Aux input info is accepted both with a value and with null.
    EXPECT_TRUE(effect->setAuxInputInfo(nullptr));
}

} // namespace
