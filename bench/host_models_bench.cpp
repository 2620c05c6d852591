// Hosts' activation threads modelled against a built module. Each model drives the module as one
// host does around an activation (VST3 setActive, VST 2.4 effMainsChanged) on the threads that
// feed its audio, and reports what that audio suffers: the longest process cycle and the periods
// it overran, the underruns of a playback buffer, blocks whose output is not audio.
//
// The module is loaded by path through its exported entry points only (GetPluginFactory,
// VSTPluginMain), so one binary measures any build of it: TARNWICK_MODULE names a .vst3 bundle or
// its .so, by default this build's bundle. Each model runs in a child process, so that a module
// that crashes or hangs in a model is reported as such ("crashed", "hung") rather than ending the
// run. Every model runs stereo at 48 kHz with every effect on, the cabinet in and the full engine.
#include <benchmark/benchmark.h>

#include "tests/common/effect_settings.h"
#include "tools/offline_host/plugin_instance.h"
#include "tools/offline_host/vst3_module.h"
#include "vst2_bridge/vst2_abi.h"
#include "vst3_hosting/parameter_changes.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef TARNWICK_DEFAULT_MODULE
#define TARNWICK_DEFAULT_MODULE ""
#endif

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr double kRate = 48000.0;
constexpr int32 kChannels = 2;
constexpr int32 kPeriodFrames = 256; // a JACK-style process period: 5.33 ms
constexpr float kOutOfRange = 64.0f; // +36 dBFS: no setting of the effect plays this loud
constexpr int kWarmUpCycles = 40;    // process cycles before a model changes anything

std::string modulePath()
{
    const char* path = std::getenv("TARNWICK_MODULE");
    return path && *path ? path : TARNWICK_DEFAULT_MODULE;
}

Clock::duration framesToDuration(int64_t frames)
{
    return std::chrono::duration_cast<Clock::duration>(
        Seconds(static_cast<double>(frames) / kRate));
}

