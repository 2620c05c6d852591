/*
 * Renders audio offline through the module's audio-effect class. RenderSession::run loads the
 * module and creates the instance, then in order prepares the input, loads states, resolves
 * settings, automation and MIDI into frame-sorted lists, sets up and activates the processor, and
 * renders one pass per requested rate. Each pass walks the input in blocks, giving every process
 * call its parameter changes, note events, input buses and a fixed transport. Afterwards run stops
 * processing, deactivates, optionally saves the state and destroys the instance while the local
 * host context still exists. Exit codes are 0, 1 on failure and 3 when everything worked but a
 * state file was refused.
 */
#include "tools/offline_host/render.h"

#include "tools/offline_host/audio_file.h"
#include "tools/offline_host/component_handler.h"
#include "tools/offline_host/plugin_instance.h"
#include "tools/offline_host/test_signal.h"
#include "tools/offline_host/text.h"
#include "tools/offline_host/vst3_module.h"
#include "vst3_hosting/event_list.h"
#include "vst3_hosting/parameter_changes.h"

#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace offline_host
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// Exit code when any step fails.
constexpr int kExitFailed = 1;
// Exit code when every step worked but the component refused a loaded state file.
constexpr int kExitStateRefused = 3;
// Room per output parameter queue for the points the plug-in writes back in one block.
constexpr int32 kOutputPointsPerQueue = 64;

// Parameter IDs as eight hex digits: ID 16 prints as 0x00000010.
std::string hexId(ParamID id)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(id));
    return text;
}

// A point for the processor: parameter, offset in its block, normalised value.
struct Change
{
    int64_t frame;
    ParamID id;
    ParamValue value;
};

// A MIDI note or poly-pressure message as a VST event at an absolute frame; sampleOffset is filled
// in per block.
struct NoteEvent
{
    int64_t frame;
    Event event;
};

// The controller's parameters, found by ID or by title.
class ParameterDirectory
{
public:
    // Lists only the parameters whose getParameterInfo succeeds; a null controller gives an empty
    // directory, so every lookup then fails.
    explicit ParameterDirectory(IEditController* controller)
    {
        const int32 count = controller ? controller->getParameterCount() : 0;
        for (int32 i = 0; i < count; ++i)
        {
            ParameterInfo info{};
            if (controller->getParameterInfo(i, info) == kResultOk)
                entries.push_back({info.id, toUtf8(info.title, 128)});
        }
    }

    size_t size() const { return entries.size(); }

    // A name that parses completely as a number (decimal, 0x hex or leading-0 octal, as strtoull
    // with base 0 reads it) is first tried as an ID; otherwise, or when no ID matches, exact
    // titles are compared. "0x10" finds the parameter with ID 16 if there is one, else one titled
    // "0x10". A title shared by several parameters is refused.
    bool find(const std::string& name, ParamID& id, std::string& error) const
    {
        char* end = nullptr;
        errno = 0;
        const unsigned long long number = std::strtoull(name.c_str(), &end, 0);
        if (!name.empty() && errno == 0 && *end == 0)
            for (const Entry& e : entries)
                if (e.id == number)
                {
                    id = e.id;
                    return true;
                }
        int matches = 0;
        for (const Entry& e : entries)
            if (e.title == name)
            {
                id = e.id;
                ++matches;
            }
        if (matches == 1)
            return true;
        error = matches == 0 ? "no parameter " + quoted(name)
                             : "more than one parameter is titled " + quoted(name) + ": use its ID";
        return false;
    }

private:
    struct Entry
    {
        ParamID id;
        std::string title;
    };
    std::vector<Entry> entries;
};

// Reads the whole file as bytes; false when it cannot be opened or a read error occurs.
bool readFile(const std::string& path, std::vector<char>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// Truncates any existing file; false when opening or writing fails.
bool writeFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(file);
}

