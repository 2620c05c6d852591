/*
 * Hosts one effect inside a VST 3 single-component plug-in. initialize creates the effect, reads
 * its settings, links it to the wrapper's MIDI list, update queues and hand-off buffers, and
 * publishes its controls, fixed switches and presets as host parameters. setupProcessing and
 * setActive prepare the effect for the sample rate only while the component is inactive, and the
 * atomic flags active and effectPrepared tell the audio thread when it may run the effect.
 * terminate cuts the effect's links to the wrapper, and a second initialize after it replaces the
 * effect with a new one. Exceptions from host calls are counted and turned into a result code.
 */
#include "wrapper/processor.h"

#include "framework/plugin.h"
#include "vst3_plugin_base/caught_exception.h"
#include "wrapper/create_product_effect.h"
#include "wrapper/enum_string.h"
#include "wrapper/log_parameter.h"
#include "wrapper/parameter_ids.h"
#include "wrapper/peak_parameter.h"
#include "wrapper/rounded_list_parameter.h"
#include "vst3_plugin_base/sample_rate_range.h"
#include "wrapper/utf16_text.h"
#include "wrapper/volt_octave_parameter.h"
#include "wrapper/vst_midi_event_list.h"
#include "wrapper/vst_param_update_queue.h"

#include <pluginterfaces/vst/vstspeaker.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

namespace
{

// Only records of these control types become ordinary host parameters; meters are handled before
// this test and all other types are skipped.
constexpr int32 kControlTypeParameterKinds[] = {100, 102, 104, 106};

bool makesControlParameter(int32 controlType)
{
    return std::find(std::begin(kControlTypeParameterKinds), std::end(kControlTypeParameterKinds),
                     controlType) != std::end(kControlTypeParameterKinds);
}

bool isNonEmpty(const char* text)
{
    return text && text[0] != 0;
}

// A continuous 0..1 range parameter with no units and unit ID 0. A negative precision keeps the
// parameter's own display precision.
RangeParameter* makeSwitch(const TChar* title, ParamID id, ParamValue defaultPlain, int32 flags,
                           int32 precision)
{
    auto* p = new RangeParameter(title, id, nullptr, 0.0, 1.0, defaultPlain, 0, flags, 0);
    if (precision >= 0)
        p->setPrecision(precision);
    return p;
}

} // namespace

Processor::Processor() = default;

Processor::~Processor()
{
    // The Processor owns the effect and deletes it here.
    releaseProduct();
}

FUnknown* Processor::createInstance(void* /*context*/)
{
    try
    {
        // Cast to one base first, because the Processor derives from several interfaces and a
        // direct conversion to FUnknown would be ambiguous.
        return static_cast<IAudioProcessor*>(new Processor());
    }
    catch (...)
    {
        return nullptr;
    }
}

tresult Processor::caughtException()
{
    caughtExceptions.fetch_add(1);
    return Tarnwick::resultOfCaughtException();
}

void Processor::releaseProduct()
{
    delete product;
    // Reset so that a later call, or the destructor after a re-initialisation, finds no pointer
    // left to delete.
    product = nullptr;
}