double toMs(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// ---------------------------------------------------------------------------------------------
// What a model reports: named figures, or why it could not run. Plain data, so that a child
// process can hand it to its parent through a pipe.

struct Report
{
    struct Figure
    {
        char name[40];
        double value;
    };
    static constexpr int kMaxFigures = 12;

    Figure figures[kMaxFigures];
    int count;
    char error[240];

    void add(const char* name, double value)
    {
        if (count >= kMaxFigures)
            return;
        std::snprintf(figures[count].name, sizeof figures[count].name, "%s", name);
        figures[count].value = value;
        ++count;
    }
    void fail(const std::string& why) { std::snprintf(error, sizeof error, "%s", why.c_str()); }
};

// The inputs every model plays: a second of quiet noise, stereo, read round in blocks.
class NoiseInput
{
public:
    NoiseInput() : left(static_cast<size_t>(kRate)), right(left.size())
    {
        uint32_t seed = 1;
        for (size_t i = 0; i < left.size(); ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            left[i] = 0.25f * (static_cast<float>(seed) / 2147483648.0f - 1.0f);
            right[i] = -0.5f * left[i];
        }
    }

    // Pointers to `frames` frames, the next ones round the second.
    float** next(int32 frames)
    {
        if (position + static_cast<size_t>(frames) > left.size())
            position = 0;
        channels[0] = left.data() + position;
        channels[1] = right.data() + position;
        position += static_cast<size_t>(frames);
        return channels;
    }

private:
    std::vector<float> left, right;
    float* channels[kChannels] = {};
    size_t position = 0;
};

// Host output buffers, and whether a block in them is audio: finite and within range.
class OutputBlock
{
public:
    explicit OutputBlock(int32 frames) : left(static_cast<size_t>(frames)), right(left.size())
    {
        channels[0] = left.data();
        channels[1] = right.data();
    }

    float** get() { return channels; }

    bool torn(int32 frames) const
    {
        for (int32 i = 0; i < frames; ++i)
            for (const std::vector<float>* c : {&left, &right})
            {
                const float x = (*c)[static_cast<size_t>(i)];
                if (!std::isfinite(x) || std::fabs(x) > kOutOfRange)
                    return true;
            }
        return false;
    }

private:
    std::vector<float> left, right;
    float* channels[kChannels] = {};
};

// The settings: every effect on, the cabinet in, the full engine (the activation tests').
using activation_settings::Setting;
const std::vector<Setting> kEveryEffectOn = activation_settings::everyEffectOn();

// Continuous controls a host's automation moves every cycle.
constexpr const char* kAutomated[] = {"Volume",        "Trim",     "CabVolL",      "CabVolR",
                                      "Feedback",      "WetLevel", "Chorus Depth", "Flanger Depth",
                                      "Rev Wet Level", "Rev Gain"};

// A triangle between 0.25 and 0.75 over 200 cycles: every cycle a new value.
float rampValue(int64_t step)
{
    const double phase = static_cast<double>(step % 200) / 200.0;
    const double rise = phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase;
    return static_cast<float>(0.25 + 0.5 * rise);
}

// ---------------------------------------------------------------------------------------------
// A process thread on a period clock, as a JACK-style host runs it: each cycle starts at its
// period boundary and must end by the next. A cycle that ends late overruns; the periods it ran
// into are missed, and the next cycle starts at the first boundary after it ends. The figures
// count from the cycle after the warm-up, whose first blocks fault their memory in.

class CycleClock
{
public:
    CycleClock() : period(framesToDuration(kPeriodFrames)), boundary(Clock::now() + period) {}

    // Waits for the next boundary; returns the cycle's start.
    Clock::time_point start()
    {
        std::this_thread::sleep_until(boundary);
        return Clock::now();
    }

    // Records the cycle that started at `begin` and ended now; returns its time.
    Clock::duration finish(Clock::time_point begin)
    {
        const Clock::time_point end = Clock::now();
        const Clock::duration took = end - begin;
        const bool counted = ++cycles > kWarmUpCycles;
        if (counted)
            longest = std::max(longest, took);
        Clock::time_point deadline = boundary + period;
        while (deadline < end)
        {
            missed += counted;
            deadline += period;
        }
        boundary = deadline;
        return took;
    }

    Clock::duration longest{};
    int64_t missed = 0;

private:
    int64_t cycles = 0;
    Clock::duration period;
    Clock::time_point boundary;
};

// ---------------------------------------------------------------------------------------------
// The module's VST3 effect as a host holds it: the component and its controller, a processor set
// up for stereo blocks of kPeriodFrames with the side-chain bus, and one block's host buffers.

class Vst3Effect
{
public:
    Vst3Effect() : output(kPeriodFrames), sideChain(kChannels * kPeriodFrames, 0.0f), changes(64, 1)
    {
    }
    ~Vst3Effect()
    {
        if (active)
            activate(false);
        instance.reset();
        module.reset();
    }

    bool open(std::string& error)
    {
        module = offline_host::CVst3Module::load(modulePath(), error);
        if (!module)
            return false;
        IPluginFactory* factory = module->factory();
        PClassInfo info{};
        if (!module->findAudioEffect(info))
        {
            error = "the module has no audio effect class";
            return false;
        }
        instance =
            offline_host::CPluginInstance::create(factory, info.cid, &hostApplication, error);
        if (!instance || !instance->processor() || !instance->controller())
        {
            if (error.empty())
                error = "the effect has no processor or controller";
            return false;
        }
        ProcessSetup setup{kRealtime, kSample32, kPeriodFrames, kRate};
        if (instance->processor()->setupProcessing(setup) != kResultOk)
        {
            error = "setupProcessing refused";
            return false;
        }
        sideChainOn = true;
        if (!arrangeBuses(error))
            return false;
        for (const Setting& setting : kEveryEffectOn)
        {
            const ParamID id = idOf(setting.name);
            if (id == kNoParamId)
            {
                error = std::string("no parameter titled ") + setting.name;
                return false;
            }
            changes.add(id, 0, setting.value);
            instance->controller()->setParamNormalized(id, setting.value);
        }
        activate(true);
        return true;
    }

    // As a host activates and deactivates a VST3 effect: the component, then processing.
    void activate(bool on)
    {
        if (on)
        {
            instance->component()->setActive(true);
            instance->processor()->setProcessing(true);
        }
        else
        {
            instance->processor()->setProcessing(false);
            instance->component()->setActive(false);
        }
        active = on;
    }

    // The side chain connected or disconnected: the host activates or deactivates its bus and
    // sets the arrangements again, which it may do only while the effect is inactive, so it
    // deactivates the effect around them.
    bool changePins(std::string& error)
    {
        activate(false);
        sideChainOn = !sideChainOn;
        const bool arranged = arrangeBuses(error);
        activate(true);
        return arranged;
    }

    // One block of kPeriodFrames, with the settings still pending from open() in the first.
    void process(NoiseInput& input)
    {
        AudioBusBuffers ins[2]{}, outs[1]{};
        ins[0].numChannels = kChannels;
        ins[0].channelBuffers32 = input.next(kPeriodFrames);
        float* side[kChannels] = {sideChain.data(), sideChain.data() + kPeriodFrames};
        ins[1].numChannels = kChannels; // silent whether connected or not
        ins[1].channelBuffers32 = side;
        outs[0].numChannels = kChannels;
        outs[0].channelBuffers32 = output.get();
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = kPeriodFrames;
        data.numInputs = 2;
        data.numOutputs = 1;
        data.inputs = ins;
        data.outputs = outs;
        data.inputParameterChanges = &changes;
        instance->processor()->process(data);
        changes.clear();
    }

private:
    static constexpr ParamID kNoParamId = 0xFFFFFFFFu;

    ParamID idOf(const char* title) const
    {
        IEditController* controller = instance->controller();
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            if (controller->getParameterInfo(i, info) != kResultOk)
                continue;
            std::string ascii;
            for (const char16* c = info.title; *c && ascii.size() < 128; ++c)
                ascii += static_cast<char>(*c < 128 ? *c : '?');
            if (ascii == title)
                return info.id;
        }
        return kNoParamId;
    }

    bool arrangeBuses(std::string& error)
    {
        SpeakerArrangement ins[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
        SpeakerArrangement outs[1] = {SpeakerArr::kStereo};
        IComponent* component = instance->component();
        if (component->getBusCount(kAudio, kInput) < 2)
        {
            error = "the effect has no side-chain input";
            return false;
        }
        component->activateBus(kAudio, kInput, 1, sideChainOn);
        if (instance->processor()->setBusArrangements(ins, 2, outs, 1) != kResultOk)
        {
            error = "setBusArrangements refused";
            return false;
        }
        return true;
    }

    HostApplication hostApplication; // outlives the instance
    std::unique_ptr<offline_host::CVst3Module> module;
    std::unique_ptr<offline_host::CPluginInstance> instance;
    OutputBlock output;
    std::vector<float> sideChain;
    Tarnwick::Hosting::ParameterChanges changes;
    bool sideChainOn = true;
    bool active = false;
};

// ---------------------------------------------------------------------------------------------
// The module's VST 2.4 effect as a host holds it, through VSTPluginMain.

using namespace Tarnwick::Vst2;

intptr_t vst24Host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

class Vst2Effect
{
public:
    Vst2Effect() = default;
    ~Vst2Effect()
    {
        if (effect)
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
    Vst2Effect(const Vst2Effect&) = delete;
    Vst2Effect& operator=(const Vst2Effect&) = delete;

    // Opened, every effect on, set up for stereo blocks of `frames` at kRate and resumed.
    bool open(int32_t frames, std::string& error)
    {
        const std::string library = offline_host::libraryPathOf(modulePath());
        void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL); // kept for the process
        if (!handle)
        {
            const char* reason = dlerror();
            error = "cannot open " + library + ": " + (reason ? reason : "unknown error");
            return false;
        }
        using EntryProc = AEffect* (*)(HostCallback);
        const auto entry = reinterpret_cast<EntryProc>(dlsym(handle, "VSTPluginMain"));
        if (!entry)
        {
            error = "the module exports no VSTPluginMain";
            return false;
        }
        effect = entry(&vst24Host);
        if (!effect || effect->magic != kEffectMagic)
        {
            effect = nullptr;
            error = "VSTPluginMain gave no effect";
            return false;
        }
        dispatch(effOpen);
        for (const Setting& setting : kEveryEffectOn)
        {
            const int32_t index = indexOf(setting.name);
            if (index < 0)
            {
                error = std::string("no parameter titled ") + setting.name;
                return false;
            }
            effect->setParameter(effect, index, static_cast<float>(setting.value));
        }
        for (const char* title : kAutomated)
            automated.push_back(indexOf(title));
        if (std::count(automated.begin(), automated.end(), -1) > 0)
        {
            error = "an automated parameter is missing";
            return false;
        }
        dispatch(effSetSampleRate, 0, static_cast<float>(kRate));
        dispatch(effSetBlockSize, frames);
        mains(true);
        return true;
    }

    void mains(bool on) { dispatch(effMainsChanged, on ? 1 : 0); }

    // A host that powers the effect on and off with the processing calls around the resume.
    void power(bool on)
    {
        if (!on)
            dispatch(effStopProcess);
        mains(on);
        if (on)
            dispatch(effStartProcess);
    }

    // A host's automation: every automated parameter a step along its ramp.
    void automate(int64_t step)
    {
        for (size_t i = 0; i < automated.size(); ++i)
            effect->setParameter(effect, automated[i],
                                 rampValue(step + 17 * static_cast<int64_t>(i)));
    }

    void process(float** inputs, float** outputs, int32_t frames)
    {
        effect->processReplacing(effect, inputs, outputs, frames);
    }

private:
    intptr_t dispatch(int32_t opcode, intptr_t value = 0, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, 0, value, nullptr, opt);
    }

    int32_t indexOf(const char* title) const
    {
        for (int32_t i = 0; i < effect->numParams; ++i)
        {
            VstParameterProperties properties{};
            effect->dispatcher(effect, effGetParameterProperties, i, 0, &properties, 0.0f);
            properties.label[sizeof properties.label - 1] = '\0';
            if (std::strcmp(properties.label, title) == 0)
                return i;
        }
        return -1;
    }

    AEffect* effect = nullptr;
    std::vector<int32_t> automated;
};

