#include "vst2_bridge/vst2_wrapper.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace Tarnwick
{
namespace Vst2
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr int32 kPointsPerParameter = 4;
constexpr size_t kMaxMidiEvents = 512; // per block; more are dropped
constexpr int32 kVersion = 20;         // 0.0.2.0

// Copies a UTF-16 text as ASCII, at most `maxChars` characters plus the terminating zero.
void copyAscii(char* dst, const TChar* src, int maxChars)
{
    int i = 0;
    for (; i < maxChars && src[i]; ++i)
        dst[i] = src[i] < 128 ? static_cast<char>(src[i]) : '?';
    dst[i] = 0;
}

void copyText(char* dst, const char* src, int maxChars)
{
    int i = 0;
    for (; i < maxChars && src[i]; ++i)
        dst[i] = src[i];
    dst[i] = 0;
}

} // namespace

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
    , midiIn_(kMaxMidiEvents)
    , eventsIn_(static_cast<int32>(kMaxMidiEvents))
    , inChanges_(0, kPointsPerParameter)
    , outChanges_(0, kPointsPerParameter)
{
}

Vst2Wrapper::~Vst2Wrapper()
{
    if (active_)
        suspend();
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
        copyText(vendor_, factoryInfo.vendor, kMaxVendorStrLen);
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info;
        if (factory->getClassInfo(i, &info) == kResultOk &&
            FUID::fromTUID(info.cid) == FUID::fromTUID(classId))
            copyText(effectName_, info.name, kMaxEffectNameLen);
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
    const int32 count = controller_->getParameterCount();
    params_.reserve(count > 0 ? count : 0);
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo info{};
        controller_->getParameterInfo(i, info);
        params_.push_back({info.id, (info.flags & ParameterInfo::kIsReadOnly) != 0});
    }
    values_.reset(new std::atomic<float>[params_.size()]);
    dirty_.reset(new std::atomic<bool>[params_.size()]);
    for (size_t i = 0; i < params_.size(); ++i)
        dirty_[i] = false;
    refreshFromController();
    inChanges_ = Hosting::ParameterChanges(static_cast<int32>(params_.size()), kPointsPerParameter);
    outChanges_ =
        Hosting::ParameterChanges(static_cast<int32>(params_.size()), kPointsPerParameter);

    effect_.magic = kEffectMagic;
    effect_.dispatcher = &Vst2Wrapper::dispatcherProc;
    effect_.process = &Vst2Wrapper::processProc;
    effect_.processReplacing = &Vst2Wrapper::processReplacingProc;
    effect_.setParameter = &Vst2Wrapper::setParameterProc;
    effect_.getParameter = &Vst2Wrapper::getParameterProc;
    effect_.numPrograms = 1;
    effect_.numParams = static_cast<int32_t>(params_.size());
    effect_.numInputs = inputChannels_;
    effect_.numOutputs = outputChannels_;
    effect_.flags = kFlagCanReplacing | kFlagProgramChunks;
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
    return self->dispatch(opcode, index, value, ptr, opt);
}

void Vst2Wrapper::processProc(AEffect* e, float** inputs, float** outputs, int32_t frames)
{
    Vst2Wrapper* self = from(e);
    if (!self || frames <= 0 || !outputs)
        return;
    // Accumulating form: render into scratch, then add.
    const int32_t channels = self->outputChannels_;
    const int32_t block = std::max<int32_t>(1, self->blockSize_);
    if (static_cast<int64_t>(self->scratch_.size()) < static_cast<int64_t>(channels) * block)
        return;
    float* scratch[2] = {self->scratch_.data(), self->scratch_.data() + block};
    for (int32_t done = 0; done < frames;)
    {
        const int32_t n = std::min(block, frames - done);
        float* in[2] = {};
        for (int32_t c = 0; c < self->inputChannels_ && inputs; ++c)
            in[c] = inputs[c] + done;
        self->processSlice(in, scratch, 0, n, done, done + n >= frames);
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < n; ++i)
                outputs[c][done + i] += scratch[c][i];
        done += n;
    }
}

void Vst2Wrapper::processReplacingProc(AEffect* e, float** inputs, float** outputs, int32_t frames)
{
    if (Vst2Wrapper* self = from(e))
        self->processReplacing(inputs, outputs, frames);
}

