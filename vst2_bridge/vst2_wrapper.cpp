#include "vst2_bridge/vst2_wrapper.h"

#include "vst2_bridge/ascii_text.h"
#include "vst2_bridge/editor_frame.h"
#include "vst2_bridge/short_names.h"
#include "vst3_plugin_base/caught_exception.h"
#include "vst3_plugin_base/sample_rate_range.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>

namespace Tarnwick
{
namespace Vst2
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr int32 kPointsPerParameter = 4;
constexpr size_t kMaxMidiEvents = 512;     // per block; more are dropped
constexpr int32 kVersion = 20;             // 0.0.2.0
constexpr int32_t kMaxBlockSize = 1 << 20; // frames; the bridge's slice buffers are this long
constexpr int32_t kMaxChannels = 2;        // per direction: the first audio bus, mono or stereo
// Leads a chunk saved while a program other than the first is current, followed by the program's
// index (32 bits, little-endian). The first program's chunk is the state alone, as a VST3 host
// would save it.
constexpr char kProgramTag[4] = {'V', 'P', 'r', 'g'};
constexpr int32_t kProgramHeaderBytes = 8;

// Holds a flag set for a scope, however the scope ends.
class FlagScope
{
public:
    explicit FlagScope(bool& flag) : flag(flag) { flag = true; }
    ~FlagScope() { flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag;
};

} // namespace

// Holds the state lock for a scope; the callbacks made meanwhile go to the host once it is
// released.
class Vst2Wrapper::StateLock
{
public:
    explicit StateLock(Vst2Wrapper& wrapper) : wrapper(wrapper) { wrapper.lockState(); }
    ~StateLock() { wrapper.unlockState(); }
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

private:
    Vst2Wrapper& wrapper;
};

// The controller's component handler: the editor's edits go to the bridge.
class Vst2Wrapper::EditHandler : public FObject, public IComponentHandler
{
public:
    explicit EditHandler(Vst2Wrapper* wrapper) : wrapper(wrapper) {}

    tresult PLUGIN_API beginEdit(ParamID id) SMTG_OVERRIDE
    {
        wrapper->onBeginEdit(id);
        return kResultOk;
    }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) SMTG_OVERRIDE
    {
        wrapper->onPerformEdit(id, value);
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID id) SMTG_OVERRIDE
    {
        wrapper->onEndEdit(id);
        return kResultOk;
    }
    tresult PLUGIN_API restartComponent(int32 flags) SMTG_OVERRIDE
    {
        wrapper->onRestart(flags);
        return kResultOk;
    }

    OBJ_METHODS(EditHandler, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IComponentHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    Vst2Wrapper* wrapper;
};

bool Vst2Wrapper::hostSpeaksVst2(HostCallback host)
{
    return host && host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) != 0;
}

AEffect* Vst2Wrapper::create(IPluginFactory* factory, const TUID classId, int32_t uniqueId,
                             HostCallback host, CloseHook onClose)
{
    if (!factory || !hostSpeaksVst2(host))
        return nullptr;
    std::unique_ptr<Vst2Wrapper> wrapper(new (std::nothrow) Vst2Wrapper(host, nullptr));
    if (!wrapper || !wrapper->init(factory, classId, uniqueId))
        return nullptr;
    wrapper->onClose_ = onClose; // only a built effect is closed by the host
    return &wrapper.release()->effect_;
}

Vst2Wrapper::Vst2Wrapper(HostCallback host, CloseHook onClose)
    : host_(host)
    , onClose_(onClose)
    , pendingChanges_(0, 1)
    , midiIn_(kMaxMidiEvents)
    , eventsIn_(static_cast<int32>(kMaxMidiEvents))
    , midiChanges_(0, kPointsPerParameter)
    , outChanges_(0, kPointsPerParameter)
{
}

Vst2Wrapper::~Vst2Wrapper()
{
    idling_ = false;
    editClose();
    suspend();
    if (controller_ && editHandler_)
        controller_->setComponentHandler(nullptr);
    if (controller_ && separateController_ && controllerInitialized_)
        controller_->terminate();
    if (component_)
        component_->terminate();
    controller_ = nullptr;
    processor_ = nullptr;
    component_ = nullptr;
    hostContext_.reset();
    factory_ = nullptr;
    if (onClose_)
        onClose_();
}