// The input at the chosen layout: a mono file feeds both channels, a wider one is folded.
AudioBuffer toChannels(const AudioBuffer& input, int channels)
{
    AudioBuffer result;
    result.sampleRate = input.sampleRate;
    const size_t frames = input.frames();
    const size_t have = input.channels.size();
    // Folding to mono averages: each sample is the sum of all channels divided by their count, so
    // 0.5 and 0.1 give 0.3.
    if (channels == 1 && have > 1)
    {
        std::vector<float> mix(frames, 0.0f);
        for (const auto& channel : input.channels)
            for (size_t i = 0; i < frames; ++i)
                mix[i] += channel[i] / static_cast<float>(have);
        result.channels.push_back(std::move(mix));
        return result;
    }
    // Otherwise channel c copies input channel c, or the last input channel when there are fewer:
    // a mono file at two channels gives two copies of its only channel.
    for (int c = 0; c < channels; ++c)
        result.channels.push_back(input.channels[std::min(static_cast<size_t>(c), have - 1)]);
    return result;
}

// The buffers of one direction's audio buses, a block long each.
struct BusBuffers
{
    // buses is what process reads; storage owns one block-sized vector per channel, and pointers
    // holds each bus's array of channel pointers.
    std::vector<AudioBusBuffers> buses;
    std::vector<std::vector<float>> storage;
    std::vector<std::vector<float*>> pointers;

    // Sizes each bus from the processor's current arrangement, which is why setUpProcessing calls
    // it after setBusArrangements. Growing storage moves the inner vectors without moving their
    // data, so the pointers already taken stay valid. A bus with no channels gets a null channel
    // array.
    void build(IAudioProcessor* processor, BusDirection direction, int32 busCount, int32 blockSize)
    {
        buses.assign(static_cast<size_t>(busCount), AudioBusBuffers{});
        pointers.assign(static_cast<size_t>(busCount), {});
        for (int32 b = 0; b < busCount; ++b)
        {
            SpeakerArrangement arrangement = 0;
            processor->getBusArrangement(direction, b, arrangement);
            const int32 channels = SpeakerArr::getChannelCount(arrangement);
            for (int32 c = 0; c < channels; ++c)
            {
                storage.emplace_back(static_cast<size_t>(blockSize), 0.0f);
                pointers[b].push_back(storage.back().data());
            }
            buses[b].numChannels = channels;
            buses[b].channelBuffers32 = pointers[b].empty() ? nullptr : pointers[b].data();
        }
    }

    // Zeros the given number of frames on every channel and resets the silence flags, so nothing
    // from the previous block or from the plug-in's writes carries over.
    void clear(int32 frames)
    {
        for (auto& bus : buses)
        {
            bus.silenceFlags = 0;
            for (int32 c = 0; c < bus.numChannels; ++c)
                std::fill(bus.channelBuffers32[c], bus.channelBuffers32[c] + frames, 0.0f);
        }
    }
};

class RenderSession
{
public:
    // The handler traces restart requests to out only when options.trace is set.
    RenderSession(const RenderOptions& options, std::ostream& out, std::ostream& err)
        : options(options)
        , out(out)
        , err(err)
        , handler(options.trace ? &out : nullptr)
    {
    }

    int run();

private:
    // Always returns false, so a step can end with return fail(...).
    bool fail(const std::string& message)
    {
        err << "offline_host: " << message << "\n";
        return false;
    }

    bool prepareInput();
    bool loadStates();
    bool resolveSettings();
    bool resolveAutomationAndMidi();
    bool setUpProcessing();
    bool changeRate();
    bool renderPasses();
    bool render();
    bool writeOutput(size_t pass);
    void reportPass(size_t pass);
    void processFlushCall();
    bool saveState();

    // The parameter changes in and out and the events of one process call.
    struct BlockMessages
    {
        BlockMessages(int32 parameterCount, int32 pointsPerQueue, int32 noteCount);

        Tarnwick::Hosting::ParameterChanges in;
        Tarnwick::Hosting::ParameterChanges out;
        Tarnwick::Hosting::EventList events;
    };
    // The steps of render; the block steps run once per block, in this order.
    void prepareOutput();
    void queueBlockMessages(BlockMessages& messages, int64_t start, int32 n);
    void fillInputBuses(int64_t start, int32 n);
    bool processBlock(BlockMessages& messages, int64_t start, int32 n);
    void collectOutput(int64_t start, int32 n);
    void traceBlock(IParameterChanges& outChanges, int64_t block, int64_t start, int32 n);

