/*
 * Tests how the effect's message handler moves data between host-side sync entries and its
 * controls: applying changed values, reading meters, copying host information, answering GUI
 * messages and freeing linked update lists. Most tests build an ApplyFixture, whose message points
 * at a local entry array and HostInfo, then call handleMessage and check the bound variables,
 * smoothing targets, recorded changes and joystick calls of the test effect. The entry array holds
 * one entry per control followed by two for the joystick X and Y axes. The handler is expected to
 * change nothing when the entry count is wrong, the host info is missing or the effect has no
 * tables.
 */
#include "framework/messages.h"

#include <vector>

#include <gtest/gtest.h>

#include "framework/plugin.h"
#include "framework/framework_test_effect.h"

namespace
{

// One entry per control plus two trailing entries, which x() and y() use as the joystick X and Y
// axes; the effect's tables are expected to be this long too.
constexpr int32_t kEntries = CFrameworkTestEffect::kCount + 2;

// Builds host information for a sample position at 44100 Hz, 120 BPM and a 3/4 signature, so
// position 1234 gives about 0.028 seconds; tests check fields of the effect's copy to see whether
// it was taken.
HostInfo hostAt(uint64_t position)
{
    HostInfo info;
    info.samplePosition = position;
    info.timeSeconds = static_cast<double>(position) / 44100.0;
    info.tempo = 120.0;
    info.timeSigNumerator = 3.0f;
    info.timeSigDenominator = 4;
    return info;
}

struct ApplyFixture
{
    CFrameworkTestEffect effect;
    // Value-initialised entries, so every entry starts unmarked and only the ones a test fills in
    // take part.
    std::vector<CControlSyncEntry> entries = std::vector<CControlSyncEntry>(kEntries);
    HostInfo host = hostAt(1234);
    ProcessMessage message;

    ApplyFixture()
    {
        message.valueEntries = entries.data();
        message.hostInfo = &host;
        message.entryCount = kEntries;
        // Preparing first sets up the smoothers; clearing afterwards drops any notifications
        // prepare may have produced, so tests count only what handleMessage does.
        effect.prepareForProcessing();
        effect.changes.clear();
    }
    // The two entries after the controls hold the joystick X and Y axes.
    CControlSyncEntry& x() { return entries[CFrameworkTestEffect::kCount]; }
    CControlSyncEntry& y() { return entries[CFrameworkTestEffect::kCount + 1]; }
};

} // namespace

// Building the tables gives each control a slot in list order, with its list index and ID mirrored
// in the sync table and no change mark.
TEST(Messages, TablesAreBuiltFromTheList)
{
    CFrameworkTestEffect effect;
    ASSERT_EQ(effect.controlCount, static_cast<int32_t>(CFrameworkTestEffect::kCount));
    for (int32_t i = 0; i < effect.controlCount; ++i)
    {
        EXPECT_EQ(effect.controlTable[i], effect.controlList.getAt(i));
        EXPECT_EQ(effect.controlTable[i]->listIndex, i);
        EXPECT_EQ(effect.syncTable[i].index, i);
        EXPECT_EQ(effect.syncTable[i].controlID, effect.controlTable[i]->controlID);
        EXPECT_FALSE(effect.syncTable[i].changed);
    }
    // The two joystick slots beyond the controls exist in both tables but carry no control record
    // and zero sync fields.
    for (int32_t i = effect.controlCount; i < kEntries; ++i)
    {
        EXPECT_EQ(effect.controlTable[i], nullptr);
        EXPECT_EQ(effect.syncTable[i].index, 0);
        EXPECT_EQ(effect.syncTable[i].controlID, 0);
    }
    // A rebuild replaces the tables.
    effect.buildControlTables();
    // The count staying the same shows the rebuild does not append to the old tables.
    EXPECT_EQ(effect.controlCount, static_cast<int32_t>(CFrameworkTestEffect::kCount));
}

TEST(Messages, ApplyValuesTakesChangedEntriesByPosition)
{
    ApplyFixture f;
    // Entries are matched to controls by their position in the array, so the 99s in the leading
    // fields do not redirect this one; 0.75 on the -12..12 gain range gives -12 + 24 * 0.75 = 6.
    f.entries[CFrameworkTestEffect::kFloat] = {99,   99,    0.75f, 0.0f,
                                               true, false, 0}; // index field ignored
    // 1.0 selects the last list entry, 3.
    f.entries[CFrameworkTestEffect::kList] = {0, 0, 1.0f, 0.0f, true, false, 0};
    f.entries[CFrameworkTestEffect::kInt] = {0, 0, 1.0f, 0.0f, false, false, 0}; // not changed
    f.entries[CFrameworkTestEffect::kSmoothFloat] = {0, 0, 0.5f, 0.0f, true, false, 0};
    f.effect.handleMessage(kMessageApplyValues, &f.message);
    EXPECT_EQ(f.effect.m_fGain, 6.0f);
    EXPECT_EQ(f.effect.m_uMode, 3u);
    EXPECT_EQ(f.effect.m_nCount, 0);
    EXPECT_EQ(f.effect.m_fLevel, 0.0f); // smoothed: only the target moved
    EXPECT_EQ(f.effect.record(CFrameworkTestEffect::kSmoothFloat).smoothingTarget, 0.5f);
    // Host information travels with the values message and is copied into the effect.
    EXPECT_EQ(f.effect.hostInfo.samplePosition, 1234u);
    EXPECT_EQ(f.effect.hostInfo.timeSigDenominator, 4);
    // The joystick entries were left unmarked and zero, so no joystick callback runs.
    EXPECT_TRUE(f.effect.joystickCalls.empty());

    // With applyImmediately the same entry skips the smoother and writes the variable.
    f.message.applyImmediately = true;
    f.effect.handleMessage(kMessageApplyValues, &f.message);
    EXPECT_EQ(f.effect.m_fLevel, 0.5f);
}