// ---------------------------------------------------------------------------------------------
// The models.

// A VST3 host that checks its effect's connected pins on the process thread every cycle and, when
// they change (a side chain connected or disconnected), deactivates the effect, changes its buses
// and activates it again right there, then processes the cycle. One instance; a pin change every
// 30 cycles, after audio has run.
Report ardourVst3PinChange()
{
    constexpr int kChanges = 12;
    constexpr int kCyclesBetween = 30;
    Report report{};
    std::string error;
    Vst3Effect effect;
    NoiseInput input;
    if (!effect.open(error))
        return report.fail(error), report;
    CycleClock clock;
    Clock::duration changeCycles{}, longestPlain{};
    int64_t missedBefore = 0, missedInChanges = 0;
    for (int cycle = 0; cycle < kWarmUpCycles + kChanges * kCyclesBetween; ++cycle)
    {
        const bool change = cycle >= kWarmUpCycles && (cycle - kWarmUpCycles) % kCyclesBetween == 0;
        missedBefore = clock.missed;
        const Clock::time_point begin = clock.start();
        if (change && !effect.changePins(error))
            return report.fail(error), report;
        effect.process(input);
        const Clock::duration took = clock.finish(begin);
        if (change)
            changeCycles += took, missedInChanges += clock.missed - missedBefore;
        else if (cycle >= kWarmUpCycles)
            longestPlain = std::max(longestPlain, took);
    }
    report.add("stall_ms", toMs(clock.longest));
    report.add("change_cycle_ms", toMs(changeCycles) / kChanges);
    report.add("plain_cycle_max_ms", toMs(longestPlain));
    report.add("missed_periods_per_change", static_cast<double>(missedInChanges) / kChanges);
    report.add("changes", kChanges);
    return report;
}