bool Vst2Wrapper::init(IPluginFactory* factory, const TUID classId, int32_t uniqueId)
{
    PFactoryInfo factoryInfo;
    if (factory->getFactoryInfo(&factoryInfo) == kResultOk)
        copyAscii(vendor_, factoryInfo.vendor, kMaxVendorStrLen);
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info;
        if (factory->getClassInfo(i, &info) == kResultOk &&
            FUID::fromTUID(info.cid) == FUID::fromTUID(classId))
            copyAscii(effectName_, info.name, kMaxEffectNameLen);
    }

    factory_ = factory;
    hostContext_.reset(new (std::nothrow) HostApplication());
    if (!hostContext_)
        return false;
    IComponent* component = nullptr;
    if (factory->createInstance(classId, IComponent::iid, reinterpret_cast<void**>(&component)) !=
            kResultOk ||
        !component)
        return false;
    component_ = owned(component);
    if (component_->initialize(hostContext_.get()) != kResultOk)
    {
        component_ = nullptr;
        return false;
    }

    processor_ = FUnknownPtr<IAudioProcessor>(component_);
    if (!processor_)
        return false;
    pendingState_ = FUnknownPtr<Tarnwick::IPendingChangesState>(component_);
    controller_ = FUnknownPtr<IEditController>(component_);
    if (!controller_)
    {
        TUID controllerId;
        IEditController* controller = nullptr;
        if (component_->getControllerClassId(controllerId) != kResultOk ||
            factory->createInstance(controllerId, IEditController::iid,
                                    reinterpret_cast<void**>(&controller)) != kResultOk ||
            !controller)
            return false;
        controller_ = owned(controller);
        separateController_ = true;
        if (controller_->initialize(hostContext_.get()) != kResultOk)
            return false;
        controllerInitialized_ = true;
    }

    // Stereo when the effect takes it, else mono; the first audio bus of each direction only.
    SpeakerArrangement stereo = SpeakerArr::kStereo, mono = SpeakerArr::kMono;
    SpeakerArrangement in = stereo, out = stereo;
    if (processor_->setBusArrangements(&in, 1, &out, 1) != kResultOk)
    {
        in = out = mono;
        processor_->setBusArrangements(&in, 1, &out, 1);
    }
    processor_->getBusArrangement(kInput, 0, in);
    processor_->getBusArrangement(kOutput, 0, out);
    inputChannels_ =
        component_->getBusCount(kAudio, kInput) > 0 ? SpeakerArr::getChannelCount(in) : 0;
    outputChannels_ = SpeakerArr::getChannelCount(out);
    if (inputChannels_ > 0)
        component_->activateBus(kAudio, kInput, 0, true);
    component_->activateBus(kAudio, kOutput, 0, true);

    midiMapping_ = FUnknownPtr<IMidiMapping>(controller_);
    unitInfo_ = FUnknownPtr<IUnitInfo>(controller_);
    const int32 count = controller_->getParameterCount();
    params_.reserve(count > 0 ? count : 0);
    std::vector<std::u16string> titles;
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo info{};
        controller_->getParameterInfo(i, info);
        if ((info.flags & ParameterInfo::kIsProgramChange) && !programs_.present)
            findPrograms(info);
        else
        {
            params_.push_back({info.id, i, (info.flags & ParameterInfo::kIsReadOnly) != 0});
            titles.emplace_back(info.title, std::find(info.title, std::end(info.title), 0));
        }
    }
    names_ = shortNames(titles);
    std::vector<ParamID> ids;
    ids.reserve(params_.size() + 1);
    for (const Param& param : params_)
        ids.push_back(param.id);
    programSlot_ = params_.size();
    if (programs_.present)
        ids.push_back(programs_.parameter);
    LoadSource& loads = *this;
    hostValues_ = std::make_unique<HostValues>(
        ids, programs_.present ? programSlot_ : HostValues::kNoSlot, loads);
    unshown_.reset(new std::atomic<bool>[params_.size()]);
    for (size_t i = 0; i < params_.size(); ++i)
    {
        unshown_[i] = false;
        hostValues_->settle(i, controllerValue(i));
    }
    if (programs_.present)
        program_ = programOf(controller_->getParamNormalized(programs_.parameter));
    midiChanges_ =
        Hosting::ParameterChanges(static_cast<int32>(params_.size()), kPointsPerParameter);
    outChanges_ =
        Hosting::ParameterChanges(static_cast<int32>(params_.size()), kPointsPerParameter);
    pendingChanges_ = Hosting::ParameterChanges(static_cast<int32>(ids.size()), 1);
    deferredCalls_.reserve(16);

    effect_.magic = kEffectMagic;
    effect_.dispatcher = &Vst2Wrapper::dispatcherProc;
    effect_.process = &Vst2Wrapper::processProc;
    effect_.processReplacing = &Vst2Wrapper::processReplacingProc;
    effect_.setParameter = &Vst2Wrapper::setParameterProc;
    effect_.getParameter = &Vst2Wrapper::getParameterProc;
    effect_.numPrograms = programs_.present ? programs_.count : 1;
    effect_.numParams = static_cast<int32_t>(params_.size());
    effect_.numInputs = inputChannels_;
    effect_.numOutputs = outputChannels_;
    effect_.flags = kFlagCanReplacing | kFlagProgramChunks;
    editHandler_ = owned(new (std::nothrow) EditHandler(this));
    if (!editHandler_)
        return false;
    controller_->setComponentHandler(editHandler_);
    if (probeEditor())
        effect_.flags |= kFlagHasEditor;
    effect_.initialDelay = static_cast<int32_t>(processor_->getLatencySamples());
    effect_.ioRatio = 1.0f;
    effect_.object = this;
    effect_.uniqueID = uniqueId;
    effect_.version = kVersion;
    return true;
}

Vst2Wrapper* Vst2Wrapper::from(AEffect* effect)
{
    return effect ? static_cast<Vst2Wrapper*>(effect->object) : nullptr;
}

Vst2Wrapper::TestHooks* Vst2Wrapper::testHooks(AEffect* effect)
{
    Vst2Wrapper* self = from(effect);
    return self ? &self->testHooks_ : nullptr;
}