// A count one short and a missing host info must each leave values, host info and notifications
// untouched; the float entry is marked changed so any write would show.
TEST(Messages, ApplyValuesWithWrongCountOrMissingPartsChangesNothing)
{
    ApplyFixture f;
    f.entries[CFrameworkTestEffect::kFloat] = {0, 0, 1.0f, 0.0f, true, false, 0};
    f.message.entryCount = kEntries - 1;
    f.effect.handleMessage(kMessageApplyValues, &f.message);
    f.message.entryCount = kEntries;
    f.message.hostInfo = nullptr;
    f.effect.handleMessage(kMessageApplyValues, &f.message);
    EXPECT_EQ(f.effect.m_fGain, 0.0f);
    EXPECT_EQ(f.effect.hostInfo.samplePosition, 0u);
    EXPECT_TRUE(f.effect.changes.empty());

    // A base plug-in built no tables, so it must ignore the message, and a null message pointer
    // must not crash it.
    CPlugIn bare; // no tables
    f.message.hostInfo = &f.host;
    f.message.entryCount = 2;
    bare.handleMessage(kMessageApplyValues, &f.message);
    EXPECT_EQ(bare.hostInfo.samplePosition, 0u);
    bare.handleMessage(kMessageApplyValues, nullptr);
}

TEST(Messages, ApplyValuesWithOnlyYChangedWritesBothAxes)
{
    ApplyFixture f;
    // Starting X unrotated shows that applying the axes sets the flag on both records.
    f.effect.joystickXControl.joystickRotated = false;
    // X is not marked changed; its axis value is still written because Y changed.
    f.x() = {0, 0, 0.0f, 0.5f, false, true, 0};
    f.y() = {0, 0, 0.0f, -0.25f, true, false, 0};
    f.effect.handleMessage(kMessageApplyValues, &f.message);
    float x = 0, y = 0;
    f.effect.getJoystickValues(&x, &y);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, -0.25f);
    EXPECT_TRUE(f.effect.joystickXControl.joystickRotated);
    EXPECT_TRUE(f.effect.joystickYControl.joystickRotated);
    // Both axes reach the effect in a single joystick call; 0.75 and 0.375 equal (0.5 + 1) / 2 and
    // (-0.25 + 1) / 2.
    ASSERT_EQ(f.effect.joystickCalls.size(), 1u);
    EXPECT_FLOAT_EQ(f.effect.joystickCalls[0].ac, 0.75f);
    EXPECT_FLOAT_EQ(f.effect.joystickCalls[0].bd, 0.375f);
}

TEST(Messages, ApplyValuesClampsTheAxes)
{
    ApplyFixture f;
    // Axis values outside -1..1 are clamped before they are stored.
    f.x() = {0, 0, 0.0f, 1.5f, true, true, 0};
    f.y() = {0, 0, 0.0f, -7.0f, true, false, 0};
    f.effect.handleMessage(kMessageApplyValues, &f.message);
    float x = 0, y = 0;
    f.effect.getJoystickValues(&x, &y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, -1.0f);
}

TEST(Messages, ApplyValuesWithSmoothedJoystickMovesTargetsOnly)
{
    ApplyFixture f;
    // Smoothing is switched on before a second prepare so the joystick smoothers are set up for
    // it.
    f.effect.joystickXControl.smoothingEnabled = true;
    f.effect.joystickYControl.smoothingEnabled = true;
    f.effect.prepareForProcessing();
    f.x() = {0, 0, 0.0f, 0.5f, true, true, 0};
    f.y() = {0, 0, 0.0f, 0.5f, true, true, 0};
    f.effect.handleMessage(kMessageApplyValues, &f.message);
    // While smoothing, only the targets move and the joystick callback does not run.
    EXPECT_TRUE(f.effect.joystickCalls.empty());
    EXPECT_EQ(f.effect.joystickXControl.smoothingTarget, 0.5f);
    EXPECT_EQ(f.effect.joystickYControl.smoothingTarget, 0.5f);
    EXPECT_EQ(f.effect.joystickXControl.joystickValue, 0.0f);

    // An immediate apply puts the axes at their values at once and makes exactly one joystick
    // call.
    f.message.applyImmediately = true;
    f.effect.handleMessage(kMessageApplyValues, &f.message);
    EXPECT_EQ(f.effect.joystickXControl.joystickValue, 0.5f);
    EXPECT_EQ(f.effect.joystickCalls.size(), 1u);
}

