/*
 * Supplies the component and processor side of an effect whose controller is EditControllerEx1:
 * four bus lists (audio and event, input and output), bus queries and activation, speaker
 * arrangements and the process setup. Every bus query goes through getBusList, which picks the
 * list by media type and direction, and busAt, which adds the index check. Processing is 32-bit
 * only, with no latency and no tail; setState, getState, routing and I/O modes return
 * kNotImplemented. terminate empties the buses and parameters before the controller's own
 * terminate.
 */
#include "vst3_plugin_base/single_component_effect.h"

namespace Steinberg
{
namespace Vst
{

// Each BusList carries the media type and direction it is constructed with.
SingleComponentEffect::SingleComponentEffect()
    : processSetup{kRealtime, kSample32, 1024, 44100.0}
    , audioInputs(kAudio, kInput)
    , audioOutputs(kAudio, kOutput)
    , eventInputs(kEvent, kInput)
    , eventOutputs(kEvent, kOutput)
{
}

SingleComponentEffect::~SingleComponentEffect() = default;

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arrangement,
                                               BusType type, int32 flags)
{
    // The new bus starts with one reference, which owned() hands to the list without adding
    // another; the returned raw pointer stays usable while the bus remains in the list.
    auto* bus = new AudioBus(name, type, flags, arrangement);
    audioInputs.emplace_back(owned(bus));
    return bus;
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arrangement,
                                                BusType type, int32 flags)
{
    auto* bus = new AudioBus(name, type, flags, arrangement);
    audioOutputs.emplace_back(owned(bus));
    return bus;
}

EventBus* SingleComponentEffect::addEventInput(const TChar* name, int32 channels, BusType type,
                                               int32 flags)
{
    // Event buses take a channel count instead of a speaker arrangement, 16 by default.
    auto* bus = new EventBus(name, type, flags, channels);
    eventInputs.emplace_back(owned(bus));
    return bus;
}

EventBus* SingleComponentEffect::addEventOutput(const TChar* name, int32 channels, BusType type,
                                                int32 flags)
{
    auto* bus = new EventBus(name, type, flags, channels);
    eventOutputs.emplace_back(owned(bus));
    return bus;
}

tresult SingleComponentEffect::removeAudioBusses()
{
    // Clearing releases the lists' references, so pointers returned by the add methods must not be
    // used afterwards unless the bus is referenced elsewhere.
    audioInputs.clear();
    audioOutputs.clear();
    return kResultOk;
}

tresult SingleComponentEffect::removeEventBusses()
{
    eventInputs.clear();
    eventOutputs.clear();
    return kResultOk;
}

tresult SingleComponentEffect::removeAllBusses()
{
    // Both removals always return kResultOk, so their results are not checked.
    removeAudioBusses();
    removeEventBusses();
    return kResultOk;
}

BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir)
{
    // A direction other than input or output, or a media type other than audio or event, gives
    // null, which callers treat as an empty list or a bad argument.
    if (type == kAudio)
        return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
    if (type == kEvent)
        return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
    return nullptr;
}

Bus* SingleComponentEffect::busAt(MediaType type, BusDirection dir, int32 index)
{
    BusList* list = getBusList(type, dir);
    // A negative index is rejected before the cast to size_t, so the cast cannot turn it into a
    // huge value.
    if (!list || index < 0 || static_cast<size_t>(index) >= list->size())
        return nullptr;
    return list->at(static_cast<size_t>(index));
}

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context)
{
    return EditControllerEx1::initialize(context);
}

tresult PLUGIN_API SingleComponentEffect::terminate()
{
    // Buses and parameters are dropped so that a later initialize starts from empty lists.
    removeAllBusses();
    parameters.removeAll();
    return EditControllerEx1::terminate();
}

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID /*classId*/)
{
    return kNotImplemented; // the controller is this object
}

tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode /*mode*/)
{
    return kNotImplemented;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
    const BusList* list = getBusList(type, dir);
    return list ? static_cast<int32>(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index,
                                                     BusInfo& info)
{
    Bus* bus = busAt(type, dir, index);
    if (!bus)
        return kInvalidArgument;
    // Type and direction come from the request; the bus fills in the rest, and kResultFalse
    // reports that it could not.
    info.mediaType = type;
    info.direction = dir;
    return bus->getInfo(info) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo& /*inInfo*/,
                                                         RoutingInfo& /*outInfo*/)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index,
                                                      TBool state)
{
    Bus* bus = busAt(type, dir, index);
    if (!bus)
        return kInvalidArgument;
    // The state is passed to the bus as given; any valid index is accepted.
    bus->setActive(state);
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setActive(TBool /*state*/)
{
    // Activation needs no work here, so setActive reports success for either state.
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setState(IBStream* /*state*/)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::getState(IBStream* /*state*/)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs,
                                                             int32 numIns,
                                                             SpeakerArrangement* outputs,
                                                             int32 numOuts)
{
    // Counts are checked before pointers, so a zero count with a null array is allowed.
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
        return kInvalidArgument;
    // More arrangements than buses are refused as a whole; fewer set only the first buses. With
    // two input buses and numIns 1, only bus 0 changes.
    if (static_cast<size_t>(numIns) > audioInputs.size() ||
        static_cast<size_t>(numOuts) > audioOutputs.size())
        return kResultFalse;
    // Entries that are not audio buses are skipped without an error.
    for (int32 i = 0; i < numIns; ++i)
        if (auto* bus = FCast<AudioBus>(audioInputs.at(static_cast<size_t>(i)).get()))
            bus->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        if (auto* bus = FCast<AudioBus>(audioOutputs.at(static_cast<size_t>(i)).get()))
            bus->setArrangement(outputs[i]);
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index,
                                                            SpeakerArrangement& arrangement)
{
    // Only audio buses have an arrangement; a bad index or a direction other than input or output
    // gives kInvalidArgument.
    auto* bus = FCast<AudioBus>(busAt(kAudio, dir, index));
    if (!bus)
        return kInvalidArgument;
    arrangement = bus->getArrangement();
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    // Only 32-bit float processing is offered, so a kSample64 request gets kResultFalse.
    return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples()
{
    return 0;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
    // A setup with an unsupported sample size is refused, and the stored setup is kept.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultOk)
        return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool /*state*/)
{
    return kResultOk;
}

uint32 PLUGIN_API SingleComponentEffect::getTailSamples()
{
    // kNoTail tells the host that no output follows once the input stops.
    return kNoTail;
}

} // namespace Vst
} // namespace Steinberg