void Vst2Wrapper::lockState()
{
    if (!hostStateMutex_.try_lock())
    {
        if (testHooks_.beforeStateWait)
            testHooks_.beforeStateWait(testHooks_.context);
        hostStateMutex_.lock();
    }
    if (lockDepth_++ == 0)
        lockOwner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void Vst2Wrapper::unlockState()
{
    // The calls are copied out while the lock is held, and made once it is free.
    constexpr size_t kInline = 16;
    HostCall inlineCalls[kInline];
    std::vector<HostCall> moreCalls;
    size_t count = 0;
    if (--lockDepth_ == 0)
    {
        if (hostValues_ && hostValues_->loadUnended())
            hostValues_->endLoad(HostValues::Loaded::kNothing);
        lockOwner_.store(std::thread::id(), std::memory_order_relaxed);
        count = deferredCalls_.size();
        if (count <= kInline)
            std::copy(deferredCalls_.begin(), deferredCalls_.end(), inlineCalls);
        else
            moreCalls = deferredCalls_;
        deferredCalls_.clear();
    }
    hostStateMutex_.unlock();
    const HostCall* calls = count <= kInline ? inlineCalls : moreCalls.data();
    for (size_t i = 0; i < count; ++i)
        host_(&effect_, calls[i].opcode, calls[i].index, calls[i].value, nullptr, calls[i].opt);
}

void Vst2Wrapper::callHost(int32_t opcode, int32_t index, intptr_t value, float opt)
{
    if (lockOwner_.load(std::memory_order_relaxed) == std::this_thread::get_id())
        deferredCalls_.push_back({opcode, index, value, opt});
    else
        host_(&effect_, opcode, index, value, nullptr, opt);
}

intptr_t Vst2Wrapper::dispatcherProc(AEffect* e, int32_t opcode, int32_t index, intptr_t value,
                                     void* ptr, float opt)
{
    Vst2Wrapper* self = from(e);
    if (!self)
        return 0;
    if (opcode == effClose)
    {
        delete self;
        return 1;
    }
    return guarded([&] { return self->dispatch(opcode, index, value, ptr, opt); },
                   [] { return intptr_t{0}; });
}

void Vst2Wrapper::processProc(AEffect* e, float** inputs, float** outputs, int32_t frames)
{
    if (Vst2Wrapper* self = from(e))
        guarded([&] { self->processBlock(inputs, outputs, frames, true); },
                [&] { self->answerSilence(outputs, frames, true); });
}

void Vst2Wrapper::processReplacingProc(AEffect* e, float** inputs, float** outputs, int32_t frames)
{
    if (Vst2Wrapper* self = from(e))
        guarded([&] { self->processBlock(inputs, outputs, frames, false); },
                [&] { self->answerSilence(outputs, frames, false); });
}

void Vst2Wrapper::setParameterProc(AEffect* e, int32_t index, float value)
{
    if (Vst2Wrapper* self = from(e))
        guarded([&] { self->setParameter(index, value); }, [] {});
}

float Vst2Wrapper::getParameterProc(AEffect* e, int32_t index)
{
    Vst2Wrapper* self = from(e);
    return self ? guarded([&] { return self->getParameter(index); }, [] { return 0.0f; }) : 0.0f;
}

intptr_t Vst2Wrapper::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    std::optional<StateLock> lock;
    switch (opcode)
    {
        case effSetSampleRate:
        case effSetBlockSize:
        case effMainsChanged:
        case effSetProgram:
        case effGetChunk:
        case effSetChunk:
        case effEditOpen:
        case effEditClose:
        case effEditIdle:
            lock.emplace(*this);
            break;
        default:
            break;
    }
    switch (opcode)
    {
        case effOpen:
            return 0;
        case effSetSampleRate:
            return setUp(opt, blockSize_) ? 1 : 0;
        case effSetBlockSize:
            if (value <= 0 || value > kMaxBlockSize)
                return 0;
            return setUp(sampleRate_, static_cast<int32_t>(value)) ? 1 : 0;
        case effMainsChanged:
            value ? resume() : suspend();
            return 0;
        case effSetProgram:
            return setProgram(value) ? 1 : 0;
        case effGetProgram:
            return currentProgram();
        case effGetProgramName:
            return programName(currentProgram(), static_cast<char*>(ptr)) ? 1 : 0;
        case effGetProgramNameIndexed:
            return programName(index, static_cast<char*>(ptr)) ? 1 : 0;
        case effSetProgramName:
            // The programs are the effect's factory presets: their names are not the user's to
            // change, and the state a host saves would not keep a new one.
            return 0;
        case effGetParamLabel:
        case effGetParamDisplay:
        case effGetParamName:
            return parameterText(opcode, index, static_cast<char*>(ptr)) ? 1 : 0;
        case effGetParameterProperties:
            return parameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
        case effCanBeAutomated:
        {
            const Param* param = paramAt(index);
            return param && !param->readOnly ? 1 : 0;
        }
        case effGetChunk:
            return getChunk(static_cast<void**>(ptr));
        case effSetChunk:
            return setChunk(ptr, value);
        case effGetPlugCategory:
            return kPlugCategEffect;
        case effGetEffectName:
        case effGetProductString:
        case effGetVendorString:
        {
            if (!ptr)
                return 0;
            const char* text = opcode == effGetVendorString ? vendor_ : effectName_;
            std::strcpy(static_cast<char*>(ptr), text); // each within its opcode's limit
            return 1;
        }
        case effGetVendorVersion:
            return kVersion;
        case effGetVstVersion:
            return kVstVersion;
        case effGetTailSize:
            return processor_ ? static_cast<intptr_t>(processor_->getTailSamples()) : 0;
        case effCanDo:
            return canDo(static_cast<const char*>(ptr));
        case effProcessEvents:
            takeMidiEvents(static_cast<const VstEvents*>(ptr));
            return 1;
        case effEditGetRect:
            return editGetRect(ptr);
        case effEditOpen:
            return editOpen(ptr);
        case effEditClose:
            editClose();
            return 1;
        case effEditIdle:
            editIdle();
            return 1;
        default:
            return 0;
    }
}

