// The whole effect through the VST 2.4 entry's processReplacing, as a VST 2.4 host drives it: the
// bridge around the product effect as the module serves it, with the host's setParameter calls
// between blocks. Per case (stereo, 48 kHz) the real-time factor (thread CPU time / audio time)
// and the mean, p99 and max wall-clock time per processReplacing call. Also what a suspend and
// resume after audio costs the host's thread (BM_Vst2SuspendResume).
#include <benchmark/benchmark.h>

#include "bench/block_times.h"

#include "vst2_bridge/vst2_abi.h"
#include "wrapper/plugin_module.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using block_times::countBlockTimes;
using block_times::threadSeconds;

using namespace Tarnwick::Vst2;

constexpr double kRate = 48000.0;
constexpr int32_t kChannels = 2;

// VST 2.4 parameter indices (the control's list index) of continuous controls a host automates;
// a case of n changes per block moves the first n.
constexpr int32_t kAutomated[] = {
    5,   // Volume
    2,   // Trim
    19,  // CabVolL
    20,  // CabVolR
    27,  // Feedback
    28,  // WetLevel
    36,  // Chorus Depth (smoothed)
    97,  // Flanger Depth (smoothed)
    116, // Rev Wet Level
    117, // Rev Gain
};
constexpr auto kMaxChanges = static_cast<int64_t>(std::size(kAutomated));
constexpr int64_t kRampBlocks = 200; // one rise and fall of an automated value

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// The module's VST 2.4 effect, resumed for stereo blocks of `frames` at kRate; closed on leaving.
class ResumedEffect
{
public:
    explicit ResumedEffect(int32_t frames)
        : effect(Steinberg::Vst::Vrel2VST3::createEffectInstance(&hostCallback))
    {
        if (!effect)
            return;
        dispatch(effSetSampleRate, 0, kRate);
        dispatch(effSetBlockSize, frames);
        dispatch(effMainsChanged, 1);
    }
    ~ResumedEffect()
    {
        if (!effect)
            return;
        dispatch(effMainsChanged, 0);
        dispatch(effClose);
    }
    ResumedEffect(const ResumedEffect&) = delete;
    ResumedEffect& operator=(const ResumedEffect&) = delete;

    AEffect* get() const { return effect; }

private:
    intptr_t dispatch(int32_t opcode, intptr_t value = 0, double opt = 0.0)
    {
        return effect->dispatcher(effect, opcode, 0, value, nullptr, static_cast<float>(opt));
    }

    AEffect* effect;
};

// A host's buffers for one processReplacing call, made once: a noise input, the output.
class HostBuffers
{
public:
    explicit HostBuffers(int32_t frames)
        : input(kChannels, std::vector<float>(static_cast<size_t>(frames)))
        , output(input)
    {
        uint32_t seed = 1;
        for (int32_t i = 0; i < frames; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const float noise = 0.25f * (static_cast<float>(seed) / 2147483648.0f - 1.0f);
            input[0][static_cast<size_t>(i)] = noise;
            input[1][static_cast<size_t>(i)] = -noise;
        }
        for (int32_t c = 0; c < kChannels; ++c)
        {
            ins[c] = input[static_cast<size_t>(c)].data();
            outs[c] = output[static_cast<size_t>(c)].data();
        }
    }

    float* ins[kChannels] = {};
    float* outs[kChannels] = {};

private:
    std::vector<std::vector<float>> input, output;
};

// The host's automation: per block, `changes` controls each a step along its own ramp.
class Automation
{
public:
    explicit Automation(int64_t changes) : changes(changes) {}

    void beforeBlock(AEffect* effect)
    {
        for (int64_t i = 0; i < changes; ++i)
            effect->setParameter(effect, kAutomated[i], valueAt(block + 17 * i));
        ++block;
    }

private:
    // A triangle between 0.25 and 0.75: every block a new value, as a host's ramp sends.
    static float valueAt(int64_t step)
    {
        const double phase = static_cast<double>(step % kRampBlocks) / kRampBlocks;
        const double rise = phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase;
        return static_cast<float>(0.25 + 0.5 * rise);
    }

    int64_t changes;
    int64_t block = 0;
};

