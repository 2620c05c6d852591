// The audio thread's road through one block: hand-off and parameter intake first, then host
// information, silence and bypass, the frames (or the whole block) with their MIDI events and
// side chain, and the meters back to the host. Nothing here allocates, locks or throws.
#include "wrapper/processor.h"

#include <algorithm>

#include "framework/plugin.h"
#include "wrapper/denormal_guard.h"
#include "wrapper/fast_math.h"
#include "wrapper/parameter_ids.h"
#include "wrapper/vst_midi_event_list.h"
#include "wrapper/vst_param_update_queue.h"

#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

namespace
{

constexpr int32 kMaxFrameChannels = 2;

// A 0..1 host value as 0..127: the single-precision product truncated.
uint8_t times127(ParamValue value)
{
    return static_cast<uint8_t>(static_cast<float>(value) * 127.0f);
}

uint64 channelMask(int32 channels)
{
    if (channels <= 0)
        return 0;
    return channels >= 64 ? ~uint64(0) : (uint64(1) << channels) - 1;
}

// Every channel of the bus is flagged silent.
bool isSilent(const AudioBusBuffers& bus)
{
    const uint64 mask = channelMask(bus.numChannels);
    return mask != 0 && (bus.silenceFlags & mask) == mask;
}

float* channel(const AudioBusBuffers& bus, int32 index)
{
    return index < bus.numChannels && bus.channelBuffers32 ? bus.channelBuffers32[index] : nullptr;
}

size_t bytesOf(int32 frames)
{
    return static_cast<size_t>(frames) * sizeof(float);
}

// A sample an output may carry: non-finite and subnormal ones pass as silence.
float passable(float x)
{
    const float size = std::fabs(x); // NaN compares false below
    return size >= std::numeric_limits<float>::min() && size <= std::numeric_limits<float>::max()
               ? x
               : 0.0f;
}

// The block's events in list order, handed to the effect at their frames.
class FrameEvents
{
public:
    explicit FrameEvents(IEventList* list) : list(list)
    {
        if (list && list->getEventCount() >= 1)
            pending = list->getEvent(0, event) == kResultOk;
    }

    // An event dated before this frame (out of order) is late, not lost.
    void dispatchDue(CPlugIn& effect, int32 frame)
    {
        while (pending && event.sampleOffset <= frame)
        {
            CVSTMidiEventList::dispatch(effect, event);
            pending = list->getEvent(next, event) == kResultOk;
            ++next;
        }
    }

    // The frame of the next event, or end when none is left.
    int32 nextDue(int32 end) const { return pending ? std::min(event.sampleOffset, end) : end; }

private:
    IEventList* list;
    Event event{};
    int32 next = 1;
    bool pending = false;
};

} // namespace

tresult PLUGIN_API Processor::process(ProcessData& data)
try
{
    blockTookChanges = product && effectPrepared.load(std::memory_order_acquire);
    if (!product)
        return kResultFalse;
    // A preparation ran short or threw: the effect is the UI thread's until one completes.
    if (!blockTookChanges)
        return passUnprepared(data);
    CDenormalGuard denormals;
    const bool movingBefore = product->controlsMoving();
    // Changes from the UI thread first, so that the block's own automation wins; the intake
    // runs even in a call without buffers (a flush), so no change is lost.
    drainChanges();
    applyParameterChanges(data);
    const tresult result = processBlock(data);
    unbindUpdateQueues();
    // At rest nothing getState reads has changed: the snapshot stands.
    if (movingBefore || product->controlsMoving() || snapshotStale())
        publishSnapshot();
    return result;
}
catch (...)
{
    return caughtException();
}

tresult Processor::processBlock(ProcessData& data)
{
    BlockBuses buses;
    if (!findBlockBuses(data, buses))
        return kResultOk;
    if (data.symbolicSampleSize != kSample32)
        return kResultFalse;
    BlockTime time;
    sendHostTime(data, time);
    if (data.numSamples <= 0)
    {
        // Nothing to render, but the call still reports the meters like any other.
        if (!(bypass && !product->noAudioInput))
            writeMeterOutputs(data, product->bufferProcessing);
        return kResultOk;
    }
    if (!findOutputChannels(buses) || skipSilentBlock(buses, data.numSamples))
        return kResultOk;
    buses.out->silenceFlags = 0;
    if (!product->noAudioInput && bypass)
    {
        passInput(buses, data.numSamples, false);
        return kResultOk;
    }
    if (midiEventList)
        midiEventList->bind(data.inputEvents);
    buses.side = sideChainBus(data);
    if (product->bufferProcessing)
        processWholeBlock(buses, data.numSamples);
    else
        processFrames(buses, data, time);
    writeMeterOutputs(data, product->bufferProcessing);
    return kResultOk;
}