// 1 for what the effect does, 0 for what it does not know.
intptr_t Vst2Wrapper::canDo(const char* feature) const
{
    if (!feature)
        return 0;
    for (const char* yes : {"receiveVstEvents", "receiveVstMidiEvent"})
        if (std::strcmp(feature, yes) == 0)
            return 1;
    return 0;
}

void Vst2Wrapper::takeMidiEvents(const VstEvents* events)
{
    if (!events)
        return;
    VstEvent* const* list = eventsOf(*events);
    for (int32_t i = 0; i < events->numEvents && midiCount_ < midiIn_.size(); ++i)
    {
        const VstEvent* event = list[i];
        if (event && event->type == kVstMidiType)
            std::memcpy(&midiIn_[midiCount_++], event, sizeof(VstMidiEvent));
    }
}

// Hands the slice's MIDI to the block: notes and poly pressure as events, controllers, channel
// pressure and pitch bend through the effect's MIDI mapping as parameter changes.
void Vst2Wrapper::deliverMidi(int32_t offset, int32_t frames, bool lastSlice)
{
    eventsIn_.clear();
    for (size_t i = 0; i < midiCount_; ++i)
    {
        const VstMidiEvent& midi = midiIn_[i];
        const int32_t at = std::max(midi.deltaFrames, 0) - offset;
        // An event dated past the block comes with its last slice.
        if (at >= 0 && (at < frames || lastSlice))
            deliverMidiMessage(midi, std::min(at, frames - 1));
    }
    if (lastSlice)
        midiCount_ = 0;
}

void Vst2Wrapper::deliverMidiMessage(const VstMidiEvent& midi, int32_t sampleOffset)
{
    const auto status = static_cast<uint8>(midi.midiData[0]);
    const auto data1 = static_cast<uint8>(midi.midiData[1] & 0x7F);
    const auto data2 = static_cast<uint8>(midi.midiData[2] & 0x7F);
    const auto channel = static_cast<int16>(status & 0x0F);
    Event event{};
    event.sampleOffset = sampleOffset;
    switch (status & 0xF0)
    {
        case 0x90:
        case 0x80:
        {
            const bool on = (status & 0xF0) == 0x90 && data2 > 0;
            event.type = on ? Event::kNoteOnEvent : Event::kNoteOffEvent;
            // Note on and note off share their leading fields.
            event.noteOn.channel = channel;
            event.noteOn.pitch = data1;
            event.noteOn.velocity = data2 / 127.0f;
            event.noteOn.noteId = -1;
            eventsIn_.addEvent(event);
            return;
        }
        case 0xA0:
            event.type = Event::kPolyPressureEvent;
            event.polyPressure.channel = channel;
            event.polyPressure.pitch = data1;
            event.polyPressure.pressure = data2 / 127.0f;
            event.polyPressure.noteId = -1;
            eventsIn_.addEvent(event);
            return;
        default:
            break;
    }
    CtrlNumber controller = -1;
    ParamValue value = 0.0;
    switch (status & 0xF0)
    {
        case 0xB0:
            controller = data1;
            value = data2 / 127.0;
            break;
        case 0xD0:
            controller = kAfterTouch;
            value = data1 / 127.0;
            break;
        case 0xE0:
            controller = kPitchBend;
            value = (data1 | (data2 << 7)) / 16383.0;
            break;
        default:
            return;
    }
    ParamID id = 0;
    if (midiMapping_ &&
        midiMapping_->getMidiControllerAssignment(0, channel, controller, id) == kResultOk)
        midiChanges_.add(id, sampleOffset, value);
}

bool Vst2Wrapper::parameterText(int32_t opcode, int32_t index, char* text)
{
    const Param* param = paramAt(index);
    if (!text || !param)
        return false;
    if (opcode == effGetParamDisplay)
    {
        String128 display = {};
        if (controller_->getParamStringByValue(param->id, getParameter(index), display) !=
            kResultOk)
            return false;
        copyAscii(text, display, kMaxParamStrLen);
        return true;
    }
    if (opcode == effGetParamName)
    {
        std::strcpy(text, names_[static_cast<size_t>(index)].c_str());
        return true;
    }
    ParameterInfo info{};
    if (controller_->getParameterInfo(param->vst3Index, info) != kResultOk)
        return false;
    copyAscii(text, info.units, kMaxParamStrLen);
    return true;
}

// The full title, which effGetParamName shortens to eight characters, and how the value steps. The
// steps are told inside 0..1, the range of every VST 2.4 value: hosts take an integer range as the
// values to send, which would put every step past the first on the last.
bool Vst2Wrapper::parameterProperties(int32_t index, VstParameterProperties* properties)
{
    const Param* param = paramAt(index);
    ParameterInfo info{};
    if (!properties || !param || controller_->getParameterInfo(param->vst3Index, info) != kResultOk)
        return false;
    *properties = VstParameterProperties{};
    copyAscii(properties->label, info.title, kMaxLabelLen);
    copyAscii(properties->shortLabel, info.shortTitle[0] ? info.shortTitle : info.title,
              kMaxShortLabelLen);
    if (info.stepCount == 1)
        properties->flags |= kVstParameterIsSwitch;
    if (info.stepCount > 0)
    {
        const float step = 1.0f / static_cast<float>(info.stepCount);
        properties->flags |= kVstParameterUsesFloatStep;
        properties->stepFloat = step;
        properties->smallStepFloat = step;
        properties->largeStepFloat = step;
    }
    return true;
}

