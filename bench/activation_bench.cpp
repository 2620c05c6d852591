// What an activation costs the host's thread, through the VST3 Processor carrying the product
// effect: a deactivation and activation at the same rate after a block of audio and after
// seconds of it (every delay line then written over its whole length), and one with a set-up at
// another rate between them. Every effect is on, the cabinet in, so that all objects hold audio.
// BM_ClearMemory gives this machine's rate of writing zeros, the floor of what clearing costs:
// after seconds of audio the reset writes about 7.5 MB at 48 kHz (the six modulation lines,
// 4.6 MB; the amplifier's echo line, 1.5 MB; the convolution blocks and rings, 1.2 MB; the
// reverb and multi-tap rings), after one block about 1.4 MB.
#include <benchmark/benchmark.h>

#include "bench/block_times.h"

#include "vst3_hosting/parameter_changes.h"
#include "wrapper/processor.h"

#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using Vrel2VST3::Processor;

constexpr int32 kChannels = 2;
constexpr int32 kFrames = 512;
constexpr double kRate = 48000.0;
constexpr double kOtherRate = 44100.0;

// Host parameter IDs (the list index) of the effects' switches.
constexpr ParamID kEffectSwitches[] = {29, 30, 40, 69, 74, 76, 83, 94, 102, 108, 113, 115};

// A stereo Processor, set up and active, with one block buffer pair for the host's calls.
class Host
{
public:
    Host() : processor(new Processor()), input(kChannels * kFrames), output(input)
    {
        processor->initialize(&hostApplication);
        setUp(kRate);
        SpeakerArrangement ins[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
        SpeakerArrangement outs[1] = {SpeakerArr::kStereo};
        processor->setBusArrangements(ins, 2, outs, 1);
        processor->setActive(true);
        uint32_t seed = 1;
        for (float& sample : input)
        {
            seed = seed * 1664525u + 1013904223u;
            sample = 0.25f * (static_cast<float>(seed) / 2147483648.0f - 1.0f);
        }
        for (int32 c = 0; c < kChannels; ++c)
        {
            ins_[c] = input.data() + c * kFrames;
            outs_[c] = output.data() + c * kFrames;
        }
        in.numChannels = out.numChannels = kChannels;
        in.channelBuffers32 = ins_;
        out.channelBuffers32 = outs_;
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = kFrames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        data.inputParameterChanges = &changes;
        for (ParamID id : kEffectSwitches)
            changes.add(id, 0, 1.0);
        processor->process(data);
        changes.clear();
    }
    ~Host()
    {
        processor->setActive(false);
        processor->terminate();
        processor->release();
    }

    void setUp(double rate)
    {
        ProcessSetup setup{kRealtime, kSample32, kFrames, rate};
        processor->setupProcessing(setup);
    }
    void play() { processor->process(data); }
    Processor* operator->() const { return processor; }

private:
    HostApplication hostApplication;
    Processor* processor;
    std::vector<float> input, output;
    float* ins_[kChannels] = {};
    float* outs_[kChannels] = {};
    AudioBusBuffers in{}, out{};
    Tarnwick::Hosting::ParameterChanges changes{16, 1};
    ProcessData data{};
};

// Times `reactivate` alone, by the wall clock and the thread's CPU time; `before` and `blocks`
// blocks of audio run ahead of each.
template <class Before, class Reactivate>
void timeActivations(benchmark::State& state, Before before, Reactivate reactivate, int blocks = 1)
{
    Host host;
    double cpuSeconds = 0.0;
    for (auto _ : state)
    {
        before(host);
        for (int b = 0; b < blocks; ++b)
            host.play();
        const double cpuStart = block_times::threadSeconds();
        const auto start = std::chrono::steady_clock::now();
        reactivate(host);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        cpuSeconds += block_times::threadSeconds() - cpuStart;
        state.SetIterationTime(took.count());
    }
    // The thread's own time, which other processes on the machine disturb less than the wall's.
    state.counters["cpu_ms"] =
        benchmark::Counter(1e3 * cpuSeconds, benchmark::Counter::kAvgIterations);
}

void BM_ActivateSameRate(benchmark::State& state)
{
    timeActivations(
        state, [](Host&) {},
        [](Host& host)
        {
            host->setActive(false);
            host->setActive(true);
        });
}

// Three seconds of audio ahead of each: every line, two seconds long at most, is written through.
void BM_ActivateSameRateAfterSeconds(benchmark::State& state)
{
    constexpr int kBlocks = static_cast<int>(3 * kRate) / kFrames;
    timeActivations(
        state, [](Host&) {},
        [](Host& host)
        {
            host->setActive(false);
            host->setActive(true);
        },
        kBlocks);
}

// Zeros written over a buffer of state.range(0) bytes, as a clear of that much line memory.
void BM_ClearMemory(benchmark::State& state)
{
    std::vector<char> buffer(static_cast<size_t>(state.range(0)), 1);
    for (auto _ : state)
    {
        std::memset(buffer.data(), 0, buffer.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Back to 48 kHz from the other rate, which the untimed part moves to.
void BM_ActivateNewRate(benchmark::State& state)
{
    const auto moveTo = [](double rate)
    {
        return [rate](Host& host)
        {
            host->setActive(false);
            host.setUp(rate);
            host->setActive(true);
        };
    };
    timeActivations(state, moveTo(kOtherRate), moveTo(kRate));
}

BENCHMARK(BM_ActivateSameRate)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ActivateSameRateAfterSeconds)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(40)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ClearMemory)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ActivateNewRate)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