void Vst2Wrapper::setParameterProc(AEffect* e, int32_t index, float value)
{
    if (Vst2Wrapper* self = from(e))
        self->setParameter(index, value);
}

float Vst2Wrapper::getParameterProc(AEffect* e, int32_t index)
{
    Vst2Wrapper* self = from(e);
    return self ? self->getParameter(index) : 0.0f;
}

intptr_t Vst2Wrapper::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode)
    {
        case effOpen:
            return 0;
        case effSetSampleRate:
            if (opt > 0.0f)
                sampleRate_ = opt;
            return 0;
        case effSetBlockSize:
            if (value > 0 && value <= (1 << 20))
                blockSize_ = static_cast<int32_t>(value);
            return 0;
        case effMainsChanged:
            value ? resume() : suspend();
            return 0;
        case effGetProgram:
            return 0;
        case effGetProgramName:
        case effGetProgramNameIndexed:
            if (ptr)
                copyText(static_cast<char*>(ptr), "Default", kMaxProgNameLen);
            return ptr ? 1 : 0;
        case effGetParamLabel:
        case effGetParamDisplay:
        case effGetParamName:
            return parameterText(opcode, index, static_cast<char*>(ptr)) ? 1 : 0;
        case effCanBeAutomated:
            return index >= 0 && index < effect_.numParams && !params_[index].readOnly ? 1 : 0;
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
            copyText(static_cast<char*>(ptr), text,
                     opcode == effGetEffectName ? kMaxEffectNameLen : kMaxVendorStrLen);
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
    for (int32_t i = 0; i < events->numEvents && midiCount_ < midiIn_.size(); ++i)
    {
        const VstEvent* event = events->events[i];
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
        inChanges_.add(id, sampleOffset, value);
}

bool Vst2Wrapper::parameterText(int32_t opcode, int32_t index, char* text)
{
    if (!text || index < 0 || index >= effect_.numParams)
        return false;
    const ParamID id = params_[index].id;
    if (opcode == effGetParamDisplay)
    {
        String128 display = {};
        if (controller_->getParamStringByValue(id, getParameter(index), display) != kResultOk)
            return false;
        copyAscii(text, display, kMaxParamStrLen);
        return true;
    }
    ParameterInfo info{};
    if (controller_->getParameterInfo(index, info) != kResultOk)
        return false;
    copyAscii(text, opcode == effGetParamName ? info.title : info.units, kMaxParamStrLen);
    return true;
}

void Vst2Wrapper::resume()
{
    if (active_)
        return;
    ProcessSetup setup{kRealtime, kSample32, blockSize_, sampleRate_};
    processor_->setupProcessing(setup);
    scratch_.assign(static_cast<size_t>(std::max(outputChannels_, 1)) * blockSize_, 0.0f);
    component_->setActive(true);
    processor_->setProcessing(true);
    active_ = true;
    // Hosts from before VST 2.4 send MIDI only to effects that ask for it.
    host_(&effect_, audioMasterWantMidi, 0, 1, nullptr, 0.0f);
}

void Vst2Wrapper::suspend()
{
    if (!active_)
        return;
    processor_->setProcessing(false);
    component_->setActive(false);
    active_ = false;
}

void Vst2Wrapper::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    if (frames <= 0 || !outputs)
        return;
    for (int32_t done = 0; done < frames;)
    {
        const int32_t n = std::min(std::max<int32_t>(1, blockSize_), frames - done);
        processSlice(inputs, outputs, done, n, done, done + n >= frames);
        done += n;
    }
}