bool Vst2Wrapper::setUp(double sampleRate, int32_t blockSize)
{
    // Checked before the effect is stopped, so that a refusal leaves a running effect running.
    using Steinberg::Vst::Vrel2VST3::kMaxSampleRate;
    using Steinberg::Vst::Vrel2VST3::kMinSampleRate;
    if (!(sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate) || blockSize <= 0 ||
        blockSize > kMaxBlockSize)
        return false;
    if (sampleRate == sampleRate_ && blockSize == blockSize_)
        return true;
    // The processor takes a new set-up only while inactive. A running effect resumes with
    // buffers for the new block, made before it stops so that a failure leaves it running as it
    // was, and put in place once no block runs.
    const bool wasActive = active_;
    SliceBuffers made;
    if (wasActive)
        makeBuffers(blockSize, made);
    suspend();
    placeBuffers(made);
    ProcessSetup setup{kRealtime, kSample32, blockSize, sampleRate};
    const tresult result = processor_->setupProcessing(setup);
    const bool accepted = result == kResultOk;
    if (accepted)
    {
        sampleRate_ = sampleRate;
        blockSize_ = blockSize;
    }
    // Anything but a set-up prepared in full (one taken but short of memory, or one refused
    // whose earlier set-up was prepared again) is given again by the next resume.
    setUpGiven_ = accepted;
    if (wasActive)
        resume();
    return accepted;
}

// Grown, never shrunk: once the host has run its largest block size, a resume allocates nothing.
// Only what the block size outgrows is made.
void Vst2Wrapper::makeBuffers(int32_t blockSize, SliceBuffers& made) const
{
    const auto frames = static_cast<size_t>(blockSize);
    if (buffers_.silence.size() < frames)
        made.silence.assign(frames, 0.0f);
    if (buffers_.scratch.size() < kMaxChannels * frames)
        made.scratch.assign(kMaxChannels * frames, 0.0f);
}

// The gate is closed; the buffers replaced are freed with `made`.
void Vst2Wrapper::placeBuffers(SliceBuffers& made)
{
    if (!made.silence.empty())
        buffers_.silence.swap(made.silence);
    if (!made.scratch.empty())
        buffers_.scratch.swap(made.scratch);
}

// The gate is closed while suspended: a block the host runs meanwhile answers silence and
// touches nothing that changes here.
void Vst2Wrapper::resume()
{
    if (active_)
        return;
    SliceBuffers made; // first: a failure leaves the effect suspended, as it was
    makeBuffers(blockSize_, made);
    placeBuffers(made);
    // Before the activation, which starts the effect with the values it holds then.
    takeInPendingValues();
    // At the set-up already prepared, the activation alone starts the effect afresh.
    if (!setUpGiven_)
    {
        ProcessSetup setup{kRealtime, kSample32, blockSize_, sampleRate_};
        setUpGiven_ = processor_->setupProcessing(setup) == kResultOk;
    }
    sliceFrames_ = blockSize_;
    // An activation that failed leaves the processor inactive, and the effect suspended here: the
    // host's next effMainsChanged tries again.
    if (component_->setActive(true) != kResultOk)
        return;
    processor_->setProcessing(true);
    active_ = true;
    gate_.reopen();
    // Hosts from before VST 2.4 send MIDI only to effects that ask for it.
    callHost(audioMasterWantMidi, 0, 1, 0.0f);
}

void Vst2Wrapper::takeInPendingValues()
{
    if (!pendingState_ || hostValues_->gather(pendingChanges_) == 0)
        return;
    // Taken in as a restore would take them, at once; the others go with the first slice.
    if (pendingState_->restoreChanges(&pendingChanges_) != kResultOk)
        return;
    hostValues_->takenIn([this](ParamID id) { return pendingState_->stateHolds(id) != 0; });
    hostValues_->endLoad(HostValues::Loaded::kNothing);
}

void Vst2Wrapper::suspend()
{
    if (!active_)
        return;
    if (testHooks_.beforeBlockWait)
        testHooks_.beforeBlockWait(testHooks_.context);
    gate_.close(); // the block in flight, if any, has left, and no other starts
    processor_->setProcessing(false);
    component_->setActive(false);
    active_ = false;
}

void Vst2Wrapper::processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate)
{
    if (frames <= 0)
        return;
    if (!gate_.enter())
    {
        answerSilence(outputs, frames, accumulate); // the host's events are not kept for later
        return;
    }
    const GatePass pass(gate_);
    const int32_t ins = std::min(inputChannels_, kMaxChannels);
    const int32_t outs = std::min(outputChannels_, kMaxChannels);
    auto hostOutput = [outputs](int32_t c)
    {
        return outputs ? outputs[c] : nullptr;
    };
    for (int32_t done = 0; done < frames;)
    {
        const int32_t n = std::min(sliceFrames_, frames - done);
        float* in[kMaxChannels] = {};
        float* out[kMaxChannels] = {};
        for (int32_t c = 0; c < ins; ++c)
            in[c] = inputs && inputs[c] ? inputs[c] + done : buffers_.silence.data();
        for (int32_t c = 0; c < outs; ++c)
        {
            float* sink = buffers_.scratch.data() + static_cast<size_t>(c) * sliceFrames_;
            out[c] = !accumulate && hostOutput(c) ? hostOutput(c) + done : sink;
        }
        processSlice(in, out, n, done, done + n >= frames);
        for (int32_t c = 0; c < outs && accumulate; ++c)
            if (float* target = hostOutput(c))
                for (int32_t i = 0; i < n; ++i)
                    target[done + i] += out[c][i];
        done += n;
    }
}

