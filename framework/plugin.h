#pragma once

#include <cstdint>

#include "framework/control_list.h"
#include "framework/control_record.h"
#include "framework/control_set.h"
#include "framework/joystick_program.h"
#include "framework/messages.h"
#include "framework/midi_event_list.h"
#include "framework/param_update_queue.h"

// The abstract effect every product effect derives from. It owns the control list and the
// tables built from it, writes normalised and plain values into the derived effect's typed
// variables, smooths float and double controls per sample, keeps the vector-joystick axes and
// preset slots, and answers the process and GUI messages. The wrapper and the editor reach the
// effect only through the virtual operations and the few non-virtual set/get helpers below.
//
// Threads: the host's audio thread and UI thread both call in; instances share no state.
class CPlugIn
{
public:
    static constexpr int kPresetCount = 16;
    static constexpr int kSettingCount = 64;
    static constexpr int kAssignButtonCount = 3;
    static constexpr int kMidiNoteCount = 127;

    // Elements of pluginIntSettings and pluginFloatSettings that other parts read.
    static constexpr int kIntSettingA = 0;
    static constexpr int kIntSettingB = 1;
    static constexpr int kIntSettingKnobMode =
        2; // 0 circular, 1 relative circular, 2 linear, 3 host
    static constexpr int kIntSettingSideChainEnabled = 4;
    static constexpr int kIntSettingSampleAccurateAutomation = 5;
    static constexpr int kIntSettingAutomationGranularity = 6;
    static constexpr int kIntSettingInfiniteTail = 7;
    static constexpr int kFloatSettingLatencySamples = 0;
    static constexpr int kFloatSettingTailTimeMs = 1;

    void* statusWindow = nullptr;
    bool reservedFlagA = false;
    bool noAudioInput = false; // an instrument: no input bus, zero inputs, no bypass
    bool reservedFlagB = false;
    bool reservedFlagC = false;
    bool bufferProcessing = false; // whole blocks go to processChannelBuffers instead of frames
    bool reservedFlagD = true;
    int32_t reservedIntA = 2;
    int32_t sampleRate = 44100;
    int32_t reservedIntB = 16;
    CJoystickProgram* presetJoystickPrograms[kPresetCount] = {}; // owned (allocate with new)
    const char* presetNames[kPresetCount] = {};                  // not owned
    void* presetExtraData[kPresetCount] = {};                    // owned (allocate with malloc)
    const char* pluginName = "Name Not Set.";                    // not owned
    int32_t reservedIntC = 64;
    bool hasEditor = false;
    int32_t reservedPairA[2] = {-1, -1};
    int32_t reservedArrayA[kSettingCount] = {-1};
    int32_t pluginIntSettings[kSettingCount] = {};
    float pluginFloatSettings[kSettingCount] = {};
    const char* pluginTexts[kSettingCount] = {};
    int32_t reservedArrayB[128] = {};
    int32_t reservedPairB[2] = {2, 2};
    int32_t reservedPairC[2] = {-1, -1};
    const char* assignButtonNames[kAssignButtonCount] = {"B1", "B2", "B3"}; // not owned
    bool reservedFlagsE[kAssignButtonCount] = {};
    float midiNoteFrequencies[kMidiNoteCount] = {}; // Hz of notes 0 to 126
    CJoystickProgram* currentJoystickProgram;       // owned
    CControlRecord joystickXControl;                // its smoothing and frame flags rule the pair
    CControlRecord joystickYControl;
    HostInfo hostInfo;
    CControlRecord** controlTable =
        nullptr; // records by list index; controlCount + 2 slots (new[])
    int32_t controlCount = 0;
    CControlSyncEntry* syncTable = nullptr; // controlCount + 2 entries (new[])
    CControlList controlList;

    CPlugIn();
    CPlugIn(const CPlugIn&) = delete;
    CPlugIn& operator=(const CPlugIn&) = delete;

    // ---- Virtual operations, in slot order ----
    virtual ~CPlugIn();
    // Sets every smoother up for sampleRate, after settleGlides.
    virtual bool prepareForProcessing();
    virtual bool processFrame(const float* inputs, float* outputs, uint32_t inputCount,
                              uint32_t outputCount);
    virtual bool onControlChanged(int32_t controlID);
    virtual bool initialize();
    virtual bool onJoystickChanged(float a, float b, float c, float d, float ac, float bd);
    virtual bool processInterleavedBuffer(const float* inputs, float* outputs, uint32_t inputCount,
                                          uint32_t outputCount, uint32_t frameCount);
    virtual bool processChannelBuffers(float** inputs, float** outputs, uint32_t channelCount,
                                       uint32_t frameCount);
    virtual bool onMidiNoteOn(uint32_t channel, uint32_t note, uint32_t velocity);
    virtual bool onMidiNoteOff(uint32_t channel, uint32_t note, uint32_t velocity,
                               bool allNotesOff);
    virtual bool onMidiModWheel(uint32_t channel, uint32_t value);
    virtual bool onMidiPitchBend(uint32_t channel, int32_t value, float normalizedValue);
    virtual bool onMidiReserved();
    virtual bool onMidiMessage(uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2);
    // The derived effect fills the control list, settings, presets and joystick records here,
    // then calls buildControlTables().
    virtual bool buildControlList();
    // Codes 0 (apply values), 1 (read meters) and 2 (host information); the derived effect
    // calls this first and then handles its own codes.
    virtual void handleMessage(int32_t code, ProcessMessage* message);
    virtual bool collectLinkedControlUpdates(int32_t controlID, float plainValue,
                                             CControlUpdateNode** list, bool fromState);
    virtual void freeLinkedControlUpdates(CControlUpdateNode** list);
    virtual void* handleGuiMessage(GuiMessage* message);
    virtual bool setAuxInputInfo(AuxInputInfo* info);
    virtual bool reservedHook();
    // Runs frames that nothing is due between (no event, no control write, no value source) as
    // processFrame would run them one by one, side-chain samples included. Returns how many it
    // ran: 0 leaves them to processFrame. The base runs none.
    virtual uint32_t processFrameRun(const FrameRun& run);