// The block's main buses; false when the block lacks the buffers it needs.
bool Processor::findBlockBuses(ProcessData& data, BlockBuses& buses) const
{
    const bool hasAudioInput = !product->noAudioInput;
    const bool hasInputBus = data.numInputs > 0 && data.inputs;
    if ((hasAudioInput && !hasInputBus) || data.numOutputs < 1 || !data.outputs)
        return false;
    buses.in = hasAudioInput ? &data.inputs[0] : nullptr;
    buses.out = &data.outputs[0];
    return true;
}

// The channels written: those of the output arrangement whose buffers exist.
bool Processor::findOutputChannels(BlockBuses& buses)
{
    SpeakerArrangement arrangement = SpeakerArr::kStereo;
    getBusArrangement(kOutput, 0, arrangement);
    int32 c = std::min(
        {SpeakerArr::getChannelCount(arrangement), buses.out->numChannels, kMaxFrameChannels});
    for (int32 ch = 0; ch < c; ++ch)
        if (!channel(*buses.out, ch))
        {
            c = ch;
            break;
        }
    buses.channels = c;
    return c > 0;
}

// Tells the effect where the host's transport is at the block's first frame.
void Processor::sendHostTime(const ProcessData& data, BlockTime& time)
{
    time.period = product->sampleRate > 0 ? 1.0 / product->sampleRate : 0.0;
    const ProcessContext* context = data.processContext;
    if (!context)
        return;
    time.hostInfo.samplePosition = static_cast<uint32>(context->projectTimeSamples);
    time.hostInfo.timeSeconds = static_cast<double>(time.hostInfo.samplePosition) * time.period;
    time.hostInfo.tempo = context->tempo;
    time.hostInfo.timeSigNumerator = static_cast<float>(context->timeSigNumerator);
    time.hostInfo.timeSigDenominator = context->timeSigDenominator;
    time.message.hostInfo = &time.hostInfo;
    time.message.entryCount = -1;
    product->handleMessage(kMessageHostInfo, &time.message);
}

// A block is silent only when every input channel is; it is skipped (outputs zeroed and flagged)
// once the effect's tail has run out since the last sound.
bool Processor::skipSilentBlock(const BlockBuses& buses, int32 frames)
{
    if (!buses.in || !isSilent(*buses.in))
    {
        silentSamples = 0;
        return false;
    }
    const bool tailDone = tailSamples != kInfiniteTail && silentSamples >= tailSamples;
    silentSamples += static_cast<uint64>(frames);
    if (!tailDone)
        return false;
    AudioBusBuffers& out = *buses.out;
    for (int32 ch = 0; ch < out.numChannels; ++ch)
        if (float* dst = channel(out, ch))
            std::memset(dst, 0, bytesOf(frames));
    out.silenceFlags = channelMask(out.numChannels);
    return true;
}

tresult Processor::passUnprepared(ProcessData& data)
{
    // The answers of processBlock; nothing of the effect runs (no host time, meters or skipping).
    BlockBuses buses;
    if (!findBlockBuses(data, buses))
        return kResultOk;
    if (data.symbolicSampleSize != kSample32)
        return kResultFalse;
    if (data.numSamples <= 0 || !findOutputChannels(buses))
        return kResultOk;
    buses.out->silenceFlags = 0;
    passInput(buses, data.numSamples, true);
    return kResultOk;
}

void Processor::passInput(const BlockBuses& buses, int32 frames, bool onlyPassable)
{
    for (int32 ch = 0; ch < buses.channels; ++ch)
    {
        float* dst = channel(*buses.out, ch);
        const float* src = buses.in ? channel(*buses.in, ch) : nullptr;
        if (!src)
            std::memset(dst, 0, bytesOf(frames));
        else if (onlyPassable)
            std::transform(src, src + frames, dst, passable);
        else if (src != dst)
            std::memmove(dst, src, bytesOf(frames));
    }
}

// The side-chain bus when it is on, active and carries the buffers it declares.
const AudioBusBuffers* Processor::sideChainBus(const ProcessData& data)
{
    if (!sideChainEnabled || audioInputs.size() < 2 || !audioInputs.at(1)->isActive() ||
        data.numInputs < 2 || !channel(data.inputs[1], 0) ||
        (data.inputs[1].numChannels >= 2 && !channel(data.inputs[1], 1)))
        return nullptr;
    return &data.inputs[1];
}