    const RenderOptions& options;
    std::ostream& out;
    std::ostream& err;
    CComponentHandler handler;

    std::unique_ptr<CVst3Module> module;
    std::unique_ptr<CPluginInstance> instance;
    std::string className;
    AudioBuffer input;
    AudioBuffer output;
    std::string inputDescription;
    int channels = 2;
    double requestedRate = 0.0; // the render's rate as asked; 0: the input file's, else 44100
    double sampleRate = 44100.0;
    // Set by loadStates when the component refuses a state; run turns it into exit code 3 at the
    // end.
    bool stateRefused = false;

    std::vector<Change> settings; // at frame 0, or in the flush call
    std::vector<Change> changes;  // automation and mapped MIDI, by frame
    std::vector<NoteEvent> notes; // by frame
    size_t nextChange = 0;        // first change not yet sent
    size_t nextNote = 0;          // first note not yet sent
    // Built once in setUpProcessing and reused by every block of every pass.
    BusBuffers inputs;
    BusBuffers outputs;
    // Record what run must undo on the way out, whichever step failed.
    bool active = false;
    bool processing = false;
};

// Fills input, sampleRate and channels from the input file or from a generated signal;
// renderPasses calls it again for each rate after the first, with requestedRate changed.
bool RenderSession::prepareInput()
{
    std::string error;
    if (!options.inputPath.empty())
    {
        AudioBuffer file;
        if (!readAudioFile(options.inputPath, file, error))
            return fail(error);
        // A file renders at its own rate: a 48000 Hz file with 44100 requested fails.
        if (requestedRate > 0 && requestedRate != file.sampleRate)
            return fail("the input is at " + std::to_string(static_cast<long>(file.sampleRate)) +
                        " Hz and resampling is not offered: leave --rate out");
        sampleRate = file.sampleRate;
        // Without an explicit channel count a mono file renders mono and anything wider renders
        // stereo.
        channels = options.channels != 0 ? options.channels
                                         : std::min<int>(2, static_cast<int>(file.channels.size()));
        input = toChannels(file, channels);
        // A frame count trims the file or pads it with zeros.
        if (options.frames >= 0)
            for (auto& channel : input.channels)
                channel.resize(static_cast<size_t>(options.frames), 0.0f);
        inputDescription = options.inputPath;
        return true;
    }
    sampleRate = requestedRate > 0 ? requestedRate : 44100.0;
    channels = options.channels != 0 ? options.channels : 2;
    // Without a frame count the length comes from seconds: 2.5 s at 48000 Hz gives 120000 frames.
    const int64_t frames =
        options.frames >= 0
            ? options.frames
            : static_cast<int64_t>(std::llround(options.lengthSeconds * sampleRate));
    if (!generateTestSignal(options.signal, sampleRate, static_cast<size_t>(frames), channels,
                            input))
        return fail("unknown signal " + quoted(options.signal) +
                    " (pluck, sine, impulse, dc, silence)");
    inputDescription = "generated " + quoted(options.signal) + " signal";
    return true;
}

// As a DAW restores a project: the component takes the stream, then the controller reads it.
bool RenderSession::loadStates()
{
    // Files are applied in the order given, each over the one before.
    for (const std::string& path : options.loadStatePaths)
    {
        std::vector<char> bytes;
        if (!readFile(path, bytes))
            return fail("cannot read the state file " + path);
        IPtr<MemoryStream> stream = owned(new MemoryStream());
        int32 written = 0;
        // The bytes are copied into a memory stream and rewound so the component reads from the
        // first byte.
        stream->write(bytes.data(), static_cast<int32>(bytes.size()), &written);
        stream->seek(0, IBStream::kIBSeekSet, nullptr);
        if (instance->component()->setState(stream) != kResultOk)
        {
            err << "offline_host: the plug-in refused the state in " << path << "\n";
            stateRefused = true;
            // A refused file is reported and skipped; the render still runs and run later returns
            // 3.
            continue;
        }
        if (IEditController* controller = instance->controller())
        {
            // Rewound again because the component's read moved the position; the controller gets
            // the same bytes.
            stream->seek(0, IBStream::kIBSeekSet, nullptr);
            controller->setComponentState(stream);
        }
        out << "state loaded from " << path << " (" << bytes.size() << " bytes)\n";
    }
    return true;
}