// Reading meters points meterEntries at the sync table, clears every change mark and marks only
// the meter, copying its variable 0.42 into the entry's normalised value.
TEST(Messages, ReadMetersMarksExactlyTheMeters)
{
    CFrameworkTestEffect effect;
    effect.m_fMeter = 0.42f;
    effect.syncTable[CFrameworkTestEffect::kFloat].changed = true; // stale mark is cleared
    ProcessMessage message;
    message.entryCount = kEntries;
    effect.handleMessage(kMessageReadMeters, &message);
    ASSERT_EQ(message.meterEntries, effect.syncTable);
    for (int32_t i = 0; i < effect.controlCount; ++i)
        EXPECT_EQ(effect.syncTable[i].changed, i == CFrameworkTestEffect::kMeter) << i;
    EXPECT_EQ(effect.syncTable[CFrameworkTestEffect::kMeter].normalizedValue, 0.42f);

    // A count that does not match the table length leaves meterEntries null.
    ProcessMessage wrong;
    wrong.entryCount = kEntries + 1;
    effect.handleMessage(kMessageReadMeters, &wrong);
    EXPECT_EQ(wrong.meterEntries, nullptr);
}

TEST(Messages, ReadMetersStaysInsideTheSyncTable)
{
    CFrameworkTestEffect effect;
    // List indexes outside the sync table, too high or negative, must be skipped rather than
    // written, so no mark appears anywhere, not even for the meter.
    effect.record(CFrameworkTestEffect::kMeter).listIndex = 5000; // corrupt index
    effect.record(CFrameworkTestEffect::kFloat).listIndex = -3;
    ProcessMessage message;
    message.entryCount = kEntries;
    effect.handleMessage(kMessageReadMeters, &message);
    for (int32_t i = 0; i < kEntries; ++i)
        EXPECT_FALSE(effect.syncTable[i].changed);
}

TEST(Messages, HostInfoIsCopiedOnlyWhenPresent)
{
    CFrameworkTestEffect effect;
    ProcessMessage message;
    // The entry count plays no part for host info; only a null hostInfo pointer keeps the old
    // values, as the later copy with count -1 shows.
    message.entryCount = -1;
    effect.handleMessage(kMessageHostInfo, &message);
    EXPECT_EQ(effect.hostInfo.tempo, 0.0);
    HostInfo host = hostAt(5);
    message.hostInfo = &host;
    effect.handleMessage(kMessageHostInfo, &message);
    EXPECT_EQ(effect.hostInfo.samplePosition, 5u);
    EXPECT_EQ(effect.hostInfo.tempo, 120.0);
    EXPECT_EQ(effect.hostInfo.timeSigNumerator, 3.0f);

    // Code 5 and unknown codes change nothing in the base.
    HostInfo other = hostAt(99);
    // Position 99 would show if either of the next two messages copied host info.
    message.hostInfo = &other;
    effect.handleMessage(kMessageSetMidiEventList, &message);
    effect.handleMessage(42, &message);
    EXPECT_EQ(effect.hostInfo.samplePosition, 5u);
}

TEST(Messages, GuiMessagesAnswerNull)
{
    CFrameworkTestEffect effect;
    EXPECT_EQ(effect.handleGuiMessage(nullptr), nullptr);
    // Every listed code, like a null message, is expected to return null and leave replyHandled
    // false.
    for (int32_t code : {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 12, 13})
    {
        GuiMessage message;
        message.code = code;
        EXPECT_EQ(effect.handleGuiMessage(&message), nullptr) << code;
        EXPECT_FALSE(message.replyHandled);
    }
}

TEST(Messages, FreeLinkedControlUpdates)
{
    CFrameworkTestEffect effect;
    CControlUpdateNode* list = nullptr;
    effect.freeLinkedControlUpdates(&list);
    EXPECT_EQ(list, nullptr);
    // Pushes each new node on the front, so the head ends as the node with ID 2.
    for (int i = 0; i < 3; ++i)
    {
        auto* node = new CControlUpdateNode;
        node->controlID = i;
        node->actualValue = 0.5f * i;
        node->next = list;
        list = node;
    }
    effect.freeLinkedControlUpdates(&list); // leaks would show under the sanitizers
    EXPECT_EQ(list, nullptr);
    // A null pointer to the list head is accepted.
    effect.freeLinkedControlUpdates(nullptr);

    // The holder still owns two nodes when it goes out of scope; a leak from its destruction would
    // show under the sanitizers.
    CControlUpdateList holder;
    holder.head = new CControlUpdateNode;
    holder.head->next = new CControlUpdateNode;
}
