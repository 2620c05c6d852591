// The whole effect through the VST3 process call of the Processor carrying the product effect,
// as a host drives it: per configuration, sample rate, layout and block size, the real-time
// factor (thread CPU time / audio time) and the mean, p99 and max wall-clock time per block.
// BM_FixedWork gives the same block statistics for fixed arithmetic, as the machine's floor.
#include <benchmark/benchmark.h>

#include "bench/block_times.h"

#include "vst3_hosting/parameter_changes.h"
#include "wrapper/processor.h"

#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace
{

using block_times::countBlockTimes;
using block_times::threadSeconds;

using namespace Steinberg;
using namespace Steinberg::Vst;
using Vrel2VST3::Processor;

// Host parameter IDs (the list index) of the controls the configurations set.
enum ParameterIndex : ParamID
{
    kWidth = 22,
    kFullEco = 25,
    kDelayOffOn = 29,
    kTremoloOffOn = 30,
    kPower = 34,
    kChorusOffOn = 40,
    kAmpModel = 43,
    kDistOffOn = 69,
    kScFilterOffOn = 74,
    kCompressorOffOn = 76,
    kPhaserOffOn = 83,
    kEq5OffOn = 94,
    kFlangerOffOn = 102,
    kVibratoOffOn = 108,
    kTdOffOn = 113,
    kReverbOffOn = 115,
};

using Settings = std::vector<std::pair<ParamID, ParamValue>>;

const Settings& everyEffectOn()
{
    static const Settings settings = {
        {kDistOffOn, 1.0},   {kEq5OffOn, 1.0},        {kPhaserOffOn, 1.0},   {kFlangerOffOn, 1.0},
        {kChorusOffOn, 1.0}, {kVibratoOffOn, 1.0},    {kDelayOffOn, 1.0},    {kTdOffOn, 1.0},
        {kReverbOffOn, 1.0}, {kCompressorOffOn, 1.0}, {kScFilterOffOn, 1.0}, {kTremoloOffOn, 1.0},
    };
    return settings;
}

enum Configuration
{
    kDefaults,
    kEconomy,
    kWorstCase,
    kEffectsAll,
    kBypass,
};

const char* const kConfigurationNames[] = {"defaults", "economy", "worst_case", "effects_all",
                                           "bypass"};

// Normalised values: a switch of n steps at step k is k / n.
Settings settingsOf(Configuration configuration)
{
    Settings settings;
    switch (configuration)
    {
        case kDefaults:
            break;
        case kEconomy:
            settings = {{kFullEco, 1.0}};
            break;
        case kWorstCase: // the highest-gain model on the full engine, widest stereo
            settings = everyEffectOn();
            settings.insert(settings.end(), {{kAmpModel, 1.0}, {kWidth, 1.0}});
            break;
        case kEffectsAll:
            settings = everyEffectOn();
            settings.push_back({kPower, 2.0 / 3.0});
            break;
        case kBypass:
            settings = {{kPower, 1.0}};
            break;
    }
    return settings;
}

// A host's side of one process call, made once and reused for every block.
class HostSide
{
public:
    HostSide(int32 channels, int32 frames, double rate)
        : input(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)))
        , output(input)
    {
        uint32_t seed = 1;
        for (int32 i = 0; i < frames; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const float noise = 0.25f * (static_cast<float>(seed) / 2147483648.0f - 1.0f);
            for (int32 c = 0; c < channels; ++c)
                input[static_cast<size_t>(c)][static_cast<size_t>(i)] = c ? -noise : noise;
        }
        for (int32 c = 0; c < channels; ++c)
        {
            ins[c] = input[static_cast<size_t>(c)].data();
            outs[c] = output[static_cast<size_t>(c)].data();
        }
        in.numChannels = out.numChannels = channels;
        in.channelBuffers32 = ins;
        out.channelBuffers32 = outs;
        context.sampleRate = rate;
        context.tempo = 120.0;
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        data.inputParameterChanges = &inChanges;
        data.outputParameterChanges = &outChanges;
        data.processContext = &context;
    }

    ProcessData& next()
    {
        inChanges.clear();
        outChanges.clear();
        in.silenceFlags = out.silenceFlags = 0;
        context.projectTimeSamples += data.numSamples;
        return data;
    }

    // The next block, carrying `settings` at its first frame.
    ProcessData& nextWith(const Settings& settings)
    {
        ProcessData& block = next();
        for (const auto& setting : settings)
            inChanges.add(setting.first, 0, setting.second);
        return block;
    }

private:
    std::vector<std::vector<float>> input, output;
    float* ins[2] = {};
    float* outs[2] = {};
    AudioBusBuffers in{}, out{};
    Tarnwick::Hosting::ParameterChanges inChanges{32, 1};
    Tarnwick::Hosting::ParameterChanges outChanges{16, 1};
    ProcessContext context{};
    ProcessData data{};
};