void Vst2Wrapper::processSlice(float** inputs, float** outputs, int32_t offset, int32_t frames,
                               int32_t blockOffset, bool lastSlice)
{
    if (lastSlice && !active_)
        midiCount_ = 0; // suspended: the host's events are not kept for later
    float* in[2] = {};
    float* out[2] = {};
    for (int32_t c = 0; c < inputChannels_ && c < 2; ++c)
        in[c] = inputs && inputs[c] ? inputs[c] + offset : nullptr;
    for (int32_t c = 0; c < outputChannels_ && c < 2; ++c)
        out[c] = outputs[c] ? outputs[c] + offset : nullptr;
    for (int32_t c = 0; c < inputChannels_; ++c)
        if (!in[c])
            return;
    for (int32_t c = 0; c < outputChannels_; ++c)
        if (!out[c])
            return;

    if (!active_)
    {
        for (int32_t c = 0; c < outputChannels_; ++c)
            std::fill(out[c], out[c] + frames, 0.0f);
        return;
    }

    inChanges_.clear();
    outChanges_.clear();
    for (size_t i = 0; i < params_.size(); ++i)
    {
        if (dirty_[i].exchange(false, std::memory_order_acquire))
            inChanges_.add(params_[i].id, 0, values_[i].load(std::memory_order_relaxed));
    }
    deliverMidi(blockOffset, frames, lastSlice);

    AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = inputChannels_;
    inBus.channelBuffers32 = in;
    outBus.numChannels = outputChannels_;
    outBus.channelBuffers32 = out;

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
    data.inputParameterChanges = &inChanges_;
    data.outputParameterChanges = &outChanges_;
    data.inputEvents = &eventsIn_;
    data.processContext = &context;
    processor_->process(data);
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
        for (size_t i = 0; i < params_.size(); ++i)
            if (params_[i].id == queue->getParameterId())
                values_[i].store(static_cast<float>(v), std::memory_order_relaxed);
    }
}

void Vst2Wrapper::setParameter(int32_t index, float value)
{
    if (index < 0 || index >= effect_.numParams || !(value == value))
        return;
    value = std::clamp(value, 0.0f, 1.0f);
    values_[index].store(value, std::memory_order_relaxed);
    dirty_[index].store(true, std::memory_order_release);
    if (!active_)
        controller_->setParamNormalized(params_[index].id, value);
}

float Vst2Wrapper::getParameter(int32_t index) const
{
    if (index < 0 || index >= effect_.numParams)
        return 0.0f;
    return values_[index].load(std::memory_order_relaxed);
}

// Host changes reach the effect only through the processor, with the next block. When the
// effect is suspended and its state is asked for, a flush call (no audio) delivers them first,
// so a chunk never misses a value the host has set.
void Vst2Wrapper::deliverPendingChanges()
{
    if (active_)
        return;
    bool pending = false;
    for (size_t i = 0; i < params_.size() && !pending; ++i)
        pending = dirty_[i].load(std::memory_order_acquire);
    if (!pending)
        return;
    resume();
    inChanges_.clear();
    for (size_t i = 0; i < params_.size(); ++i)
    {
        if (dirty_[i].exchange(false, std::memory_order_acquire))
            inChanges_.add(params_[i].id, 0, values_[i].load(std::memory_order_relaxed));
    }
    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = 0;
    data.inputParameterChanges = &inChanges_;
    processor_->process(data);
    suspend();
}

void Vst2Wrapper::refreshFromController()
{
    for (size_t i = 0; i < params_.size(); ++i)
        values_[i].store(static_cast<float>(controller_->getParamNormalized(params_[i].id)),
                         std::memory_order_relaxed);
}

intptr_t Vst2Wrapper::getChunk(void** data)
{
    if (!data)
        return 0;
    deliverPendingChanges();
    chunk_ = owned(new (std::nothrow) MemoryStream());
    if (!chunk_ || component_->getState(chunk_) != kResultOk)
    {
        *data = nullptr;
        return 0;
    }
    *data = chunk_->getData();
    return static_cast<intptr_t>(chunk_->getSize());
}

intptr_t Vst2Wrapper::setChunk(const void* data, intptr_t size)
{
    if (!data || size <= 0)
        return 0;
    IPtr<MemoryStream> stream = owned(new (std::nothrow) MemoryStream());
    if (!stream)
        return 0;
    int32 written = 0;
    stream->write(const_cast<void*>(data), static_cast<int32>(size), &written);
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    if (written != size || component_->setState(stream) != kResultOk)
        return 0;
    // As a VST3 host restores: the controller reads the same stream (one object or two).
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    controller_->setComponentState(stream);
    // The restored state supersedes edits not yet processed.
    for (size_t i = 0; i < params_.size(); ++i)
        dirty_[i].store(false, std::memory_order_relaxed);
    refreshFromController();
    return 1;
}

} // namespace Vst2
} // namespace Tarnwick