// A setting moves the controller's parameter (as a generic editor does) and goes to the
// processor with the first block.
bool RenderSession::resolveSettings()
{
    // With no controller the directory is empty, so any setting fails at find before the
    // controller is used. Each accepted setting is also kept at frame 0 for the first block or the
    // flush call.
    IEditController* controller = instance->controller();
    ParameterDirectory directory(controller);
    for (const ParameterSetting& setting : options.settings)
    {
        ParamID id = 0;
        std::string error;
        if (!directory.find(setting.parameter, id, error))
            return fail(error);
        ParamValue value =
            setting.plain ? controller->plainParamToNormalized(id, setting.value) : setting.value;
        // Written as a negated range test so NaN is refused too.
        if (!(value >= 0.0 && value <= 1.0))
            return fail("the value for " + quoted(setting.parameter) +
                        " is not within 0..1 normalised");
        controller->setParamNormalized(id, value);
        settings.push_back({0, id, value});
    }
    return true;
}

// Turns automation points and MIDI messages into the frame-sorted changes and notes lists that
// queueBlockMessages walks with its cursors.
bool RenderSession::resolveAutomationAndMidi()
{
    IEditController* controller = instance->controller();
    ParameterDirectory directory(controller);
    for (const AutomationPoint& point : options.automation)
    {
        ParamID id = 0;
        std::string error;
        if (!directory.find(point.parameter, id, error))
            return fail(error);
        if (!(point.value >= 0.0 && point.value <= 1.0))
            return fail("automation values are normalised, within 0..1");
        changes.push_back({point.frame, id, point.value});
    }

    // IMidiMapping is optional; its reference is released on both ways out of the loop below.
    IMidiMapping* mapping = nullptr;
    if (controller)
    {
        void* object = nullptr;
        if (controller->queryInterface(IMidiMapping::iid, &object) == kResultOk)
            mapping = static_cast<IMidiMapping*>(object);
    }
    for (const MidiMessage& message : options.midi)
    {
        // The low nibble of the status byte is the MIDI channel and the high nibble the message
        // kind.
        const int16 channel = message.status & 0x0F;
        const int kind = message.status & 0xF0;
        if (kind == 0x80 || kind == 0x90 || kind == 0xA0)
        {
            Event e{};
            e.busIndex = 0;
            e.flags = Event::kIsLive;
            // A note-on with velocity 0 falls to the last branch and becomes a note-off, as MIDI
            // defines.
            if (kind == 0x90 && message.data2 > 0)
            {
                e.type = Event::kNoteOnEvent;
                // Velocity 0..127 is scaled to 0..1, so 100 gives about 0.787.
                e.noteOn = {channel, static_cast<int16>(message.data1),
                            0.0f,    message.data2 / 127.0f,
                            0,       -1};
            }
            else if (kind == 0xA0)
            {
                e.type = Event::kPolyPressureEvent;
                e.polyPressure = {channel, static_cast<int16>(message.data1),
                                  message.data2 / 127.0f, -1};
            }
            else
            {
                e.type = Event::kNoteOffEvent;
                e.noteOff = {channel, static_cast<int16>(message.data1), message.data2 / 127.0f, -1,
                             0.0f};
            }
            notes.push_back({message.frame, e});
            continue;
        }
        // Controllers, channel pressure and pitch bend become parameter changes, as the plug-in maps them.
        CtrlNumber number = message.data1;
        // A control change carries its value in data2, scaled to 0..1.
        ParamValue value = message.data2 / 127.0;
        if (kind == 0xD0)
        {
            number = kAfterTouch;
            // Channel pressure carries its value in data1.
            value = message.data1 / 127.0;
        }
        else if (kind == 0xE0)
        {
            number = kPitchBend;
            // Pitch bend joins both 7-bit bytes into 0..16383: data1 0 and data2 64 give 8192,
            // about 0.50003.
            value = ((message.data2 << 7) | message.data1) / 16383.0;
        }
        else if (kind != 0xB0)
        {
            // Any kind other than control change, channel pressure or pitch bend ends here with
            // the program-change message.
            if (mapping)
                mapping->release();
            return fail("MIDI program changes are not sent: use the program-change parameter");
        }
        ParamID id = 0;
        // Assignments are asked for bus 0 only; an unmapped controller is dropped, with a trace
        // line when tracing.
        const bool mapped =
            mapping && mapping->getMidiControllerAssignment(0, channel, number, id) == kResultOk;
        if (options.trace)
        {
            out << "midi frame " << message.frame << " controller " << number << " -> ";
            if (mapped)
                out << "parameter " << hexId(id) << " value " << std::to_string(value) << "\n";
            else
                out << "not mapped\n";
        }
        if (mapped)
            changes.push_back({message.frame, id, value});
    }
    if (mapping)
        mapping->release();
    const auto byFrame = [](const auto& a, const auto& b)
    {
        return a.frame < b.frame;
    };
    // stable_sort keeps the given order among entries at the same frame, so automation stays ahead
    // of MIDI changes at one frame and the later of two same-frame values is added last.
    std::stable_sort(changes.begin(), changes.end(), byFrame);
    std::stable_sort(notes.begin(), notes.end(), byFrame);
    return true;
}