void Vst2Wrapper::answerSilence(float** outputs, int32_t frames, bool accumulate)
{
    midiCount_ = 0;
    if (accumulate || !outputs || frames <= 0)
        return;
    for (int32_t c = 0; c < std::min(outputChannels_, kMaxChannels); ++c)
        if (float* out = outputs[c])
            std::fill(out, out + frames, 0.0f);
}

bool Vst2Wrapper::processorTookChanges()
{
    return !pendingState_ || pendingState_->tookBlockChanges();
}

void Vst2Wrapper::processSlice(float* const* in, float* const* out, int32_t frames,
                               int32_t blockOffset, bool lastSlice)
{
    if (testHooks_.beforeSlice)
        testHooks_.beforeSlice(testHooks_.context);
    hostValues_->collect();
    midiChanges_.clear();
    outChanges_.clear();
    deliverMidi(blockOffset, frames, lastSlice);

    AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = inputChannels_;
    inBus.channelBuffers32 = const_cast<float**>(in);
    outBus.numChannels = outputChannels_;
    outBus.channelBuffers32 = const_cast<float**>(out);

    ProcessContext context{};
    context.sampleRate = sampleRate_;
    context.projectTimeSamples = samplePosition_;
    context.state = ProcessContext::kPlaying;

    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = inputChannels_ > 0 ? 1 : 0;
    data.numOutputs = 1;
    data.inputs = inputChannels_ > 0 ? &inBus : nullptr;
    data.outputs = &outBus;
    data.inputParameterChanges = hostValues_->changes(&midiChanges_);
    data.outputParameterChanges = &outChanges_;
    data.inputEvents = &eventsIn_;
    data.processContext = &context;
    processor_->process(data);
    // Values the processor did not take in stay pending: the next slice hands them over again.
    hostValues_->finish(processorTookChanges());
    samplePosition_ += frames;

    // Read-only parameters (meters) report through the output changes: keep their last point.
    for (int32 q = 0; q < outChanges_.getParameterCount(); ++q)
    {
        IParamValueQueue* queue = outChanges_.getParameterData(q);
        const int32 points = queue ? queue->getPointCount() : 0;
        if (points <= 0)
            continue;
        int32 offset = 0;
        ParamValue v = 0;
        queue->getPoint(points - 1, offset, v);
        const int32_t index = indexOf(queue->getParameterId());
        if (index >= 0)
        {
            hostValues_->report(static_cast<size_t>(index), static_cast<float>(v));
            unshown_[index].store(true, std::memory_order_release);
        }
    }
}

// Lock-free in every state: the value reaches the effect with the next block, or with the resume
// while suspended, and the controller at the next idle.
void Vst2Wrapper::setParameter(int32_t index, float value)
{
    const Param* param = paramAt(index);
    if (!param || !(value == value))
        return;
    hostValues_->set(static_cast<size_t>(index), std::clamp(value, 0.0f, 1.0f));
    unshown_[index].store(true, std::memory_order_release);
}

const Vst2Wrapper::Param* Vst2Wrapper::paramAt(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < params_.size() ? &params_[index] : nullptr;
}

int32_t Vst2Wrapper::indexOf(ParamID id) const
{
    for (size_t i = 0; i < params_.size(); ++i)
        if (params_[i].id == id)
            return static_cast<int32_t>(i);
    return -1;
}

float Vst2Wrapper::getParameter(int32_t index) const
{
    return paramAt(index) ? hostValues_->value(static_cast<size_t>(index)) : 0.0f;
}

uint64_t Vst2Wrapper::loadsHandedOver()
{
    return pendingState_->loadsHandedOver();
}

uint64_t Vst2Wrapper::loadsTakenIn()
{
    return pendingState_->loadsTakenIn();
}

uint64_t Vst2Wrapper::lastLoadOf(size_t slot)
{
    return pendingState_->lastLoadOf(hostValues_->idAt(slot));
}

float Vst2Wrapper::controllerValue(size_t slot)
{
    return static_cast<float>(controller_->getParamNormalized(hostValues_->idAt(slot)));
}