// Arguments: parameter changes per block, block size. The time is processReplacing's alone;
// the real-time factor counts the host's setParameter calls too.
void BM_Vst2Process(benchmark::State& state)
{
    const int64_t changes = state.range(0);
    const auto frames = static_cast<int32_t>(state.range(1));
    ResumedEffect resumed(frames);
    AEffect* effect = resumed.get();
    if (!effect)
    {
        state.SkipWithError("the module made no VST 2.4 effect");
        return;
    }
    HostBuffers host(frames);
    Automation automation(changes);

    // Half a second first, so that the glides of the first changes have settled.
    for (int64_t done = 0; done < static_cast<int64_t>(kRate / 2); done += frames)
    {
        automation.beforeBlock(effect);
        effect->processReplacing(effect, host.ins, host.outs, frames);
    }

    std::vector<double> blockSeconds;
    blockSeconds.reserve(static_cast<size_t>(state.max_iterations));
    const double cpuStart = threadSeconds();
    for (auto _ : state)
    {
        automation.beforeBlock(effect);
        const auto start = std::chrono::steady_clock::now();
        effect->processReplacing(effect, host.ins, host.outs, frames);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(host.outs[0][0]);
        state.SetIterationTime(took.count());
        blockSeconds.push_back(took.count());
    }
    const double cpuSeconds = threadSeconds() - cpuStart;

    const double audioSeconds = static_cast<double>(blockSeconds.size()) * frames / kRate;
    state.counters["rtf"] = cpuSeconds / audioSeconds;
    countBlockTimes(state, blockSeconds);
    state.SetLabel("48000 Hz stereo block " + std::to_string(frames) + ", " +
                   std::to_string(changes) + (changes == 1 ? " change" : " changes") +
                   " per block");
}

// Host parameter indices of the effects' switches.
constexpr int32_t kEffectSwitches[] = {29, 30, 40, 69, 74, 76, 83, 94, 102, 108, 113, 115};

// effMainsChanged(0) and then (1) after a block of audio, at 48 kHz and block 512 with every
// effect on, timed together by the wall clock and the thread's CPU time. Argument: how many of
// the automated values the host sets in between (as automation goes on while an insert is
// disabled); those calls are not timed.
void BM_Vst2SuspendResume(benchmark::State& state)
{
    constexpr int32_t kFrames = 512;
    const int64_t values = state.range(0);
    ResumedEffect resumed(kFrames);
    AEffect* effect = resumed.get();
    if (!effect)
    {
        state.SkipWithError("the module made no VST 2.4 effect");
        return;
    }
    auto mains = [effect](intptr_t on)
    {
        effect->dispatcher(effect, effMainsChanged, 0, on, nullptr, 0.0f);
    };
    HostBuffers host(kFrames);
    for (int32_t index : kEffectSwitches)
        effect->setParameter(effect, index, 1.0f);
    effect->processReplacing(effect, host.ins, host.outs, kFrames);
    double cpuSeconds = 0.0;
    int64_t round = 0;
    for (auto _ : state)
    {
        effect->processReplacing(effect, host.ins, host.outs, kFrames);
        double cpuStart = threadSeconds();
        auto start = std::chrono::steady_clock::now();
        mains(0);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        cpuSeconds += threadSeconds() - cpuStart;
        for (int64_t i = 0; i < values; ++i)
            effect->setParameter(effect, kAutomated[i], (round + i) % 2 ? 0.25f : 0.75f);
        ++round;
        cpuStart = threadSeconds();
        start = std::chrono::steady_clock::now();
        mains(1);
        took += std::chrono::steady_clock::now() - start;
        cpuSeconds += threadSeconds() - cpuStart;
        state.SetIterationTime(took.count());
    }
    state.counters["cpu_ms"] =
        benchmark::Counter(1e3 * cpuSeconds, benchmark::Counter::kAvgIterations);
    state.SetLabel("48000 Hz stereo block 512, every effect on, " + std::to_string(values) +
                   (values == 1 ? " value" : " values") + " set while suspended");
}

// Each case runs four seconds of audio, or TARNWICK_BENCH_SECONDS (for profiling).
void registerCases()
{
    const char* secondsText = std::getenv("TARNWICK_BENCH_SECONDS");
    const int64_t seconds = secondsText ? std::max(1L, std::atol(secondsText)) : 4;
    for (int64_t changes : {int64_t{0}, int64_t{1}, kMaxChanges})
        for (int64_t frames : {64, 256})
            benchmark::RegisterBenchmark("BM_Vst2Process", BM_Vst2Process)
                ->Args({changes, frames})
                ->Iterations(seconds * static_cast<int64_t>(kRate) / frames)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
    for (int64_t values : {int64_t{0}, kMaxChanges})
        benchmark::RegisterBenchmark("BM_Vst2SuspendResume", BM_Vst2SuspendResume)
            ->Arg(values)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
}

const bool registered = (registerCases(), true);

} // namespace