tresult PLUGIN_API Processor::initialize(FUnknown* context)
try
{
    // The base runs first because its result decides below whether buses and parameters are added.
    const tresult baseResult = SingleComponentEffect::initialize(context);
    // The base refuses a second initialisation without terminate: the working effect, its
    // parameters and meters stay as they are.
    if (baseResult != kResultOk && product)
        return baseResult;

    if (product)
    {
        // Initialised again after terminate: the new effect replaces the old one.
        meterIndexes.clear();
        units.clear();
        // The presets list parameter is removed because addUnitsAndPresets adds it again for the
        // new effect.
        parameters.removeParameter(kParamFactoryPresets);
        releaseEffectLinks();
        releaseProduct();
    }
    // Settings are reset before the effect is made, so a null effect leaves neutral values: no
    // latency, no side chain and per-block automation with granularity 1.
    latencySamples = 0;
    sideChainEnabled = false;
    sampleAccurateAutomation = false;
    automationGranularity = 1;
    busesArranged = false;
    // Returns null instead of throwing. The component then still initialises, with only the
    // default buses, bypass and MIDI parameters, and the root unit.
    product = createProductEffect();
    // A new effect is whole: a preparation that failed for the old one does not hold it back.
    effectPrepared.store(true, std::memory_order_release);
    if (product)
    {
        // Order matters here. The effect initialises before its settings are read, and
        // makeEffectLinks uses the sampleAccurateAutomation and automationGranularity values that
        // readProductSettings has just set.
        product->initialize();
        readProductSettings();
        makeEffectLinks();
        // Computed from the current processSetup rate; prepareProduct computes it again after each
        // set-up.
        tailSamples = getTailSamples();
    }

    // Buses and parameters are added only when the base accepted this initialisation, whereas
    // units and presets are added in either case.
    if (baseResult == kResultOk)
    {
        addBusses();
        addControlParameters();
        addFixedParameters();
    }
    addUnitsAndPresets();
    return baseResult;
}
catch (...)
{
    return caughtException();
}

void Processor::makeEffectLinks()
{
    if (!product)
        return;
    // The effect receives the list through a message. releaseEffectLinks sends the same message
    // with an empty record to take the list back.
    midiEventList = std::make_unique<CVSTMidiEventList>(product);
    ProcessMessage message{};
    message.midiEventList = midiEventList.get();
    product->handleMessage(kMessageSetMidiEventList, &message);

    // A null table or a negative count gives zero controls, and every array below is sized from
    // this one clamped number.
    const int32 count = product->controlTable ? std::max(product->controlCount, 0) : 0;
    if (sampleAccurateAutomation)
    {
        // Update queues exist only for sample-accurate automation: one queue per non-null record,
        // each given the record's range and pointed at the shared granularity.
        updateQueues.resize(static_cast<size_t>(count));
        for (int32 i = 0; i < count; ++i)
            if (const CControlRecord* record = product->controlTable[i])
            {
                updateQueues[i] = std::make_unique<CVSTParamUpdateQueue>();
                updateQueues[i]->init(record->minValue, record->maxValue, &automationGranularity);
            }
    }

    changes.allocate(count);
    snapshotSequence.store(0, std::memory_order_relaxed);
    handedOff.assign(static_cast<size_t>(count) + 3, HandedOff{});
    controlGlides.assign(static_cast<size_t>(count), 0);
    // A control glides only when smoothing is on and its data type has the matching float or
    // double variable; controls of any other data type never glide.
    for (int32 i = 0; i < count; ++i)
        if (const CControlRecord* record = product->controlTable[i])
            controlGlides[static_cast<size_t>(i)] =
                record->smoothingEnabled &&
                ((record->dataType == kDataTypeFloat && record->floatVariable) ||
                 (record->dataType == kDataTypeDouble && record->doubleVariable));
    joystickXGlides = product->joystickXControl.smoothingEnabled;
    joystickYGlides = product->joystickYControl.smoothingEnabled;
    snapshotCount = count;
    // Sized count + 1, so even an effect with no controls gets one slot.
    snapshotValues.reset(new std::atomic<float>[static_cast<size_t>(count) + 1]);
    publishSnapshot();
}

void Processor::releaseEffectLinks()
{
    if (product)
    {
        // Value sources are unbound on the effect's side before updateQueues and midiEventList are
        // freed below.
        for (int32 i = 0; product->controlTable && i < product->controlCount; ++i)
            if (CControlRecord* record = product->controlTable[i])
                record->valueSource = nullptr;
        product->unbindValueSources();
        ProcessMessage message{};
        product->handleMessage(kMessageSetMidiEventList, &message);
    }
    updateQueues.clear();
    midiEventList.reset();
}