intptr_t Vst2Wrapper::getChunk(void** data)
{
    if (!data)
        return 0;
    *data = nullptr;
    IPtr<MemoryStream> stream = owned(new (std::nothrow) MemoryStream());
    const int32_t program = currentProgram();
    bool written = stream != nullptr;
    if (written && program != 0)
    {
        unsigned char header[kProgramHeaderBytes];
        std::memcpy(header, kProgramTag, sizeof(kProgramTag));
        for (int b = 0; b < 4; ++b)
            header[4 + b] = static_cast<unsigned char>(static_cast<uint32_t>(program) >> (8 * b));
        int32 count = 0;
        written = stream->write(header, kProgramHeaderBytes, &count) == kResultOk &&
                  count == kProgramHeaderBytes;
    }
    // Host values reach the processor with the next block, which may be long in coming (a host
    // that runs the effect only while its transport plays) or running now on the audio thread:
    // those pending are laid over the state.
    if (written && pendingState_)
    {
        hostValues_->gather(pendingChanges_);
        written = pendingState_->getStateWithChanges(stream, &pendingChanges_) == kResultOk;
    }
    else if (written)
        written = component_->getState(stream) == kResultOk;
    if (!written)
        return 0;
    // The thread's own buffer, written in place: another thread's chunk stays as it was.
    std::vector<unsigned char>& chunk = chunks_[std::this_thread::get_id()];
    const auto* bytes = reinterpret_cast<const unsigned char*>(stream->getData());
    chunk.assign(bytes, bytes + stream->getSize());
    *data = chunk.data();
    return static_cast<intptr_t>(chunk.size());
}

intptr_t Vst2Wrapper::setChunk(const void* data, intptr_t size)
{
    if (!data || size <= 0)
        return 0;
    hostValues_->beginLoad();
    const auto* bytes = static_cast<const unsigned char*>(data);
    int32_t program = 0;
    bool restored = false;
    if (size > kProgramHeaderBytes && std::memcmp(bytes, kProgramTag, sizeof(kProgramTag)) == 0)
    {
        restored = restoreState(bytes + kProgramHeaderBytes, size - kProgramHeaderBytes);
        uint32_t index = 0;
        for (int b = 0; b < 4; ++b)
            index |= static_cast<uint32_t>(bytes[4 + b]) << (8 * b);
        // A program this effect does not have (a chunk of another version) leaves the first.
        if (restored && programs_.present && index < static_cast<uint32_t>(programs_.count))
            program = static_cast<int32_t>(index);
    }
    // A state alone, also one that happens to begin with the tag.
    if (!restored && !restoreState(data, size))
    {
        hostValues_->endLoad(HostValues::Loaded::kNothing);
        return 0;
    }
    hostValues_->endLoad(HostValues::Loaded::kState);
    program_.store(program, std::memory_order_relaxed);
    return 1;
}

bool Vst2Wrapper::restoreState(const void* data, intptr_t size)
{
    IPtr<MemoryStream> stream = owned(new (std::nothrow) MemoryStream());
    if (!stream)
        return false;
    int32 written = 0;
    stream->write(const_cast<void*>(data), static_cast<int32>(size), &written);
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    if (written != size || component_->setState(stream) != kResultOk)
        return false;
    // As a VST3 host restores: the controller reads the same stream (one object or two).
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    controller_->setComponentState(stream);
    return true;
}

// The editor is offered when the controller makes a view that embeds in an X11 window; its
// size is read then, for hosts that ask before they open it.
bool Vst2Wrapper::probeEditor()
{
    IPtr<IPlugView> view = owned(controller_->createView(ViewType::kEditor));
    ViewRect size;
    if (!view || view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue ||
        view->getSize(&size) != kResultOk)
        return false;
    editorRect_ = {0, 0, static_cast<int16_t>(size.getHeight()),
                   static_cast<int16_t>(size.getWidth())};
    return true;
}

intptr_t Vst2Wrapper::editGetRect(void* ptr)
{
    if (!ptr || !(effect_.flags & kFlagHasEditor))
        return 0;
    ViewRect size;
    if (view_ && view_->getSize(&size) == kResultOk)
        editorRect_ = {0, 0, static_cast<int16_t>(size.getHeight()),
                       static_cast<int16_t>(size.getWidth())};
    *static_cast<ERect**>(ptr) = &editorRect_;
    return 1;
}

// `parent` is the host's X11 window id.
intptr_t Vst2Wrapper::editOpen(void* parent)
{
    if (!parent || !(effect_.flags & kFlagHasEditor))
        return 0;
    if (idling_) // from the host's callback inside the view's own handler
        return view_ && parent == editorParent_ && !closeAfterIdle_ ? 1 : 0;
    if (view_ && parent == editorParent_)
        return 1;
    editClose();
    if (!editorFrame_)
        editorFrame_ = owned(new (std::nothrow) EditorFrame());
    // The controller learns what the host set while the editor was closed before it opens.
    showChangedValues();
    IPtr<IPlugView> view = owned(controller_->createView(ViewType::kEditor));
    if (!editorFrame_ || !view)
        return 0;
    view->setFrame(editorFrame_);
    if (view->attached(parent, kPlatformTypeX11EmbedWindowID) != kResultOk)
    {
        view->setFrame(nullptr);
        return 0;
    }
    view_ = view;
    editorParent_ = parent;
    return 1;
}

void Vst2Wrapper::editClose()
{
    if (!view_)
        return;
    if (idling_)
    {
        // Asked from inside the view's own handler (the host's callback): the view goes once
        // the handler has returned.
        closeAfterIdle_ = true;
        return;
    }
    IPtr<IPlugView> view = view_;
    view_ = nullptr;
    editorParent_ = nullptr;
    view->removed();
    view->setFrame(nullptr);
}

void Vst2Wrapper::editIdle()
{
    if (!view_ || idling_)
        return;
    showChangedValues();
    idling_ = true;
    editorFrame_->idle();
    idling_ = false;
    if (closeAfterIdle_)
    {
        closeAfterIdle_ = false;
        editClose();
    }
}