// Returns once a process thread that counts its cycles in `cycles` has run `count` more.
void waitCycles(const std::atomic<int64_t>& cycles, int64_t count)
{
    const int64_t until = cycles.load(std::memory_order_acquire) + count;
    while (cycles.load(std::memory_order_acquire) < until)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
}

// A VST 2.4 host whose process thread runs a disabled insert's automation, setParameter every
// cycle, without processing it. Re-enabling resumes the effect (effMainsChanged 1) on the GUI
// thread and marks the insert active after; the process thread then processes it. Disabling
// marks it inactive, lets two cycles pass and suspends it. The figures are the process thread's.
Report ardourVst2ReEnable()
{
    constexpr int kReEnables = 12;
    Report report{};
    std::string error;
    Vst2Effect effect;
    if (!effect.open(kPeriodFrames, error))
        return report.fail(error), report;
    std::atomic<bool> active{true}, stop{false};
    std::atomic<int64_t> cycles{0};
    CycleClock clock;
    std::thread process(
        [&]
        {
            NoiseInput input;
            OutputBlock output(kPeriodFrames);
            for (int64_t n = 0; !stop.load(std::memory_order_acquire); ++n)
            {
                const Clock::time_point begin = clock.start();
                effect.automate(n);
                if (active.load(std::memory_order_acquire))
                    effect.process(input.next(kPeriodFrames), output.get(), kPeriodFrames);
                clock.finish(begin);
                cycles.store(n + 1, std::memory_order_release);
            }
        });
    Clock::duration resumes{};
    waitCycles(cycles, kWarmUpCycles);
    for (int i = 0; i < kReEnables; ++i)
    {
        waitCycles(cycles, 30); // playing
        active.store(false, std::memory_order_release);
        waitCycles(cycles, 2); // no cycle processes it any more
        effect.mains(false);
        waitCycles(cycles, 20); // disabled, automation playing
        const Clock::time_point begin = Clock::now();
        effect.mains(true);
        resumes += Clock::now() - begin;
        active.store(true, std::memory_order_release);
    }
    waitCycles(cycles, 30);
    stop.store(true, std::memory_order_release);
    process.join();
    report.add("stall_ms", toMs(clock.longest));
    report.add("missed_periods_per_reenable", static_cast<double>(clock.missed) / kReEnables);
    report.add("resume_ms", toMs(resumes) / kReEnables);
    report.add("reenables", kReEnables);
    return report;
}

