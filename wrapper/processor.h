// The plug-in's one VST3 class: a single-component effect that owns the product effect and
// translates between the host and it.
#pragma once

#include "editor/vst3/vst3_editor_delegate.h"
#include "framework/messages.h"
#include "vst3_plugin_base/pending_changes_state.h"
#include "vst3_plugin_base/single_component_effect.h"
#include "wrapper/control_change_queue.h"
#include "wrapper/custom_view_message_texts.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>

#include <atomic>
#include <memory>
#include <vector>

class CControlRecord;
class CPlugIn;

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

class CVSTMidiEventList;
class CVSTParamUpdateQueue;

// Threads: the host's UI thread calls the controller operations, the state operations and the
// preset change while the audio thread runs `process`. While the component is active, every
// change that reaches the effect from the UI thread goes through a lock-free hand-off queue that
// `process` drains first; getState then reads what the audio thread last published. While
// inactive, both act on the effect directly.
class Processor : public SingleComponentEffect,
                  public IMidiMapping,
                  public Tarnwick::IPendingChangesState,
                  public VSTGUI::VST3EditorDelegate
{
public:
    Processor();
    ~Processor() override;

    // The factory's create function; returns the new object's IAudioProcessor face, or null.
    static FUnknown* createInstance(void* context);

    //---IPluginBase
    tresult PLUGIN_API initialize(FUnknown* context) SMTG_OVERRIDE;
    tresult PLUGIN_API terminate() SMTG_OVERRIDE;

    //---IComponent
    // Activation prepares the effect, which then starts as a new instance given the same state
    // would (nothing of earlier blocks, every glide at its target). When that fails (kOutOfMemory
    // when it ran short of memory or threw std::bad_alloc) the component stays inactive, and the
    // host's next set-up or activation prepares again; a process call meanwhile passes the input.
    tresult PLUGIN_API setActive(TBool state) SMTG_OVERRIDE;
    // The component's state stream (little-endian): int64 version 1, one field per control by
    // data type, int16 bypass, float32 joystick X and Y. An untrusted stream is checked whole
    // before anything changes. A gliding control is saved at the value it glides to, a gliding
    // joystick axis at its position.
    tresult PLUGIN_API setState(IBStream* state) SMTG_OVERRIDE;
    tresult PLUGIN_API getState(IBStream* state) SMTG_OVERRIDE;

    //---IPendingChangesState: the state with host values that no block has taken in yet
    tresult PLUGIN_API getStateWithChanges(IBStream* state,
                                           IParameterChanges* changes) SMTG_OVERRIDE;
    TBool PLUGIN_API tookBlockChanges() SMTG_OVERRIDE { return blockTookChanges; }
    TBool PLUGIN_API stateHolds(ParamID id) SMTG_OVERRIDE;
    tresult PLUGIN_API restoreChanges(IParameterChanges* changes) SMTG_OVERRIDE;
    uint64 PLUGIN_API loadsHandedOver() SMTG_OVERRIDE { return changes.publishedSequence(); }
    uint64 PLUGIN_API loadsTakenIn() SMTG_OVERRIDE { return changes.appliedSequence(); }
    uint64 PLUGIN_API lastLoadOf(ParamID id) SMTG_OVERRIDE;

    //---IEditController
    // The same stream into the host parameters.
    tresult PLUGIN_API setComponentState(IBStream* state) SMTG_OVERRIDE;
    // Also tells the effect (GUI message 13); the "Factory Presets" parameter loads a preset.
    // A value that is not finite is refused; one outside 0..1 is clamped.
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) SMTG_OVERRIDE;
    // The host's indexes, IDs and values are checked here before the SDK's parameter classes
    // see them: indexes in range, normalised values finite and clamped to 0..1.
    tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) SMTG_OVERRIDE;
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                             String128 string) SMTG_OVERRIDE;
    tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string,
                                             ParamValue& valueNormalized) SMTG_OVERRIDE;
    // These two answer without a result code: a NaN stands for 0, and the answer is finite.
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID id,
                                                 ParamValue valueNormalized) SMTG_OVERRIDE;
    ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) SMTG_OVERRIDE;

    //---IUnitInfo: one program list, served from the "Factory Presets" parameter
    tresult PLUGIN_API getUnitInfo(int32 unitIndex, UnitInfo& info) SMTG_OVERRIDE;
    tresult PLUGIN_API selectUnit(UnitID unitId) SMTG_OVERRIDE;
    int32 PLUGIN_API getProgramListCount() SMTG_OVERRIDE;
    tresult PLUGIN_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) SMTG_OVERRIDE;
    tresult PLUGIN_API getProgramName(ProgramListID listId, int32 programIndex,
                                      String128 name) SMTG_OVERRIDE;

    //---IEditController: the editor
    IPlugView* PLUGIN_API createView(FIDString name) SMTG_OVERRIDE;

    //---ComponentBase: texts from the editor
    tresult receiveText(const char8* text) SMTG_OVERRIDE;
    // A message without its attribute list is refused before the SDK reads the text from it.
    tresult PLUGIN_API notify(IMessage* message) SMTG_OVERRIDE;

    //---VST3EditorDelegate: the framework's views by name, and the editor's life
    VSTGUI::CView* createCustomView(VSTGUI::UTF8StringPtr name,
                                    const VSTGUI::UIAttributes& attributes,
                                    const VSTGUI::IUIDescription* description,
                                    VSTGUI::VST3Editor* editor) override;
    VSTGUI::IController* createSubController(VSTGUI::UTF8StringPtr name,
                                             const VSTGUI::IUIDescription* description,
                                             VSTGUI::VST3Editor* editor) override;
    void didOpen(VSTGUI::VST3Editor* editor) override;
    void willClose(VSTGUI::VST3Editor* editor) override;

    //---IAudioProcessor
    // Only while inactive, and only a set-up the plug-in can run: a refusal (kResultFalse) or a
    // preparation that throws (kOutOfMemory for std::bad_alloc, else kInternalError) leaves the
    // last set-up in force, prepared again. kOutOfMemory without a throw: the set-up is taken but
    // the effect ran short preparing it and passes its input until a preparation completes.
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) SMTG_OVERRIDE;
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                          SpeakerArrangement* outputs, int32 numOuts) SMTG_OVERRIDE;
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) SMTG_OVERRIDE;
    uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE;
    uint32 PLUGIN_API getTailSamples() SMTG_OVERRIDE;
    tresult PLUGIN_API process(ProcessData& data) SMTG_OVERRIDE;

    //---IMidiMapping
    tresult PLUGIN_API getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                   CtrlNumber midiControllerNumber,
                                                   ParamID& id) SMTG_OVERRIDE;

    //---Interface
    OBJ_METHODS(Processor, SingleComponentEffect)
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE;
    REFCOUNT_METHODS(SingleComponentEffect)

    // Sets a host parameter from a plain value without telling the effect.
    tresult setParameterFromPlain(ParamID id, ParamValue plainValue);
    // Notifies the effect of a host parameter's new value (GUI message 13).
    void sendGuiParameterChanged(ParamID id, ParamValue value);
    // Pushes the effect's linked-control updates for every control to the host.
    void refreshLinkedControls();
    void refreshLinkedControl(int32 controlID, float plainValue, bool fromState);
    // The single-event form of the MIDI dispatch; true for note on and note off.
    bool dispatchMidiEvent(const Event& event);

    // Exceptions that a host call caught at the module boundary (answered kOutOfMemory for
    // std::bad_alloc, else kInternalError, or 0); always 0 unless something is broken.
    uint32 caughtExceptionCount() const { return caughtExceptions.load(); }

    CPlugIn* getProduct() const { return product; }
    const std::vector<int32>& getMeterIndexes() const { return meterIndexes; }
    bool isBypassed() const { return bypass; }