void Processor::readProductSettings()
{
    const float latency = product->latencySamples();
    // Negative, NaN and too-large latencies read as 0: 128.7 gives 128, and 5e9 gives 0 because it
    // does not fit a uint32.
    latencySamples = latency > 0.0f && latency < 4294967296.0f ? static_cast<uint32>(latency) : 0;
    sideChainEnabled = product->sideChainEnabled() != 0;
    sampleAccurateAutomation = product->sampleAccurateAutomation() != 0;
    automationGranularity = product->automationGranularity();
}

void Processor::addBusses()
{
    addAudioOutput(STR16("Audio Output"), SpeakerArr::kStereo);
    // Without an effect the default layout is stereo out and stereo in with no side chain. An
    // effect with noAudioInput gets an output only.
    if (!product || !product->noAudioInput)
    {
        addAudioInput(STR16("AudioInput"), SpeakerArr::kStereo);
        if (product && sideChainEnabled)
            addAudioInput(STR16("AuxInput"), SpeakerArr::kStereo, kAux);
    }
    // 16 is the channel count of the event input.
    addEventInput(STR16("Event Input"), 16);
}

void Processor::addControlParameters()
{
    if (!product || !product->controlTable)
        return;
    for (int32 i = 0; i < product->controlCount; ++i)
        if (const CControlRecord* record = product->controlTable[i])
            addControlParameter(i, *record);
}

void Processor::addControlParameter(int32 index, const CControlRecord& record)
{
    // The control's position in the table is its host parameter ID, so a record at index 7 becomes
    // parameter 7.
    const auto id = static_cast<ParamID>(index);
    String128 title;
    toString128(record.displayName, title);

    if (record.controlType == kControlTypeMeter)
    {
        auto* meter = new PeakParameter(ParameterInfo::kIsReadOnly, id, title);
        // Meters start at silence, shown as -∞, even though PeakParameter's constructor set 1.0.
        meter->setNormalized(0.0);
        parameters.addParameter(meter);
        meterIndexes.push_back(index);
        return;
    }
    if (!makesControlParameter(record.controlType))
        return;

    // Unsigned controls become list parameters whose items come from enumStrings. The loop ends at
    // the first missing item, so "Low,High" gives two items, and a null text gives one empty item.
    if (record.dataType == kDataTypeUInt)
    {
        auto* list = new RoundedListParameter(title, id,
                                              ParameterInfo::kCanAutomate | ParameterInfo::kIsList,
                                              record.minValue, record.maxValue);
        String128 item;
        for (int k = 0;; ++k)
        {
            const auto text = getEnumString(record.enumStrings, k);
            if (!text)
                break;
            toString128(text->c_str(), item);
            list->appendString(item);
        }
        parameters.addParameter(list);
        return;
    }

    String128 units;
    toString128(record.units, units);
    const double min = record.minValue;
    const double max = record.maxValue;
    // The default is the effect's value at this moment, read through getControlValue.
    const double value = product->getControlValue(static_cast<uint32_t>(index));
    Parameter* parameter;
    // The log taper wins over volt/octave when a record sets both.
    if (record.logControl)
        parameter =
            new LogParameter(title, id, units, min, max, value, 0, ParameterInfo::kCanAutomate, 0);
    else if (record.voltOctaveControl)
        parameter = new VoltOctaveParameter(title, id, units, min, max, value, 0,
                                            ParameterInfo::kCanAutomate, 0);
    else
    {
        parameter = new RangeParameter(title, id, units, min, max, value, 0,
                                       ParameterInfo::kCanAutomate, 0);
        if (max == min)
        {
            // An empty range has one value; keep the host from seeing 0 / 0.
            parameter->getInfo().defaultNormalizedValue = 0.0;
            parameter->setNormalized(0.0);
        }
    }
    // Int controls show no decimals; every other data type uses the record's display precision.
    parameter->setPrecision(record.dataType == kDataTypeInt ? 0 : record.displayPrecision());
    parameters.addParameter(parameter);
}