// Order matters: setupProcessing and setBusArrangements come before the buffers are built from the
// accepted arrangements, and setActive(true) comes before setProcessing(true).
bool RenderSession::setUpProcessing()
{
    IComponent* component = instance->component();
    IAudioProcessor* processor = instance->processor();
    if (!processor)
        return fail("the component has no audio processor");
    if (processor->canProcessSampleSize(kSample32) != kResultOk)
        return fail("the processor does not take 32-bit samples");
    ProcessSetup setup{kOffline, kSample32, options.blockSize, sampleRate};
    if (processor->setupProcessing(setup) != kResultOk)
        return fail("the processor refused the set-up");

    // Every audio bus, input and output, is asked for the same layout: mono for one channel,
    // stereo otherwise.
    const SpeakerArrangement layout = channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
    const int32 inCount = component->getBusCount(kAudio, kInput);
    const int32 outCount = component->getBusCount(kAudio, kOutput);
    if (outCount < 1)
        return fail("the plug-in has no audio output");
    std::vector<SpeakerArrangement> ins(static_cast<size_t>(inCount), layout);
    std::vector<SpeakerArrangement> outs(static_cast<size_t>(outCount), layout);
    if (processor->setBusArrangements(ins.data(), inCount, outs.data(), outCount) != kResultOk)
        return fail(std::string("the processor refused the ") +
                    (channels == 1 ? "mono" : "stereo") + " layout");

    // Only buses flagged kDefaultActive are activated, audio and event alike.
    for (MediaType type : {kAudio, kEvent})
        for (BusDirection direction : {kInput, kOutput})
            for (int32 b = 0; b < component->getBusCount(type, direction); ++b)
            {
                BusInfo info{};
                if (component->getBusInfo(type, direction, b, info) == kResultOk &&
                    (info.flags & BusInfo::kDefaultActive))
                    component->activateBus(type, direction, b, true);
            }
    inputs.build(processor, kInput, inCount, options.blockSize);
    outputs.build(processor, kOutput, outCount, options.blockSize);

    if (component->setActive(true) != kResultOk)
        return fail("the component refused to become active");
    active = true;
    processor->setProcessing(true); // a result other than kResultOk is allowed here
    processing = true;
    return true;
}

// As a host changes its rate between plays: stop, set up at the new rate, start again.
bool RenderSession::changeRate()
{
    // Stops and deactivates, sets up at the new rate, then activates and starts again; bus
    // arrangements and buffers are kept, since the block size does not change.
    IComponent* component = instance->component();
    IAudioProcessor* processor = instance->processor();
    processor->setProcessing(false);
    processing = false;
    component->setActive(false);
    active = false;
    ProcessSetup setup{kOffline, kSample32, options.blockSize, sampleRate};
    if (processor->setupProcessing(setup) != kResultOk)
        return fail("the processor refused the set-up at " +
                    std::to_string(static_cast<long>(sampleRate)) + " Hz");
    if (component->setActive(true) != kResultOk)
        return fail("the component refused to become active again");
    active = true;
    processor->setProcessing(true);
    processing = true;
    return true;
}

