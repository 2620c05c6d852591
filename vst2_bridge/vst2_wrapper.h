// Serves the VST 2.4 ABI around one instance of a VST3 effect class.
#pragma once

#include "vst2_bridge/block_gate.h"
#include "vst2_bridge/host_values.h"
#include "vst2_bridge/vst2_abi.h"
#include "vst3_hosting/event_list.h"
#include "vst3_hosting/parameter_changes.h"
#include "vst3_plugin_base/pending_changes_state.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Steinberg
{
class MemoryStream;
namespace Vst
{
class HostApplication;
}
} // namespace Steinberg

namespace Tarnwick
{
namespace Vst2
{

class EditorFrame;

class Vst2Wrapper final : private LoadSource
{
public:
    // Called once the effect is torn down (the module's exit hook).
    using CloseHook = bool (*)();

    // Builds the VST 2.4 effect around a new instance of `classId` from `factory`, which it keeps
    // a reference to; null when the instance cannot be made or initialised. The host frees it
    // with effClose, which then calls `onClose` when given.
    static AEffect* create(Steinberg::IPluginFactory* factory, const Steinberg::TUID classId,
                           int32_t uniqueId, HostCallback host, CloseHook onClose = nullptr);

    // True when the host callback reports a VST version (0 means no VST 2 host).
    static bool hostSpeaksVst2(HostCallback host);

    ~Vst2Wrapper();

    // For tests: each is called at its moment with `context` when set; none is in a plug-in.
    struct TestHooks
    {
        void* context = nullptr;
        // On the audio thread as a slice begins, before it reads the host values.
        void (*beforeSlice)(void* context) = nullptr;
        // On a host thread that is about to wait for another holding the state lock.
        void (*beforeStateWait)(void* context) = nullptr;
        // On a host thread that is about to close the gate and wait for the block in flight.
        void (*beforeBlockWait)(void* context) = nullptr;
    };
    static TestHooks* testHooks(AEffect* effect);

private:
    Vst2Wrapper(HostCallback host, CloseHook onClose);
    bool init(Steinberg::IPluginFactory* factory, const Steinberg::TUID classId, int32_t uniqueId);

    static Vst2Wrapper* from(AEffect* effect);
    // The host's entries: each answers a failure when the call throws, and the effect stays usable.
    static intptr_t dispatcherProc(AEffect* e, int32_t opcode, int32_t index, intptr_t value,
                                   void* ptr, float opt);
    static void processProc(AEffect* e, float** inputs, float** outputs, int32_t frames);
    static void processReplacingProc(AEffect* e, float** inputs, float** outputs, int32_t frames);
    static void setParameterProc(AEffect* e, int32_t index, float value);
    static float getParameterProc(AEffect* e, int32_t index);

    intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    // A rate and block size go to the processor's setupProcessing; the bridge keeps them only
    // when it accepts them, so the process context always carries the set-up in force.
    bool setUp(double sampleRate, int32_t blockSize);
    // The slices' buffers: made aside, so that a failure leaves those in use as they are, and put
    // in place only while the gate is closed.
    struct SliceBuffers
    {
        std::vector<float> silence; // zeros in place of a missing input channel
        std::vector<float> scratch; // per output channel, the accumulating call's render or a sink
    };
    void makeBuffers(int32_t blockSize, SliceBuffers& made) const;
    void placeBuffers(SliceBuffers& made);
    void resume();
    // Host values set while suspended, taken in as a restore of the state with them would take
    // them, allocating nothing: in force from the first frame. Those the state does not hold wait
    // for the first block.
    void takeInPendingValues();
    void suspend();
    // Both process calls: block-sized slices, a zero input for a missing input channel and a
    // scratch sink for a missing output channel; `accumulate` adds the output to the host's.
    void processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate);
    // `blockOffset` places the slice in the host's block.
    void processSlice(float* const* in, float* const* out, int32_t frames, int32_t blockOffset,
                      bool lastSlice);
    // A block the effect does not render: silence from the replacing call; the accumulating one
    // adds nothing past the slices it has added already. The block's MIDI is dropped.
    void answerSilence(float** outputs, int32_t frames, bool accumulate);
    // Whether the last process call took its changes in (a component without the pending-state
    // interface is taken to have).
    bool processorTookChanges();
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index) const;
    //---The effect's side of the hand-over (host_values.h)
    bool countsLoads() override { return pendingState_ != nullptr; }
    uint64_t loadsHandedOver() override;
    uint64_t loadsTakenIn() override;
    uint64_t lastLoadOf(size_t slot) override;
    float controllerValue(size_t slot) override;
    // A chunk is the component's state, after a tag and the current program's index when that
    // program is not the first: a host that restores it and then chooses the program it saved
    // finds that program current, and choosing it keeps the restored values. It holds every
    // value set before it, whether or not a block has taken them in. Each thread has its own
    // chunk, valid until the same thread asks again or the effect closes.
    intptr_t getChunk(void** data);
    // A restore supersedes the values of its state and the program set before it returns
    // (host_values.h).
    intptr_t setChunk(const void* data, intptr_t size);
    // The component and then the controller read the state; false when the component refuses it.
    bool restoreState(const void* data, intptr_t size);
    bool parameterText(int32_t opcode, int32_t index, char* text);
    bool parameterProperties(int32_t index, VstParameterProperties* properties);
    intptr_t canDo(const char* feature) const;
    // MIDI from effProcessEvents waits here for the block it is dated in.
    void takeMidiEvents(const VstEvents* events);
    void deliverMidi(int32_t offset, int32_t frames, bool lastSlice);
    void deliverMidiMessage(const VstMidiEvent& midi, int32_t sampleOffset);

    //---The state lock: the host's calls that prepare, restore or write the effect's state, and the
    // editor's, exclude one another; never the audio thread, nor setParameter. Recursive: the
    // editor's handlers call back into the dispatcher. A callback to the host made while the lock
    // is held waits until it is released, so a host that answers on another thread cannot lock up.
    // A load the effect made without the bridge ending it ends when the lock is released.
    class StateLock;
    void lockState();
    void unlockState();
    void callHost(int32_t opcode, int32_t index, intptr_t value, float opt);