void Vst2Wrapper::showChangedValues()
{
    for (size_t i = 0; i < params_.size(); ++i)
        if (unshown_[i].exchange(false, std::memory_order_acquire))
            controller_->setParamNormalized(params_[i].id, hostValues_->value(i));
}

void Vst2Wrapper::onBeginEdit(ParamID id)
{
    const int32_t index = indexOf(id);
    if (index >= 0)
        callHost(audioMasterBeginEdit, index, 0, 0.0f);
}

void Vst2Wrapper::onPerformEdit(ParamID id, ParamValue value)
{
    if (programs_.present && id == programs_.parameter && std::isfinite(value))
    {
        // The editor chose a program: the processor hears it as it would from a VST3 host.
        hostValues_->set(programSlot_, static_cast<float>(std::clamp(value, 0.0, 1.0)));
        program_.store(programOf(value), std::memory_order_relaxed);
        return;
    }
    const int32_t index = indexOf(id);
    if (index < 0 || !std::isfinite(value))
        return;
    const float v = std::clamp(static_cast<float>(value), 0.0f, 1.0f);
    hostValues_->set(static_cast<size_t>(index), v);
    callHost(audioMasterAutomate, index, 0, v);
}

void Vst2Wrapper::onEndEdit(ParamID id)
{
    const int32_t index = indexOf(id);
    if (index >= 0)
        callHost(audioMasterEndEdit, index, 0, 0.0f);
}

// A preset the controller loaded (the editor's menu): a load the effect has handed over already,
// counted here if the effect does not count it; the host reads the values again.
void Vst2Wrapper::onRestart(int32 flags)
{
    if (!(flags & kParamValuesChanged) || choosingProgram_)
        return;
    const StateLock lock(*this);
    hostValues_->beginLoad();
    hostValues_->endLoad(HostValues::Loaded::kPreset);
    callHost(audioMasterUpdateDisplay, 0, 0, 0.0f);
}

// The first program-change parameter becomes the VST 2.4 programs: the program list of its unit
// when the controller serves one, else its own steps.
void Vst2Wrapper::findPrograms(const ParameterInfo& info)
{
    programs_ = {true, info.id, kNoProgramListId, info.stepCount + 1};
    ProgramListID listId = kNoProgramListId;
    for (int32 u = 0; unitInfo_ && u < unitInfo_->getUnitCount(); ++u)
    {
        UnitInfo unit{};
        if (unitInfo_->getUnitInfo(u, unit) == kResultOk && unit.id == info.unitId)
            listId = unit.programListId;
    }
    for (int32 l = 0; listId != kNoProgramListId && l < unitInfo_->getProgramListCount(); ++l)
    {
        ProgramListInfo list{};
        if (unitInfo_->getProgramListInfo(l, list) == kResultOk && list.id == listId)
        {
            programs_.list = listId;
            programs_.count = list.programCount;
        }
    }
    if (programs_.count <= 0)
        programs_ = {};
}

bool Vst2Wrapper::setProgram(intptr_t program)
{
    if (!programs_.present)
        return program == 0;
    if (program < 0 || program >= programs_.count)
        return false;
    // Hosts choose the program they saved right after restoring a chunk: the restored values,
    // not the preset's, are that program's now.
    if (program == currentProgram())
        return true;
    // The controller learns the host's own values first: the program then overrides what it sets
    // and leaves the rest as the host left it.
    hostValues_->beginLoad();
    showChangedValues();
    const ParamValue value =
        controller_->plainParamToNormalized(programs_.parameter, static_cast<ParamValue>(program));
    tresult result = kResultFalse;
    {
        const FlagScope choosing(choosingProgram_);
        result = controller_->setParamNormalized(programs_.parameter, value);
    }
    if (result != kResultOk)
    {
        hostValues_->endLoad(HostValues::Loaded::kNothing);
        return false;
    }
    hostValues_->endLoad(HostValues::Loaded::kPreset);
    // The processor hears the program as it would from a VST3 host, after the preset's values.
    hostValues_->set(programSlot_, static_cast<float>(value));
    program_.store(static_cast<int32_t>(program), std::memory_order_relaxed);
    callHost(audioMasterUpdateDisplay, 0, 0, 0.0f);
    return true;
}

int32_t Vst2Wrapper::currentProgram() const
{
    return programs_.present ? program_.load(std::memory_order_relaxed) : 0;
}

int32_t Vst2Wrapper::programOf(ParamValue normalized) const
{
    const double plain = controller_->normalizedParamToPlain(programs_.parameter, normalized);
    const double program = std::isfinite(plain) ? std::round(plain) : 0.0;
    return static_cast<int32_t>(std::clamp(program, 0.0, programs_.count - 1.0));
}

bool Vst2Wrapper::programName(int32_t program, char* text) const
{
    if (!text)
        return false;
    if (!programs_.present)
    {
        if (program != 0)
            return false;
        std::strcpy(text, "Default");
        return true;
    }
    if (program < 0 || program >= programs_.count)
        return false;
    String128 name = {};
    const tresult found =
        programs_.list != kNoProgramListId
            ? unitInfo_->getProgramName(programs_.list, program, name)
            : controller_->getParamStringByValue(
                  programs_.parameter,
                  controller_->plainParamToNormalized(programs_.parameter, program), name);
    if (found != kResultOk)
        return false;
    copyAscii(text, name, kMaxProgNameLen);
    return true;
}

} // namespace Vst2
} // namespace Tarnwick