// A zero-sample process call with no buses that carries only the settings, so the processor has
// them before the first audio block; each queue has room for every setting plus one.
void RenderSession::processFlushCall()
{
    Tarnwick::Hosting::ParameterChanges in(static_cast<int32>(settings.size()) + 1,
                                           static_cast<int32>(settings.size()) + 1);
    for (const Change& change : settings)
        in.add(change.id, 0, change.value);
    ProcessData data;
    data.processMode = kOffline;
    data.symbolicSampleSize = kSample32;
    data.numSamples = 0;
    data.inputParameterChanges = &in;
    instance->processor()->process(data);
    if (options.trace)
        out << "flush call with " << settings.size() << " parameter changes\n";
}

// Sized once for the whole render: every parameter can have a queue in each block.
RenderSession::BlockMessages::BlockMessages(int32 parameterCount, int32 pointsPerQueue,
                                            int32 noteCount)
    : in(parameterCount, pointsPerQueue)
    , out(parameterCount, kOutputPointsPerQueue)
    , events(noteCount + 1)
{
}

// One pass over the whole input; the message containers are made once and cleared at the start of
// each block.
bool RenderSession::render()
{
    // At least 1, so the containers are never sized for zero parameters.
    const int32 parameterCount =
        static_cast<int32>(std::max<size_t>(ParameterDirectory(instance->controller()).size(), 1));
    // Each queue can hold every setting and change plus two, capped at 65536 points: 3 settings
    // and 10 changes give 15.
    const auto perQueue =
        static_cast<int32>(std::min<size_t>(settings.size() + changes.size() + 2, 1 << 16));
    BlockMessages messages(parameterCount, perQueue, static_cast<int32>(notes.size()));

    if (options.flushSettings)
        processFlushCall();
    prepareOutput();

    const int64_t frames = static_cast<int64_t>(input.frames());
    int64_t block = 0;
    for (int64_t start = 0; start < frames; start += options.blockSize, ++block)
    {
        // The last block is shorter: 1000 frames at block size 512 give blocks of 512 and 488.
        const auto n = static_cast<int32>(std::min<int64_t>(options.blockSize, frames - start));
        queueBlockMessages(messages, start, n);
        fillInputBuses(start, n);
        if (!processBlock(messages, start, n))
            return false;
        collectOutput(start, n);
        if (options.trace)
            traceBlock(messages.out, block, start, n);
    }
    return true;
}

void RenderSession::prepareOutput()
{
    output.sampleRate = sampleRate;
    // Output is sized to the input and zeroed, and both cursors restart, so every pass sends the
    // same automation and MIDI.
    output.channels.assign(static_cast<size_t>(channels), std::vector<float>(input.frames(), 0.0f));
    nextChange = 0;
    nextNote = 0;
}

// Parameter changes and events that fall in [start, start + n), offsets relative to start.
void RenderSession::queueBlockMessages(BlockMessages& messages, int64_t start, int32 n)
{
    messages.in.clear();
    messages.out.clear();
    messages.events.clear();
    // Settings go at offset 0 of the first block unless the flush call already delivered them.
    if (start == 0 && !options.flushSettings)
        for (const Change& change : settings)
            messages.in.add(change.id, 0, change.value);
    // Edits the controller performed since the previous block go at offset 0 of this one.
    for (const CComponentHandler::Edit& edit : handler.takeEdits())
        messages.in.add(edit.id, 0, edit.value);
    // changes is sorted by frame, so the cursor takes exactly those before start + n: at block
    // size 512 a change at frame 700 goes into the block starting at 512 with offset 188.
    for (; nextChange < changes.size() && changes[nextChange].frame < start + n; ++nextChange)
        messages.in.add(changes[nextChange].id,
                        static_cast<int32>(changes[nextChange].frame - start),
                        changes[nextChange].value);
    for (; nextNote < notes.size() && notes[nextNote].frame < start + n; ++nextNote)
    {
        Event e = notes[nextNote].event;
        e.sampleOffset = static_cast<int32>(notes[nextNote].frame - start);
        messages.events.addEvent(e);
    }
}