// An editor host's realtime effects: an audio thread keeps a 0.25 s playback buffer filled in
// batches of 0.05 s, processing blocks of 512 frames through a stack of four effects on a stereo
// track; a device callback drains it in real time, 256 frames at a time. Each effect is a master
// instance, which the host powers but never processes, and the instance that processes the track.
// Switching the stack on powers the eight instances on (effMainsChanged 1, effStartProcess) on
// the audio thread, one after the other; switching it off powers them off. The figures: callbacks that found the buffer short, per switch on, and the least
// audio the buffer held.
Report audacityRealtimeSwitch()
{
    constexpr int kInstances = 4;
    constexpr int32_t kBlock = 512;
    constexpr int64_t kRingFrames = static_cast<int64_t>(0.25 * kRate);
    constexpr int64_t kBatchFrames = static_cast<int64_t>(0.05 * kRate);
    constexpr int kSwitches = 6;
    constexpr double kFirstOff = 0.35, kOffFor = 0.15, kSwitchPeriod = 0.6; // seconds
    Report report{};
    std::string error;
    std::vector<std::unique_ptr<Vst2Effect>> stack, masters;
    for (int i = 0; i < 2 * kInstances; ++i)
    {
        auto& list = i < kInstances ? stack : masters;
        list.push_back(std::make_unique<Vst2Effect>());
        if (!list.back()->open(kBlock, error))
            return report.fail(error), report;
        list.back()->power(false); // open() resumed it
        list.back()->power(true);
    }
    const auto powerAll = [&](bool on)
    {
        for (int i = 0; i < kInstances; ++i)
            masters[i]->power(on), stack[i]->power(on);
    };
    NoiseInput input;
    OutputBlock a(kBlock), b(kBlock);
    // One batch through the stack, or passed through while it is off.
    const auto processBatch = [&](bool on)
    {
        for (int64_t done = 0; done < kBatchFrames; done += kBlock)
        {
            const auto frames =
                static_cast<int32_t>(std::min<int64_t>(kBlock, kBatchFrames - done));
            float** in = input.next(frames);
            if (!on)
                continue;
            float** out = a.get();
            for (auto& effect : stack)
            {
                effect->process(in, out, frames);
                in = out;
                out = out == a.get() ? b.get() : a.get();
            }
        }
    };

    std::atomic<int64_t> produced{0}, consumed{0};
    std::atomic<int> switchesOn{0};
    std::atomic<bool> stop{false};
    int64_t underruns[kSwitches + 1] = {}, missingFrames[kSwitches + 1] = {};
    int64_t lowest = kRingFrames; // the least the callback found once switching began
    while (produced.load() < kRingFrames)
        processBatch(true), produced += kBatchFrames;

    std::thread callback(
        [&]
        {
            CycleClock clock;
            while (!stop.load(std::memory_order_acquire))
            {
                clock.finish(clock.start());
                const int64_t available = produced.load(std::memory_order_acquire) -
                                          consumed.load(std::memory_order_relaxed);
                if (switchesOn.load(std::memory_order_relaxed) > 0)
                    lowest = std::min(lowest, available);
                const int64_t taken = std::min<int64_t>(available, kPeriodFrames);
                consumed.fetch_add(taken, std::memory_order_release);
                if (taken < kPeriodFrames)
                {
                    const int k = switchesOn.load(std::memory_order_acquire);
                    ++underruns[k];
                    missingFrames[k] += kPeriodFrames - taken;
                }
            }
        });

    const Clock::time_point start = Clock::now();
    const auto at = [start](double seconds)
    {
        return start + std::chrono::duration_cast<Clock::duration>(Seconds(seconds));
    };
    bool on = true;
    Clock::duration resumes{}, suspends{}, longestBatch{};
    const Clock::time_point end = at(kFirstOff + kSwitches * kSwitchPeriod);
    for (int k = 0; Clock::now() < end;)
    {
        const Clock::time_point now = Clock::now();
        const double off = kFirstOff + k * kSwitchPeriod;
        if (k == kSwitches)
            ; // the last switch on: playing to the end
        else if (on && now >= at(off))
        {
            powerAll(false);
            suspends += Clock::now() - now;
            on = false;
        }
        else if (!on && now >= at(off + kOffFor))
        {
            switchesOn.store(k + 1, std::memory_order_release);
            const Clock::time_point begin = Clock::now();
            powerAll(true);
            resumes += Clock::now() - begin;
            on = true;
            ++k;
        }
        while (kRingFrames - (produced.load(std::memory_order_relaxed) -
                              consumed.load(std::memory_order_acquire)) >=
               kBatchFrames)
        {
            const Clock::time_point begin = Clock::now();
            processBatch(on);
            longestBatch = std::max(longestBatch, Clock::now() - begin);
            produced.fetch_add(kBatchFrames, std::memory_order_release);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop.store(true, std::memory_order_release);
    callback.join();
    int64_t total = 0, missing = 0, worst = 0;
    for (int k = 1; k <= kSwitches; ++k)
        total += underruns[k], missing += missingFrames[k], worst = std::max(worst, underruns[k]);
    report.add("underruns_per_switch", static_cast<double>(total) / kSwitches);
    report.add("underruns_worst_switch", static_cast<double>(worst));
    report.add("starved_ms_per_switch", 1e3 * static_cast<double>(missing) / kRate / kSwitches);
    report.add("buffer_low_ms", 1e3 * static_cast<double>(lowest) / kRate);
    report.add("underruns_before_switches", static_cast<double>(underruns[0]));
    report.add("switch_on_ms", toMs(resumes) / kSwitches);
    report.add("switch_off_ms", toMs(suspends) / kSwitches);
    report.add("batch_max_ms", toMs(longestBatch));
    report.add("switches", kSwitches);
    return report;
}

// A VST 2.4 host that sets its "activated" flag before it suspends or resumes the effect, on a
// control thread, while its process thread tests the flag with no lock each period and processes
// the effect when it is set: a block can be inside processReplacing while the effect is
// suspended or resumed. The control thread toggles repeatedly, with audio between. The figures:
// the longest cycle, the blocks that ran while a suspend or resume did, and the blocks whose
// output is not audio (NaN, Inf or beyond +36 dBFS).
Report qtractorFlagBeforeCall()
{
    constexpr int kToggles = 16;
    Report report{};
    std::string error;
    Vst2Effect effect;
    if (!effect.open(kPeriodFrames, error))
        return report.fail(error), report;
    std::atomic<bool> activated{true}, stop{false};
    std::atomic<uint64_t> changing{0}; // odd while a suspend or resume runs
    std::atomic<int64_t> cycles{0};
    int64_t blocks = 0, torn = 0, overlapping = 0;
    CycleClock clock;
    std::thread process(
        [&]
        {
            NoiseInput input;
            OutputBlock output(kPeriodFrames);
            for (int64_t n = 0; !stop.load(std::memory_order_acquire); ++n)
            {
                const Clock::time_point begin = clock.start();
                if (activated.load(std::memory_order_relaxed))
                {
                    const uint64_t before = changing.load(std::memory_order_acquire);
                    effect.process(input.next(kPeriodFrames), output.get(), kPeriodFrames);
                    const uint64_t after = changing.load(std::memory_order_acquire);
                    ++blocks;
                    overlapping += (before & 1u) || before != after;
                    torn += output.torn(kPeriodFrames);
                }
                clock.finish(begin);
                cycles.store(n + 1, std::memory_order_release);
            }
        });
    const auto toggle = [&](bool on)
    {
        activated.store(on, std::memory_order_relaxed);
        changing.fetch_add(1, std::memory_order_acq_rel);
        effect.mains(on);
        changing.fetch_add(1, std::memory_order_acq_rel);
    };
    waitCycles(cycles, kWarmUpCycles);
    for (int i = 0; i < kToggles; ++i)
    {
        toggle(false);
        waitCycles(cycles, 4);
        toggle(true);
        waitCycles(cycles, 20); // audio runs, so the next resume follows audio
    }
    stop.store(true, std::memory_order_release);
    process.join();
    report.add("stall_ms", toMs(clock.longest));
    report.add("missed_periods_per_toggle", static_cast<double>(clock.missed) / kToggles);
    report.add("torn_blocks", static_cast<double>(torn));
    report.add("overlapping_blocks", static_cast<double>(overlapping));
    report.add("blocks", static_cast<double>(blocks));
    report.add("toggles", kToggles);
    return report;
}

// ---------------------------------------------------------------------------------------------
// Each model in a child process, which hands its report back through a pipe.

constexpr int kTimeoutSeconds = 120;

Report runIsolated(Report (*model)())
{
    Report report{};
    int fds[2];
    if (pipe(fds) != 0)
        return report.fail("no pipe"), report;
    const pid_t child = fork();
    if (child < 0)
    {
        close(fds[0]);
        close(fds[1]);
        return report.fail("no fork"), report;
    }
    if (child == 0)
    {
        close(fds[0]);
        const Report result = model();
        const char* bytes = reinterpret_cast<const char*>(&result);
        for (size_t done = 0; done < sizeof result;)
        {
            const ssize_t n = write(fds[1], bytes + done, sizeof result - done);
            if (n <= 0)
                _exit(2);
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    size_t got = 0;
    char* bytes = reinterpret_cast<char*>(&report);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kTimeoutSeconds);
    bool hung = false;
    while (got < sizeof report)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
        {
            hung = true;
            break;
        }
        pollfd wait{fds[0], POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            continue;
        const ssize_t n = read(fds[0], bytes + got, sizeof report - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fds[0]);
    if (hung)
        kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (got == sizeof report)
        return report;
    report = Report{};
    if (hung)
    {
        report.fail("the model did not end within the time limit");
        report.add("hung", 1.0);
    }
    else if (WIFSIGNALED(status))
    {
        report.fail(std::string("the model crashed: ") + strsignal(WTERMSIG(status)));
        report.add("crashed", 1.0);
    }
    else
        report.fail("the model ended without a report");
    return report;
}

void runModel(benchmark::State& state, Report (*model)())
{
    Report report{};
    for (auto _ : state)
        report = runIsolated(model);
    for (int i = 0; i < report.count; ++i)
        state.counters[report.figures[i].name] = report.figures[i].value;
    if (report.error[0])
        state.SetLabel(report.error);
}

#define HOST_MODEL(name, model)                                                                    \
    void name(benchmark::State& state)                                                             \
    {                                                                                              \
        runModel(state, model);                                                                    \
    }                                                                                              \
    BENCHMARK(name)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime()

HOST_MODEL(BM_ArdourVst3PinChange, ardourVst3PinChange);
HOST_MODEL(BM_ArdourVst2ReEnableWithAutomation, ardourVst2ReEnable);
HOST_MODEL(BM_AudacityRealtimeSwitchFourInstances, audacityRealtimeSwitch);
HOST_MODEL(BM_QtractorFlagBeforeCall, qtractorFlagBeforeCall);

} // namespace