void Processor::addFixedParameters()
{
    constexpr int32 kAutomate = ParameterInfo::kCanAutomate;
    if (product)
    {
        // The joystick axes start centred at 0.5 and show two decimals.
        parameters.addParameter(
            makeSwitch(STR16("VectorJoystick X"), kParamJoystickX, 0.5, kAutomate, 2));
        parameters.addParameter(
            makeSwitch(STR16("VectorJoystick Y"), kParamJoystickY, 0.5, kAutomate, 2));
        for (int k = 0; k < CPlugIn::kAssignButtonCount; ++k)
        {
            // Only assign buttons that have a name get a parameter, so IDs can have gaps: an empty
            // second name leaves kParamAssignButton2 unused.
            if (!isNonEmpty(product->assignButtonNames[k]))
                continue;
            String128 name;
            toString128(product->assignButtonNames[k], name);
            parameters.addParameter(makeSwitch(name, kParamAssignButton1 + k, 0.0, kAutomate, 0));
        }
    }
    // Bypass is added even without an effect; precision -1 keeps its default precision.
    parameters.addParameter(
        makeSwitch(STR16("Bypass"), kParamBypass, 0.0, kAutomate | ParameterInfo::kIsBypass, -1));
    struct MidiParameter
    {
        const TChar* title;
        ParamID id;
    };
    static const MidiParameter kMidiParameters[] = {
        {STR16("PitchBend"), kParamMidiPitchBend},
        {STR16("MIDI Vol"), kParamMidiVolume},
        {STR16("MIDI Pan"), kParamMidiPan},
        {STR16("MIDI Mod Wheel"), kParamMidiModWheel},
        {STR16("MIDI Expression"), kParamMidiExpression},
        {STR16("MIDI Channel Pressure"), kParamMidiChannelPressure},
        {STR16("MIDI Sustain Pedal"), kParamMidiSustainPedal},
        {STR16("All Notes Off"), kParamMidiAllNotesOff},
    };
    for (const auto& midi : kMidiParameters)
        parameters.addParameter(makeSwitch(midi.title, midi.id, 0.0, kAutomate, 1));
}

void Processor::addUnitsAndPresets()
{
    // Presets are counted first, so the presets unit and list are made only when at least one
    // named preset exists.
    int presetCount = 0;
    if (product)
        for (const char* name : product->presetNames)
            presetCount += isNonEmpty(name) ? 1 : 0;

    // The root unit names no program list. The presets unit sits under it and names the
    // factory-presets list, whose ID equals the presets parameter's ID.
    addUnit(new Unit(STR16("RootUnit"), kRootUnitID, 0, kNoProgramListId));
    if (presetCount == 0)
        return;
    addUnit(new Unit(STR16("PresetsUnit"), kPresetsUnitID, kRootUnitID, kPresetsProgramListID));
    auto* presets =
        new StringListParameter(STR16("Factory Presets"), kParamFactoryPresets, nullptr,
                                ParameterInfo::kIsProgramChange | ParameterInfo::kIsList, 0);
    String128 name;
    // Empty names are skipped, so a preset's list index is its position among the named presets,
    // not its position in presetNames.
    for (const char* preset : product->presetNames)
    {
        if (!isNonEmpty(preset))
            continue;
        toString128(preset, name);
        presets->appendString(name);
    }
    parameters.addParameter(presets);
}

tresult PLUGIN_API Processor::terminate()
try
{
    meterIndexes.clear();
    // Nothing the wrapper made may stay reachable from the effect.
    releaseEffectLinks();
    return SingleComponentEffect::terminate();
}
catch (...)
{
    return caughtException();
}

bool Processor::prepareProduct()
{
    // Down until a preparation completes: the audio thread leaves the effect alone meanwhile.
    effectPrepared.store(false, std::memory_order_release);
    // The rate is truncated to an integer: 44100.5 becomes 44100.
    product->sampleRate = static_cast<int32_t>(processSetup.sampleRate);
    const bool prepared = product->prepareForProcessing();
    // The road lets a silent input run through the tail before it skips blocks.
    tailSamples = getTailSamples();
    silentSamples = 0;
    return prepared;
}