// Whole-buffer mode: the effect takes the block at once, the side chain as whole buffers.
void Processor::processWholeBlock(const BlockBuses& buses, int32 frames)
{
    if (buses.side)
    {
        AuxInputInfo aux{};
        aux.kind = 1;
        aux.valid = true;
        aux.channelBuffers = buses.side->channelBuffers32;
        aux.channelCount = buses.side->numChannels;
        product->setAuxInputInfo(&aux);
    }
    float* inputs[kMaxFrameChannels] = {};
    for (int32 ch = 0; ch < buses.channels; ++ch)
    {
        inputs[ch] = buses.in ? channel(*buses.in, ch) : nullptr;
        if (!inputs[ch])
        {
            // A missing input channel is silence, processed in place.
            inputs[ch] = channel(*buses.out, ch);
            std::memset(inputs[ch], 0, bytesOf(frames));
        }
    }
    product->processChannelBuffers(inputs, buses.out->channelBuffers32,
                                   static_cast<uint32>(buses.channels),
                                   static_cast<uint32>(frames));
}

// Frame mode: per frame the side-chain samples, the events due, one processFrame and the host
// time of the next frame. Frames that no event falls between go to the effect as one run when it
// takes them so.
void Processor::processFrames(const BlockBuses& buses, ProcessData& data, BlockTime& time)
{
    const int32 c = buses.channels;
    float inFrame[kMaxFrameChannels] = {};
    float outFrame[kMaxFrameChannels] = {};
    float sideFrame[kMaxFrameChannels] = {};
    const float* inputs[kMaxFrameChannels] = {};
    float* outputs[kMaxFrameChannels] = {};
    for (int32 ch = 0; ch < c; ++ch)
    {
        inputs[ch] = buses.in ? channel(*buses.in, ch) : nullptr;
        outputs[ch] = channel(*buses.out, ch);
    }
    AuxInputInfo aux{};
    aux.kind = 1;
    FrameEvents events(data.inputEvents);

    for (int32 i = 0; i < data.numSamples;)
    {
        if (const AudioBusBuffers* side = buses.side)
        {
            sideFrame[0] = side->channelBuffers32[0][i];
            if (side->numChannels == 2)
                sideFrame[1] = side->channelBuffers32[1][i];
            aux.valid = true;
            aux.channelCount = side->numChannels;
            aux.frameValues = sideFrame;
            product->setAuxInputInfo(&aux);
        }
        events.dispatchDue(*product, i);
        const int32 ran = runFrames(buses, i, events.nextDue(data.numSamples) - i);
        if (ran == 0)
        {
            for (int32 ch = 0; ch < c; ++ch)
                if (inputs[ch])
                    inFrame[ch] = inputs[ch][i];
            product->processFrame(inFrame, outFrame, static_cast<uint32>(c),
                                  static_cast<uint32>(c));
            for (int32 ch = 0; ch < c; ++ch)
                outputs[ch][i] = outFrame[ch];
        }
        const int32 step = std::max(ran, int32{1});
        i += step;
        time.hostInfo.samplePosition += static_cast<uint32>(step);
        time.hostInfo.timeSeconds = static_cast<double>(time.hostInfo.samplePosition) * time.period;
        product->handleMessage(kMessageHostInfo, &time.message);
    }
}

// Frames [first, first + count) as one run of the effect's; the number it ran, 0 if none.
int32 Processor::runFrames(const BlockBuses& buses, int32 first, int32 count)
{
    if (count < 2)
        return 0;
    const int32 c = buses.channels;
    const float* inputs[kMaxFrameChannels] = {};
    float* outputs[kMaxFrameChannels] = {};
    const float* side[kMaxFrameChannels] = {};
    for (int32 ch = 0; ch < c; ++ch)
    {
        const float* in = buses.in ? channel(*buses.in, ch) : nullptr;
        inputs[ch] = in ? in + first : nullptr;
        outputs[ch] = channel(*buses.out, ch) + first;
    }
    FrameRun run;
    run.inputs = inputs;
    run.outputs = outputs;
    run.channelCount = static_cast<uint32>(c);
    run.frameCount = static_cast<uint32>(count);
    if (const AudioBusBuffers* bus = buses.side)
    {
        for (int32 ch = 0; ch < std::min(bus->numChannels, int32{2}); ++ch)
            side[ch] = bus->channelBuffers32[ch] + first;
        run.side = side;
        run.sideChannelCount = bus->numChannels;
    }
    return static_cast<int32>(std::min(product->processFrameRun(run), run.frameCount));
}

CControlRecord* Processor::controlRecord(ParamID id) const
{
    if (!product || !product->controlTable || product->controlCount <= 0 ||
        id >= static_cast<ParamID>(product->controlCount))
        return nullptr;
    return product->controlTable[id];
}

bool Processor::lastHostValue(IParamValueQueue* queue, ParamValue& value)
{
    const int32 points = queue ? queue->getPointCount() : 0;
    int32 offset = 0;
    if (points < 1 || queue->getPoint(points - 1, offset, value) != kResultOk || std::isnan(value))
        return false;
    value = std::min(std::max(value, 0.0), 1.0);
    return true;
}