    // ---- Control values (index: list index below controlCount) ----
    // Values are clamped to the control's range; NaN is refused.
    void setControlNormalized(uint32_t index, float normalized, bool immediate);
    void setControlRecordNormalized(CControlRecord* record, float normalized, bool immediate);
    void setControlValue(uint32_t index, float plainValue);
    void setControlRecordValue(CControlRecord* record, float plainValue);
    float getControlValue(uint32_t index) const;
    // What a control is heading for: a gliding control's smoothing target once the smoothers are
    // prepared, else getControlValue.
    float getControlTarget(uint32_t index) const;
    // What getControlValue reads after an unsmoothed write of `value`, taken as setControlValue
    // takes a plain value or, with `normalized`, as setControlNormalized takes a normalised one;
    // `current` when the write would change nothing. Reads only the record's fixed fields.
    float valueAfterSet(uint32_t index, float value, bool normalized, float current) const;
    float getControlNormalized(uint32_t index) const;
    // The entry a list control of the range minValue..maxValue holds after
    // setControlNormalized(normalized): the plain value in single precision, clamped to the range
    // and rounded half up. Host parameters name a list's steps by it; NaN, which the set refuses,
    // gives 0.
    static uint32_t listEntryOfNormalized(float minValue, float maxValue, float normalized);
    CControlRecord* findControlByID(int32_t controlID) const;

    // ---- Vector joystick ----
    void getJoystickValues(float* x, float* y) const;
    void setJoystickX(float x, bool rotated);
    void setJoystickY(float y, bool rotated);
    // Corner weights A..D and cross-fades AC, BD of the axis pair (x, y), each in -1..1.
    static void computeVectorJoystickMix(double x, double y, double* a, double* b, double* c,
                                         double* d, double* ac, double* bd, bool rotated);

    // ---- Per-frame helpers for the derived effect ----
    // Steps only the smoothed controls that may still move: a control settles when a step would
    // change nothing, and wakes whenever the set operations or prepareForProcessing write it.
    // Whoever writes a smoothed control's variable or smoother directly calls wakeControl.
    void smoothControls();
    // Polls the sources bound through bindValueSource since the last unbindValueSources.
    void pollValueSources();
    void pollValueSourcesCopy();
    void smoothControl(CControlRecord* record);
    void wakeControl(const CControlRecord* record);
    // Ends every control's glide at the value it glides to (what getControlTarget reads), as a
    // restore of that value would: a preparation then starts from there, not halfway. The
    // joystick axes keep their values, which the state holds.
    void settleGlides();
    // True while a smoothing step may still change a control or the joystick.
    bool controlsMoving() const;
    // True when the per-frame poll and smoothing step can change nothing (no control moving, no
    // value source bound): frames may then go as a run (processFrameRun).
    bool controlsAtRest() const { return !controlsMoving() && sourcedControls.next(0) < 0; }
    // Counts the set operations' writes to controls and joystick axes, so a reader can tell
    // whether a value may have changed since it last looked.
    uint32_t controlWriteCount() const { return controlWrites; }
    // Sets the record's valueSource; a non-null source is polled from the next frame on.
    void bindValueSource(CControlRecord* record, IParamUpdateQueue* source);
    // Stops polling every source; the records keep their valueSource pointers.
    void unbindValueSources();
    void appendControlCopies(CControlList* destination) const;

    // Builds controlTable and syncTable from the control list (end of buildControlList).
    void buildControlTables();

    // ---- Settings ----
    int32_t pluginIntSettingA() const { return pluginIntSettings[kIntSettingA]; }
    int32_t pluginIntSettingB() const { return pluginIntSettings[kIntSettingB]; }
    int32_t knobMode() const { return pluginIntSettings[kIntSettingKnobMode]; }
    int32_t sideChainEnabled() const { return pluginIntSettings[kIntSettingSideChainEnabled]; }
    int32_t sampleAccurateAutomation() const
    {
        return pluginIntSettings[kIntSettingSampleAccurateAutomation];
    }
    int32_t automationGranularity() const
    {
        return pluginIntSettings[kIntSettingAutomationGranularity];
    }
    int32_t infiniteTail() const { return pluginIntSettings[kIntSettingInfiniteTail]; }
    float latencySamples() const { return pluginFloatSettings[kFloatSettingLatencySamples]; }
    float tailTimeMs() const { return pluginFloatSettings[kFloatSettingTailTimeMs]; }

private:
    enum class IntConversion
    {
        RoundHalfUp,
        Truncate
    };

    CControlRecord* recordAt(uint32_t index) const;
    int32_t tableIndexOf(const CControlRecord* record) const;
    static bool mayStillMove(const CControlRecord& record);
    void writeControl(CControlRecord* record, float value, IntConversion intConversion,
                      bool immediate);
    static float plainOfNormalized(const CControlRecord& record, float normalized);
    static float plainOfNormalized(float minValue, float maxValue, float normalized);
    void prepareSmoother(CControlRecord* record, float value);
    void mixJoystickAndNotify(bool rotated);
    void freeControlTables();

    CControlSet movingControls;     // smoothed controls that have not settled, by list index
    bool smoothersPrepared = false; // until then a glide's target is not yet the effect's aim
    CControlSet sourcedControls;    // controls whose value source is bound, by list index
    uint32_t controlWrites = 0;
};