// The block's input on the main bus, every other bus silent.
void RenderSession::fillInputBuses(int64_t start, int32 n)
{
    // Buses are cleared for the full block size, so the unused tail of a short last block is
    // zeros.
    inputs.clear(options.blockSize);
    outputs.clear(options.blockSize);
    if (!inputs.buses.empty())
    {
        // Only bus 0 gets audio; any channel beyond the input's count repeats the last input
        // channel.
        AudioBusBuffers& main = inputs.buses[0];
        for (int32 c = 0; c < main.numChannels; ++c)
        {
            const std::vector<float>& source =
                input.channels[std::min<size_t>(c, input.channels.size() - 1)];
            std::copy(source.begin() + start, source.begin() + start + n, main.channelBuffers32[c]);
        }
    }
    // Silence flags as a DAW sets them: a channel flagged when all its samples are zero.
    for (AudioBusBuffers& bus : inputs.buses)
        for (int32 c = 0; c < bus.numChannels; ++c)
            if (std::all_of(bus.channelBuffers32[c], bus.channelBuffers32[c] + n,
                            [](float x) { return x == 0.0f; }))
                bus.silenceFlags |= uint64(1) << c;
}

// One process call, with a playing transport at 120 BPM in 4/4 whose position is start.
bool RenderSession::processBlock(BlockMessages& messages, int64_t start, int32 n)
{
    ProcessContext context{};
    context.state =
        ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid;
    context.sampleRate = sampleRate;
    // Set to the block's start, so the transport advances by n with each call.
    context.projectTimeSamples = start;
    context.tempo = 120.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;

    ProcessData data;
    data.processMode = kOffline;
    data.symbolicSampleSize = kSample32;
    data.numSamples = n;
    data.numInputs = static_cast<int32>(inputs.buses.size());
    data.numOutputs = static_cast<int32>(outputs.buses.size());
    // An effect without audio inputs gets a null inputs array and numInputs 0.
    data.inputs = inputs.buses.empty() ? nullptr : inputs.buses.data();
    data.outputs = outputs.buses.data();
    data.inputParameterChanges = &messages.in;
    data.outputParameterChanges = &messages.out;
    data.inputEvents = &messages.events;
    data.processContext = &context;
    const tresult result = instance->processor()->process(data);
    // Any result other than kResultOk stops the render, reporting the frame where it happened.
    if (result != kResultOk)
        return fail("process returned " + std::to_string(result) + " at frame " +
                    std::to_string(start));
    return true;
}

void RenderSession::collectOutput(int64_t start, int32 n)
{
    const AudioBusBuffers& main = outputs.buses[0];
    // Only the main output bus is kept, and only as many channels as both it and the render have.
    for (int32 c = 0; c < channels && c < main.numChannels; ++c)
        std::copy(main.channelBuffers32[c], main.channelBuffers32[c] + n,
                  output.channels[c].begin() + start);
}

// The block's output silence flags and every point of its output parameter changes (meters).
void RenderSession::traceBlock(IParameterChanges& outChanges, int64_t block, int64_t start, int32 n)
{
    char line[96];
    std::snprintf(line, sizeof line, "block %lld start %lld frames %d silence-out 0x%llX\n",
                  static_cast<long long>(block), static_cast<long long>(start), n,
                  static_cast<unsigned long long>(outputs.buses[0].silenceFlags));
    out << line;
    // Prints every point the plug-in wrote to the output changes in this block.
    for (int32 q = 0; q < outChanges.getParameterCount(); ++q)
    {
        IParamValueQueue* queue = outChanges.getParameterData(q);
        for (int32 p = 0; queue && p < queue->getPointCount(); ++p)
        {
            int32 offset = 0;
            ParamValue value = 0;
            if (queue->getPoint(p, offset, value) != kResultOk)
                continue;
            std::snprintf(line, sizeof line, "  out %s offset %d value %.6f\n",
                          hexId(queue->getParameterId()).c_str(), offset, value);
            out << line;
        }
    }
}