void Processor::prepareAgain()
{
    // A second failure leaves the effect passing its input; the next activation prepares again.
    if (Tarnwick::guarded([this] { return prepareProduct(); }, [] { return false; }))
        effectPrepared.store(true, std::memory_order_release);
}

tresult PLUGIN_API Processor::setupProcessing(ProcessSetup& setup)
try
{
    // Hosts set up only while inactive: a preparation now would rebuild what the audio thread runs.
    if (active.load(std::memory_order_acquire))
        return kResultFalse;
    // A set-up the plug-in cannot run changes nothing: the last one stays in force.
    const bool rateSupported =
        setup.sampleRate >= kMinSampleRate && setup.sampleRate <= kMaxSampleRate; // false for NaN
    // A block size below 1 or a sample size other than 32-bit float is refused before anything is
    // stored.
    if (!rateSupported || setup.maxSamplesPerBlock < 1 ||
        canProcessSampleSize(setup.symbolicSampleSize) != kResultOk)
        return kResultFalse;
    // Kept so that a preparation which throws can restore the set-up the effect was last prepared
    // for.
    const ProcessSetup previous = processSetup;
    const tresult result = SingleComponentEffect::setupProcessing(setup);
    if (result != kResultOk || !product)
        return result;
    try
    {
        // A false return from the effect is reported as out of memory and leaves effectPrepared
        // false.
        if (!prepareProduct())
            return kOutOfMemory;
        effectPrepared.store(true, std::memory_order_release);
        return kResultOk;
    }
    catch (...)
    {
        // Nor does a preparation that failed partway: the last set-up is prepared again.
        processSetup = previous;
        prepareAgain();
        // The exception goes on to the outer handler, which counts it.
        throw;
    }
}
catch (...)
{
    return caughtException();
}

tresult PLUGIN_API Processor::setActive(TBool state)
try
{
    if (!state)
    {
        // The audio thread has stopped: what it left in the hand-off queue is applied here.
        active.store(false, std::memory_order_release);
        drainChanges();
        return kResultOk;
    }
    // Already active: a preparation now would rebuild what the audio thread runs.
    if (active.load(std::memory_order_acquire))
        return kResultOk;
    if (product)
    {
        drainChanges();
        // Short of memory the component stays inactive, so that the host's next activation or
        // set-up prepares again.
        if (!prepareProduct())
            return kOutOfMemory;
        // The snapshot is published after preparation and before active turns true.
        publishSnapshot();
    }
    // Activation without an effect still succeeds.
    active.store(true, std::memory_order_release);
    // Last: a host that processed on after a failed activation gets the effect back only now.
    effectPrepared.store(true, std::memory_order_release);
    return kResultOk;
}
catch (...)
{
    return caughtException();
}

namespace
{

// The nearest arrangement the effect takes for a side chain: mono or stereo, as asked.
SpeakerArrangement nearestSideChain(SpeakerArrangement requested)
{
    const int32 channels = SpeakerArr::getChannelCount(requested);
    // A 5.1 request (6 channels) gives stereo, and an arrangement with 0 channels gives mono.
    if (channels == 1 || channels == 2)
        return requested;
    return channels > 2 ? SpeakerArr::kStereo : SpeakerArr::kMono;
}

SpeakerArrangement arrangementOf(const BusList& list, int32 index)
{
    auto* bus =
        index < static_cast<int32>(list.size()) ? FCast<AudioBus>(list.at(index).get()) : nullptr;
    // A missing bus, or one that is not an AudioBus, reads as arrangement 0.
    return bus ? bus->getArrangement() : 0;
}

} // namespace

