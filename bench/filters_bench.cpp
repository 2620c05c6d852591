// Per-sample cost of the small filters: mean ns per sample on noise and on a decaying tail
// (loud input, then silence), and the worst and 99th-percentile single sample.
#include "dsp/dc_blocker.h"
#include "dsp/dc_blocker_stereo.h"
#include "dsp/dist_gain_filter.h"
#include "dsp/dist_tone_filter.h"
#include "dsp/stage_filter_a.h"
#include "dsp/stage_filter_b.h"
#include "dsp/stage_filter_c.h"
#include "dsp/state_variable_filter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <complex>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int kSampleRate = 48000;
constexpr size_t kBlock = 4096;

std::vector<double> makeNoise(size_t count)
{
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> out(count);
    for (double& v : out)
        v = dist(rng);
    return out;
}

const std::vector<double>& noise()
{
    static const std::vector<double> n = makeNoise(kBlock);
    return n;
}

// Mean cost per sample, on noise or, after one loud block, on silence: the tail runs through
// the range where unguarded filters would produce subnormal numbers.
template <class Filter, class Step>
void meanCost(benchmark::State& state, const Filter& prototype, Step step, bool tail)
{
    Filter f = prototype;
    const std::vector<double> silence(kBlock, 0.0);
    const std::vector<double>& input = tail ? silence : noise();
    if (tail)
        for (double x : noise())
            step(f, x);
    for (auto _ : state)
    {
        for (double x : input)
            benchmark::DoNotOptimize(step(f, x));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBlock));
    // Seconds per sample, shown with an SI prefix ("3.1n" is 3.1 ns).
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Times every call: noise, then a long silence, repeatedly. The clock's own cost (the
// cheapest empty measurement) is subtracted.
template <class Filter, class Step>
void singleSampleCost(benchmark::State& state, const Filter& prototype, Step step)
{
    using Clock = std::chrono::steady_clock;
    double overhead = 1e9;
    for (int i = 0; i < 10000; ++i)
    {
        const auto t0 = Clock::now();
        const auto t1 = Clock::now();
        overhead = std::min(overhead, std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    Filter f = prototype;
    std::vector<double> times;
    times.reserve(1 << 20);
    size_t n = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 64; ++i, ++n)
        {
            const double x = (n / kBlock) % 8 == 0 ? noise()[n % kBlock] : 0.0;
            const auto t0 = Clock::now();
            benchmark::DoNotOptimize(step(f, x));
            const auto t1 = Clock::now();
            if (times.size() < times.capacity())
                times.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() -
                                overhead);
        }
    }
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["worst_ns"] = std::max(0.0, times.back());
    state.counters["p99_ns"] = std::max(0.0, times[times.size() * 99 / 100]);
    state.counters["median_ns"] = std::max(0.0, times[times.size() / 2]);
}

template <class Filter, class Step>
void registerFilter(const std::string& name, const Filter& prototype, Step step)
{
    benchmark::RegisterBenchmark((name + "/noise").c_str(), [=](benchmark::State& st)
                                 { meanCost(st, prototype, step, false); });
    benchmark::RegisterBenchmark((name + "/tail").c_str(), [=](benchmark::State& st)
                                 { meanCost(st, prototype, step, true); });
    benchmark::RegisterBenchmark((name + "/single_sample").c_str(), [=](benchmark::State& st)
                                 { singleSampleCost(st, prototype, step); });
}

const auto mono = [](auto& f, double x)
{
    return f.process(x);
};

const bool registered = []
{
    registerFilter("DCBlocker", CDCBlocker(5.0, kSampleRate), mono);
    registerFilter("DCBlockerStereo", CDCBlockerStereo(5.0, kSampleRate),
                   [](CDCBlockerStereo& f, double x)
                   {
                       f.process(std::complex<double>(x, -x));
                       return f.getOutput().real();
                   });
    CDistGainFilter gain(0.0, kSampleRate, 0);
    gain.init(0, 0, 0, 0.5, kSampleRate);
    registerFilter("DistGainFilter", gain, mono);
    CDistToneFilter tone(0.5, kSampleRate, 0);
    tone.init(4, 0, 0.5, 1.0, kSampleRate);
    registerFilter("DistToneFilter", tone, mono);
    registerFilter("StageFilterA", CStageFilterA(kSampleRate, 0), mono);
    CStageFilterB stageB(0.0, kSampleRate, 0);
    stageB.init(0, 0, 0.5, kSampleRate);
    registerFilter("StageFilterB", stageB, mono);
    registerFilter("StageFilterC", CStageFilterC(kSampleRate, 0), mono);
    registerFilter("StateVariableFilter", CStateVariableFilter(440.0, kSampleRate, 0.5), mono);
    return true;
}();

} // namespace