// One render, or one per rate of --rates, each with the same settings, automation and MIDI.
bool RenderSession::renderPasses()
{
    const size_t passes = std::max<size_t>(options.sampleRates.size(), 1);
    for (size_t pass = 0; pass < passes; ++pass)
    {
        // From the second pass on, the input is rebuilt at the new rate and the processor set up
        // again; the first pass uses what run prepared.
        if (pass > 0)
        {
            requestedRate = options.sampleRates[pass];
            if (!prepareInput() || !changeRate())
                return false;
        }
        if (!render() || !writeOutput(pass))
            return false;
        reportPass(pass);
    }
    return true;
}

bool RenderSession::writeOutput(size_t pass)
{
    if (options.outputPath.empty())
        return true;
    // With several rates each pass writes to its own path from ratePassPath.
    const std::string path =
        options.sampleRates.empty() ? options.outputPath : ratePassPath(options.outputPath, pass);
    std::string error;
    // fail prints the message and returns false, so a write error yields false.
    return writeAudioFile(path, output, error) || fail(error);
}

void RenderSession::reportPass(size_t pass)
{
    // The duration is frames divided by the rate: 88200 frames at 44100 Hz print 2 s.
    out << "rendered " << output.frames() << " frames (" << output.frames() / sampleRate
        << " s) at " << sampleRate << " Hz, block " << options.blockSize << ", "
        << (channels == 1 ? "mono" : "stereo") << ", through " << quoted(className) << "\n";
    out << "  input: " << inputDescription << "\n";
    if (!options.outputPath.empty())
        out << "  output: "
            << (options.sampleRates.empty() ? options.outputPath
                                            : ratePassPath(options.outputPath, pass))
            << "\n";
}

// run calls this after deactivation; the stream's bytes go to the file as they are.
bool RenderSession::saveState()
{
    IPtr<MemoryStream> stream = owned(new MemoryStream());
    if (instance->component()->getState(stream) != kResultOk)
        return fail("the plug-in did not give its state");
    if (!writeFile(options.saveStatePath, stream->getData(),
                   static_cast<size_t>(stream->getSize())))
        return fail("cannot write the state file " + options.saveStatePath);
    out << "state saved to " << options.saveStatePath << " (" << stream->getSize() << " bytes)\n";
    return true;
}

int RenderSession::run()
{
    std::string error;
    module = CVst3Module::load(options.bundlePath, error);
    if (!module)
    {
        fail(error);
        return kExitFailed;
    }
    IPluginFactory* factory = module->factory();
    PClassInfo info{};
    if (!module->findAudioEffect(info))
    {
        fail("the module has no audio effect class");
        return kExitFailed;
    }
    // The name field need not end in a NUL; strnlen bounds it by the array.
    className = std::string(info.name, strnlen(info.name, sizeof info.name));

    HostApplication hostApplication; // not reference counted: outlives the instance
    int status = kExitFailed;
    // hostApplication lives in this stack frame, so the instance is reset below before it goes out
    // of scope.
    instance = CPluginInstance::create(factory, info.cid, &hostApplication, error);
    if (!instance)
    {
        fail(error);
        return kExitFailed;
    }
    // Registered before any block and removed before the instance is destroyed.
    if (IEditController* controller = instance->controller())
        controller->setComponentHandler(&handler);

    requestedRate = options.sampleRates.empty() ? options.sampleRate : options.sampleRates[0];
    // Stops at the first failing step, leaving status at kExitFailed.
    if (prepareInput() && loadStates() && resolveSettings() && resolveAutomationAndMidi() &&
        setUpProcessing() && renderPasses())
        status = 0;
    // Runs whether or not a step failed, in reverse order: processing off, then inactive.
    if (processing)
        instance->processor()->setProcessing(false);
    if (active)
        instance->component()->setActive(false);
    // The state is saved only after a successful render, with the component inactive.
    if (status == 0 && !options.saveStatePath.empty() && !saveState())
        status = kExitFailed;
    if (IEditController* controller = instance->controller())
        controller->setComponentHandler(nullptr);
    instance.reset();
    // A refused state file changes only an otherwise successful result.
    if (status == 0 && stateRefused)
        status = kExitStateRefused;
    return status;
}

} // namespace

int renderModule(const RenderOptions& options, std::ostream& out, std::ostream& err)
{
    RenderSession session(options, out, err);
    return session.run();
}

} // namespace offline_host