void Processor::arrangeBusses(SpeakerArrangement in, SpeakerArrangement out, SpeakerArrangement aux)
{
    // Buses already built here with these arrangements stay as they are.
    if (busesArranged && arrangementOf(audioInputs, 0) == in &&
        arrangementOf(audioOutputs, 0) == out && arrangementOf(audioInputs, 1) == aux)
        return;
    const bool mono = SpeakerArr::getChannelCount(in) == 1;
    // All audio buses are rebuilt in a fixed order: main input, main output, then the aux input,
    // so the aux is always input bus 1.
    removeAudioBusses();
    addAudioInput(mono ? STR16("Mono In") : STR16("Stereo In"), in);
    addAudioOutput(mono ? STR16("Mono Out") : STR16("Stereo Out"), out);
    const bool monoAux = SpeakerArr::getChannelCount(aux) == 1;
    addAudioInput(monoAux ? STR16("Mono Aux In") : STR16("Stereo Aux In"), aux, kAux, 0);
    busesArranged = true;
}

// kResultOk only when every bus now has the arrangement asked for; otherwise the nearest set the
// effect takes is applied and the answer is kResultFalse.
tresult PLUGIN_API Processor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                 SpeakerArrangement* outputs, int32 numOuts)
try
{
    // Only one shape is taken: two inputs, main and aux, and one output.
    if (numIns != 2 || numOuts != 1 || !inputs || !outputs)
        return kResultFalse;
    // With no input bus, as for an effect with noAudioInput, every request is refused.
    auto* reference = audioInputs.empty() ? nullptr : FCast<AudioBus>(audioInputs.at(0).get());
    if (!reference)
        return kResultFalse;
    SpeakerArrangement in = inputs[0];
    SpeakerArrangement out = outputs[0];
    const SpeakerArrangement aux = nearestSideChain(inputs[1]);
    const int32 inChannels = SpeakerArr::getChannelCount(in);
    const int32 outChannels = SpeakerArr::getChannelCount(out);
    const bool mainTaken = inChannels == outChannels && (inChannels == 1 || inChannels == 2);
    // Unequal or multichannel main layouts fall back to stereo in and out, so mono in with stereo
    // out becomes stereo and stereo.
    if (!mainTaken)
        in = out = SpeakerArr::kStereo;
    arrangeBusses(in, out, aux);
    // For example, mono in, a 5.1 aux and mono out apply mono and mono with a stereo aux, and the
    // answer is kResultFalse.
    return mainTaken && aux == inputs[1] ? kResultOk : kResultFalse;
}
catch (...)
{
    return caughtException();
}

tresult PLUGIN_API Processor::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

uint32 PLUGIN_API Processor::getLatencySamples()
{
    return latencySamples;
}

uint32 PLUGIN_API Processor::getTailSamples()
{
    if (!product)
        return 0;
    // infiniteTail must equal 1 exactly; any other value falls through to the timed tail.
    if (product->infiniteTail() == 1)
        return kInfiniteTail;
    // 500 ms at 48000 Hz gives 24000 samples. NaN or non-positive results give 0, and results of
    // 2^32 - 1 or more become kInfiniteTail.
    const float seconds = product->tailTimeMs() * 0.001f;
    const double samples = seconds * processSetup.sampleRate;
    if (!(samples > 0.0))
        return 0;
    return samples < 4294967295.0 ? static_cast<uint32>(samples) : kInfiniteTail;
}

tresult PLUGIN_API Processor::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // A null iid clears *obj and answers kNoInterface.
    if (!iid)
    {
        *obj = nullptr;
        return kNoInterface;
    }
    if (FUnknownPrivate::iidEqual(iid, IMidiMapping::iid))
    {
        // Each interface this class adds is answered here with a reference added; every other iid
        // goes to the base.
        addRef();
        *obj = static_cast<IMidiMapping*>(this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(iid, Tarnwick::IPendingChangesState::iid))
    {
        addRef();
        *obj = static_cast<Tarnwick::IPendingChangesState*>(this);
        return kResultOk;
    }
    return SingleComponentEffect::queryInterface(iid, obj);
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