    //---The editor (the host's UI thread)
    class EditHandler;
    bool probeEditor();
    intptr_t editGetRect(void* ptr);
    intptr_t editOpen(void* parent);
    void editClose();
    void editIdle();
    // Edits from the editor: to the processor with the next block, and to the host.
    void onBeginEdit(Steinberg::Vst::ParamID id);
    void onPerformEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);
    void onEndEdit(Steinberg::Vst::ParamID id);
    void onRestart(Steinberg::int32 flags);
    // Values the host set or the effect reported since the last idle, to the controller.
    void showChangedValues();

    //---Programs: the program list of the controller's program-change parameter
    void findPrograms(const Steinberg::Vst::ParameterInfo& info);
    // Loads the program on the caller's thread through the controller, as a load (host_values.h);
    // the current program again changes nothing.
    bool setProgram(intptr_t program);
    int32_t currentProgram() const;
    int32_t programOf(Steinberg::Vst::ParamValue normalized) const; // the program-change value's
    bool programName(int32_t program, char* text) const;

    AEffect effect_{};
    HostCallback host_;
    CloseHook onClose_;
    Steinberg::IPtr<Steinberg::IPluginFactory> factory_;
    // The host context is not reference counted: owned here, it outlives the instance.
    std::unique_ptr<Steinberg::Vst::HostApplication> hostContext_;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component_;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor_;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller_;
    Steinberg::IPtr<Steinberg::Vst::IMidiMapping> midiMapping_; // controllers to parameters
    bool separateController_ = false;
    bool controllerInitialized_ = false;

    // The VST 2.4 parameters, by their index: the controller's parameters in its order, less the
    // program-change parameter, which the VST 2.4 programs stand for.
    struct Param
    {
        Steinberg::Vst::ParamID id;
        Steinberg::int32 vst3Index; // the controller's index
        bool readOnly;
    };
    std::vector<Param> params_;
    std::vector<std::string> names_;           // effGetParamName's, by index (short_names.h)
    const Param* paramAt(int32_t index) const; // null outside the range
    int32_t indexOf(Steinberg::Vst::ParamID id) const;
    // Values the host set or the plug-in reported, by index, and the program change after them
    // when the effect has programs: what the processor is handed, by one rule (host_values.h).
    std::unique_ptr<HostValues> hostValues_;
    size_t programSlot_ = 0;
    // Changes the controller (and so the editor) has not seen yet.
    std::unique_ptr<std::atomic<bool>[]> unshown_;
    // The component's state with host values laid over it; without it, a chunk holds getState's.
    Steinberg::IPtr<Tarnwick::IPendingChangesState> pendingState_;
    std::recursive_mutex hostStateMutex_;
    // The lock's owner and depth, and the callbacks waiting for its release; the owner's.
    std::atomic<std::thread::id> lockOwner_{};
    int lockDepth_ = 0;
    struct HostCall
    {
        int32_t opcode;
        int32_t index;
        intptr_t value;
        float opt;
    };
    std::vector<HostCall> deferredCalls_;
    TestHooks testHooks_;
    // Under the state lock: the values laid over the state, and each thread's chunk.
    Hosting::ParameterChanges pendingChanges_;
    std::map<std::thread::id, std::vector<unsigned char>> chunks_;

    struct Programs
    {
        bool present = false; // without it the effect has one program, "Default"
        Steinberg::Vst::ParamID parameter = 0;
        Steinberg::Vst::ProgramListID list = Steinberg::Vst::kNoProgramListId; // names from here
        int32_t count = 0;
    };
    Programs programs_;
    // Chosen by the host or the editor, or restored with a chunk: the controller's program-change
    // parameter is not part of the state, and setting it would load the preset.
    std::atomic<int32_t> program_{0};
    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> unitInfo_;
    bool choosingProgram_ = false; // inside setProgram: the controller's restart is answered there

    std::vector<VstMidiEvent> midiIn_; // fixed capacity, filled on the audio thread
    size_t midiCount_ = 0;
    Hosting::EventList eventsIn_;
    Hosting::ParameterChanges midiChanges_; // the slice's controllers, as parameter changes
    Hosting::ParameterChanges outChanges_;
    // For slices of up to sliceFrames_; both change only while the gate is closed.
    SliceBuffers buffers_;
    int32_t sliceFrames_ = 0;
    // The set-up the processor last accepted (its own defaults until the host sets one).
    double sampleRate_ = 44100.0;
    int32_t blockSize_ = 1024;
    int32_t inputChannels_ = 0;
    int32_t outputChannels_ = 0;
    bool active_ = false;     // under the state lock
    bool setUpGiven_ = false; // the processor has been set up for sampleRate_ and blockSize_
    // Blocks run only while it is open: from the end of a resume to the start of a suspend.
    BlockGate gate_;
    int64_t samplePosition_ = 0;
    char vendor_[kMaxVendorStrLen + 1] = {};
    char effectName_[kMaxEffectNameLen + 1] = {};

    Steinberg::IPtr<EditHandler> editHandler_;
    Steinberg::IPtr<EditorFrame> editorFrame_;
    Steinberg::IPtr<Steinberg::IPlugView> view_; // open in editorParent_ while set
    void* editorParent_ = nullptr;
    bool idling_ = false;         // inside effEditIdle's pass over the view's handlers
    bool closeAfterIdle_ = false; // effEditClose came during that pass
    ERect editorRect_{};
};

} // namespace Vst2
} // namespace Tarnwick