float Processor::intakeNormalized(const CControlRecord& record, ParamValue value)
{
    float normalized = static_cast<float>(value);
    const float low = record.minValue;
    const float high = record.maxValue;
    if (record.logControl)
        normalized = std::log10(9.0f * normalized + 1.0f);
    else if (record.voltOctaveControl && record.dataType != kDataTypeUInt && low > 0.0f &&
             high > 0.0f && high != low)
    {
        // Without a positive range the taper has no meaning: the value stays linear.
        const float ratio = high / low;
        const float p = fastpow2(fastlog2(ratio) * normalized);
        normalized = (low * p - low) / (high - low);
    }
    return normalized;
}

void Processor::applyParameterChanges(ProcessData& data)
{
    IParameterChanges* changesIn = data.inputParameterChanges;
    if (!changesIn)
        return;
    const int32 queueCount = changesIn->getParameterCount();
    for (int32 k = 0; k < queueCount; ++k)
    {
        IParamValueQueue* queue = changesIn->getParameterData(k);
        // Only the block's last point counts: it is applied before the block's audio.
        ParamValue value = 0.0;
        if (!lastHostValue(queue, value))
            continue;
        const ParamID id = queue->getParameterId();
        CControlRecord* record = controlRecord(id);
        if (!record)
        {
            applyFixedParameterChange(id, value);
            continue;
        }
        const float normalized = intakeNormalized(*record, value);
        if (sampleAccurateAutomation && id < updateQueues.size() && updateQueues[id])
        {
            updateQueues[id]->bind(queue, data.numSamples);
            product->bindValueSource(record, updateQueues[id].get());
        }
        else
            product->bindValueSource(record, nullptr);
        product->setControlNormalized(id, normalized, false);
    }
}

void Processor::applyFixedParameterChange(ParamID id, ParamValue value)
{
    switch (id)
    {
        case kParamAssignButton1:
        case kParamAssignButton2:
        case kParamAssignButton3:
            product->onControlChanged(static_cast<int32_t>(50 + (id - kParamAssignButton1)));
            break;
        case kParamJoystickX:
            product->setJoystickX(static_cast<float>(2.0 * value - 1.0), true);
            break;
        case kParamJoystickY:
            product->setJoystickY(static_cast<float>(2.0 * value - 1.0), true);
            break;
        case kParamBypass:
            bypass = value != 0.0;
            break;
        case kParamMidiPitchBend:
        {
            const double bend = 2.0 * value - 1.0;
            const int32 amount = bend == -1.0 ? -8192 : static_cast<int32>(bend * 8191.0);
            product->onMidiPitchBend(0, amount, static_cast<float>(bend));
            break;
        }
        case kParamMidiModWheel:
            product->onMidiModWheel(0, times127(value));
            break;
        case kParamMidiVolume:
            product->onMidiMessage(0, 7, times127(value), 0);
            break;
        case kParamMidiPan:
            product->onMidiMessage(0, 10, times127(value), 0);
            break;
        case kParamMidiExpression:
            product->onMidiMessage(0, 11, times127(value), 0);
            break;
        case kParamMidiSustainPedal:
            product->onMidiMessage(0, 64, value > 0.5 ? 127 : 0, 0);
            break;
        case kParamMidiChannelPressure:
            product->onMidiMessage(0, 0xD0, times127(value), 0);
            break;
        case kParamMidiAllNotesOff:
            product->onMidiNoteOff(0, 0, 0, true);
            break;
        default:
            break;
    }
}

void Processor::writeMeterOutputs(ProcessData& data, bool bufferMode)
{
    IParameterChanges* changesOut = data.outputParameterChanges;
    if (!changesOut)
        return;
    for (const int32 index : meterIndexes)
    {
        const CControlRecord* record = controlRecord(static_cast<ParamID>(index));
        if (!record)
            continue;
        int32 queueIndex = 0;
        IParamValueQueue* queue =
            changesOut->addParameterData(static_cast<ParamID>(index), queueIndex);
        if (!queue || !record->meterVariable)
            continue;
        double reading = bufferMode ? 0.0 : *record->meterVariable;
        reading = std::isnan(reading) ? 0.0 : std::min(std::max(reading, 0.0), 1.0);
        int32 pointIndex = 0;
        queue->addPoint(0, reading, pointIndex);
    }
}

void Processor::unbindUpdateQueues()
{
    for (const auto& queue : updateQueues)
        if (queue && queue->isBound())
            queue->unbind();
    // Only the queues bound in a block are polled during it.
    product->unbindValueSources();
    if (midiEventList)
        midiEventList->bind(nullptr);
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