protected:
    uint32 latencySamples = 0;
    CPlugIn* product = nullptr; // owned; lives from initialize to the destructor
    bool bypass = false;
    std::vector<int32> meterIndexes; // list indexes of the meter records, in list order
    bool sideChainEnabled = false;
    bool unitsViewsEnabled = true;
    bool busesArranged = false; // the audio buses are the ones setBusArrangements built
    int32 automationGranularity = 1;
    bool sampleAccurateAutomation = false;
    std::unique_ptr<CVSTMidiEventList> midiEventList;
    std::vector<std::unique_ptr<CVSTParamUpdateQueue>> updateQueues; // by list index; may hold null
    GuiMessage guiMessage;
    CustomViewMessageTexts customViewMessageTexts; // what guiMessage points at after code 3

private:
    // Counts an exception caught at a host entry and gives the entry's answer.
    tresult caughtException();

    //---Set-up
    void releaseProduct();
    void readProductSettings();
    void addBusses();
    void addControlParameters();
    void addControlParameter(int32 index, const CControlRecord& record);
    void addFixedParameters();
    void addUnitsAndPresets();
    // Prepares the effect for the stored rate; false when it ran short of memory and passes its
    // input until a later preparation completes. The caller raises effectPrepared once the
    // preparation is in force.
    bool prepareProduct();
    // After a preparation that threw: the stored set-up prepared again, failures swallowed.
    void prepareAgain();
    void arrangeBusses(SpeakerArrangement in, SpeakerArrangement out, SpeakerArrangement aux);
    void makeEffectLinks();
    void releaseEffectLinks();

    //---Process road (audio thread)
    struct BlockBuses
    {
        const AudioBusBuffers* in = nullptr; // null for an effect without audio input
        AudioBusBuffers* out = nullptr;
        const AudioBusBuffers* side = nullptr;
        int32 channels = 0; // frame channels written, 1 or 2
    };
    struct BlockTime
    {
        HostInfo hostInfo{};
        ProcessMessage message{}; // carries hostInfo only when the block has a process context
        double period = 0.0;
    };
    tresult processBlock(ProcessData& data);
    // No preparation in force: the input goes to the output past the effect, which it leaves alone.
    tresult passUnprepared(ProcessData& data);
    bool findBlockBuses(ProcessData& data, BlockBuses& buses) const;
    bool findOutputChannels(BlockBuses& buses);
    void sendHostTime(const ProcessData& data, BlockTime& time);
    bool skipSilentBlock(const BlockBuses& buses, int32 frames);
    // The input to the output, a missing input channel as silence; `onlyPassable` turns
    // non-finite and subnormal samples into silence too.
    void passInput(const BlockBuses& buses, int32 frames, bool onlyPassable);
    const AudioBusBuffers* sideChainBus(const ProcessData& data);
    void processWholeBlock(const BlockBuses& buses, int32 frames);
    void processFrames(const BlockBuses& buses, ProcessData& data, BlockTime& time);
    int32 runFrames(const BlockBuses& buses, int32 first, int32 count);
    void applyParameterChanges(ProcessData& data);
    // The value a block takes in from a host queue: its last point, clamped to 0..1; false for
    // an empty queue or a NaN.
    static bool lastHostValue(IParamValueQueue* queue, ParamValue& value);
    // The normalised value the effect is given for a control's host value, after its taper.
    static float intakeNormalized(const CControlRecord& record, ParamValue value);
    void applyFixedParameterChange(ParamID id, ParamValue value);
    void writeMeterOutputs(ProcessData& data, bool bufferMode);
    void unbindUpdateQueues();
    CControlRecord* controlRecord(ParamID id) const;

    //---Hand-off between the UI thread and the audio thread
    // Starts a batch; false only without an effect's queue.
    bool beginChanges();
    void addChange(ControlChange::Kind kind, int32 index, double value);
    // Publishes the batch; while inactive it is applied here and now.
    void commitChanges();
    void drainChanges();
    void applyChange(const ControlChange& change);
    void restoreControl(int32 index, float plainValue);
    void restoreJoystickAxis(bool yAxis, float value);
    void publishSnapshot();
    bool snapshotStale() const;
    // What getState reports while active: the snapshot with the changes the audio thread has not
    // applied yet laid over it.
    float reportedControlValue(int32 index, uint64 applied) const;
    bool reportedBypass(uint64 applied) const;
    float reportedJoystickAxis(bool yAxis, uint64 applied) const;
    // What an axis reads after a write of `value`: a gliding axis keeps `current`.
    float joystickAxisAfterSet(bool yAxis, float value, float current) const;
    // The value a block takes in from a host queue, and what it sets: a control by list index
    // (the normalised value the effect is given), the bypass (0 or 1) or a joystick axis (-1..1).
    // False for an empty queue, a NaN or a parameter that sets none of these.
    struct HostChange
    {
        enum Target
        {
            kControl,
            kBypass,
            kJoystickX,
            kJoystickY
        };
        Target target = kControl;
        int32 index = 0;
        float value = 0.0f;
    };
    bool hostChangeOf(IParamValueQueue* queue, HostChange& change) const;
    // Host values that a block would take in, by target: the normalised value the effect is given
    // per control list index, the bypass (0 or 1) and the joystick axes; NaN where none.
    struct PendingValues
    {
        std::vector<float> controls;
        float bypass;
        float joystickX;
        float joystickY;
    };
    PendingValues pendingValuesOf(IParameterChanges* changes) const;

    //---Controller
    int32 presetSlotOfItem(int32 item) const;
    void loadPreset(int32 slot);

    CControlChangeQueue changes;
    std::atomic<uint32> caughtExceptions{0};
    std::atomic<bool> active{false};
    // The effect's last preparation completed. While it has not (it ran short or threw, or runs
    // now), process passes the input and leaves the effect alone, also for a host that calls it
    // after a failed activation.
    std::atomic<bool> effectPrepared{true};
    bool blockTookChanges = true; // the last process call's; the audio thread's
    // What the audio thread last published, for getState while active.
    std::unique_ptr<std::atomic<float>[]> snapshotValues;
    int32 snapshotCount = 0;
    std::atomic<bool> snapshotBypass{false};
    std::atomic<float> snapshotJoystickX{0.0f};
    std::atomic<float> snapshotJoystickY{0.0f};
    std::atomic<uint64> snapshotSequence{0}; // the last hand-off batch the snapshot shows
    uint32 snapshotWrites = 0;               // the effect's write count the snapshot shows
    // The UI thread's record of what it handed off, by target (the controls, then the bypass,
    // joystick X and Y): the last restore and preset value and their batch numbers.
    struct HandedOff
    {
        uint64 restoreSequence = 0;
        uint64 presetSequence = 0;
        float restore = 0.0f;
        float preset = 0.0f;
    };
    std::vector<HandedOff> handedOff;
    // Set-up time facts the UI thread reads without touching the effect's records.
    std::vector<uint8_t> controlGlides; // a preset change only moves the smoothing target
    bool joystickXGlides = false;
    bool joystickYGlides = false;
    // Silent input samples since the last sound, against the effect's tail.
    uint64 silentSamples = 0;
    uint32 tailSamples = 0;
};

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