// A prepared, active Processor; released on leaving.
class ActiveProcessor
{
public:
    ActiveProcessor(int32 channels, int32 frames, double rate) : processor(new Processor())
    {
        processor->initialize(&hostApplication);
        ProcessSetup setup{kRealtime, kSample32, frames, rate};
        processor->setupProcessing(setup);
        const SpeakerArrangement layout = channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
        const int32 inCount = processor->getBusCount(kAudio, kInput);
        const int32 outCount = processor->getBusCount(kAudio, kOutput);
        std::vector<SpeakerArrangement> ins(static_cast<size_t>(inCount), layout);
        std::vector<SpeakerArrangement> outs(static_cast<size_t>(outCount), layout);
        processor->setBusArrangements(ins.data(), inCount, outs.data(), outCount);
        processor->setActive(true);
        processor->setProcessing(true);
    }
    ~ActiveProcessor()
    {
        processor->setProcessing(false);
        processor->setActive(false);
        processor->terminate();
        processor->release();
    }
    Processor* operator->() const { return processor; }

private:
    HostApplication hostApplication;
    Processor* processor;
};

// Arguments: configuration, sample rate, channels, block size.
void BM_Process(benchmark::State& state)
{
    const auto configuration = static_cast<Configuration>(state.range(0));
    const auto rate = static_cast<double>(state.range(1));
    const auto channels = static_cast<int32>(state.range(2));
    const auto frames = static_cast<int32>(state.range(3));
    ActiveProcessor processor(channels, frames, rate);
    HostSide host(channels, frames, rate);

    // The settings in the first block, then half a second so every glide has settled.
    processor->process(host.nextWith(settingsOf(configuration)));
    for (int64_t done = frames; done < static_cast<int64_t>(rate / 2); done += frames)
        processor->process(host.next());

    std::vector<double> blockSeconds;
    blockSeconds.reserve(static_cast<size_t>(state.max_iterations));
    const double cpuStart = threadSeconds();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(processor->process(host.next()));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        blockSeconds.push_back(took.count());
    }
    const double cpuSeconds = threadSeconds() - cpuStart;

    const double audioSeconds = static_cast<double>(blockSeconds.size()) * frames / rate;
    state.counters["rtf"] = cpuSeconds / audioSeconds;
    countBlockTimes(state, blockSeconds);
    state.SetLabel(std::string(kConfigurationNames[configuration]) + " " +
                   std::to_string(state.range(1)) + " Hz " + (channels == 1 ? "mono" : "stereo") +
                   " block " + std::to_string(frames));
}

// A dependent chain of multiplies and adds: no memory traffic, the same work every call.
double fixedWork(int64_t steps)
{
    double x = 1.0;
    for (int64_t i = 0; i < steps; ++i)
    {
        x = x * 1.0000001 + 1e-9;
        benchmark::DoNotOptimize(x);
    }
    return x;
}

double secondsOf(int64_t steps)
{
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(fixedWork(steps));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

// The machine's own floor for the block statistics: blocks of identical arithmetic lasting about
// the argument in microseconds. Whatever p99 exceeds here comes from the machine (interrupts,
// the hypervisor), not from the work. Argument: target microseconds per block.
void BM_FixedWork(benchmark::State& state)
{
    constexpr int64_t kProbeSteps = 100000;
    std::vector<double> probes;
    for (int i = 0; i < 101; ++i)
        probes.push_back(secondsOf(kProbeSteps));
    std::nth_element(probes.begin(), probes.begin() + 50, probes.end());
    const double stepsPerSecond = static_cast<double>(kProbeSteps) / probes[50];
    const auto steps =
        static_cast<int64_t>(1e-6 * static_cast<double>(state.range(0)) * stepsPerSecond);

    std::vector<double> blockSeconds;
    blockSeconds.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state)
        blockSeconds.push_back(secondsOf(steps));
    countBlockTimes(state, blockSeconds);
}

// Each case runs four seconds of audio, or TARNWICK_BENCH_SECONDS (for profiling).
void registerCases()
{
    const char* secondsText = std::getenv("TARNWICK_BENCH_SECONDS");
    const int64_t seconds = secondsText ? std::max(1L, std::atol(secondsText)) : 4;
    for (int64_t configuration = kDefaults; configuration <= kBypass; ++configuration)
        for (int64_t rate : {44100, 48000, 96000})
            for (int64_t channels : {2, 1})
                for (int64_t frames : {32, 256, 1024})
                    benchmark::RegisterBenchmark("BM_Process", BM_Process)
                        ->Args({configuration, rate, channels, frames})
                        ->Iterations(seconds * rate / frames)
                        ->Unit(benchmark::kMicrosecond);
    for (int64_t micros : {5, 10, 20, 40, 130, 520})
        benchmark::RegisterBenchmark("BM_FixedWork", BM_FixedWork)
            ->Arg(micros)
            ->Iterations(seconds * 1000000 / 20 / micros)
            ->Unit(benchmark::kMicrosecond);
}

const bool registered = (registerCases(), true);

} // namespace
