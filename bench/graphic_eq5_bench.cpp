// Graphic equaliser costs: per sample, worst single sample, and the control changes.
#include "dsp/graphic_eq5.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace
{

constexpr int kRate = 44100;

// The shared setup: builds the equaliser, then sets each band's decay to 0.0 at kRate.
std::unique_ptr<CGraphicEQ5> audibleEq()
{
    auto eq = std::make_unique<CGraphicEQ5>(0, kRate, 0, 2048, 2048, 64, 0);
    for (int band = 0; band < CGraphicEQ5::kBandCount; ++band)
        eq->setBandDecay(band, 0.0, kRate);
    return eq;
}

// Fixed seed 1, so every benchmark gets the same noise, uniform in [-1, 1).
std::vector<double> noise(size_t n)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x)
        v = u(rng);
    return x;
}

void BM_EqProcess(benchmark::State& state)
{
    auto eq = audibleEq();
    const std::vector<double> x = noise(4096);
    for (auto _ : state)
    {
        for (double v : x)
        {
            // process takes the sample. The result is read back through getOutput.
            eq->process(v);
            benchmark::DoNotOptimize(eq->getOutput());
        }
    }
    state.counters["ns/sample"] =
        benchmark::Counter(double(state.iterations()) * double(x.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EqProcess);

// The same with new gains in the middle of every block: no partition spectrum is ever current,
// so every block transforms its taps (and every block re-sums the response besides).
void BM_EqProcessGainsEveryBlock(benchmark::State& state)
{
    auto eq = audibleEq();
    const std::vector<double> x = noise(4096);
    double g = 0.5;
    for (auto _ : state)
    {
        for (size_t i = 0; i < x.size(); ++i)
        {
            // Sample 32 of every 64, so 64 gain changes per pass over the 4096 samples.
            if (i % 64 == 32)
            {
                eq->setBandGains(g, 1.0, 1.5, 0.75, 1.25);
                // Alternates the first band between 0.5 and 0.6, so every call differs from the
                // previous gains.
                g = g == 0.5 ? 0.6 : 0.5;
            }
            eq->process(x[i]);
            benchmark::DoNotOptimize(eq->getOutput());
        }
    }
    state.counters["ns/sample"] =
        benchmark::Counter(double(state.iterations()) * double(x.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EqProcessGainsEveryBlock);

// Each sample timed alone (the clock read adds a few tens of ns): the block-end sample carries
// the three transforms.
void BM_EqWorstSample(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    auto eq = audibleEq();
    const std::vector<double> x = noise(64 * 64);
    std::vector<double> times(x.size()), all;
    // With Iterations(200) this reserves 200 × 4096 = 819200 times, so push_back does not
    // reallocate during the run.
    all.reserve(size_t(state.max_iterations) * x.size());
    double worst = 0, blockEnd = 0, other = 0;
    long blockEnds = 0, others = 0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < x.size(); ++i)
        {
            const auto start = Clock::now();
            eq->process(x[i]);
            benchmark::DoNotOptimize(eq->getOutput());
            times[i] = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        }
        for (size_t i = 0; i < times.size(); ++i)
        {
            worst = std::max(worst, times[i]);
            all.push_back(times[i]);
            // The last sample of each 64-sample block (i = 63, 127, …) is averaged separately from
            // the rest.
            if (i % 64 == 63)
            {
                blockEnd += times[i];
                ++blockEnds;
            }
            else
            {
                other += times[i];
                ++others;
            }
        }
    }
    // With 819200 times the index is 818380. nth_element puts that value in place without a full
    // sort.
    const size_t p999 = all.size() * 999 / 1000;
    std::nth_element(all.begin(), all.begin() + long(p999), all.end());
    state.counters["worst_ns"] = worst;
    state.counters["p99.9_ns"] = all.empty() ? 0.0 : all[p999];
    // max(1L, …) keeps the mean defined when a group is empty.
    state.counters["block_end_mean_ns"] = blockEnd / double(std::max(1L, blockEnds));
    state.counters["other_mean_ns"] = other / double(std::max(1L, others));
}
BENCHMARK(BM_EqWorstSample)->Iterations(200);

void BM_EqGainChange(benchmark::State& state)
{
    auto eq = audibleEq();
    double g = 0.5;
    for (auto _ : state)
    {
        eq->setBandGains(g, 1.0, 1.5, 0.75, 1.25);
        // Alternating the gain makes each call a real change rather than a repeat.
        g = g == 0.5 ? 0.6 : 0.5;
        // Reading one tap of the response keeps the recomputation from being optimised away.
        benchmark::DoNotOptimize(eq->impulseResponse()[7]);
    }
}
BENCHMARK(BM_EqGainChange);

void BM_EqDecayWindow(benchmark::State& state)
{
    auto eq = audibleEq();
    for (auto _ : state)
    {
        eq->setBand3Decay(20.0, kRate);
        benchmark::DoNotOptimize(eq->impulseResponse()[7]);
    }
}
BENCHMARK(BM_EqDecayWindow);

void BM_EqRedesign(benchmark::State& state)
{
    auto eq = audibleEq();
    int rate = 48000;
    for (auto _ : state)
    {
        eq->design(0, rate);
        // Alternates the rate, so consecutive design calls never see the same rate twice in a row.
        rate = rate == 48000 ? 44100 : 48000;
        benchmark::DoNotOptimize(eq->impulseResponse()[7]);
    }
}
BENCHMARK(BM_EqRedesign);

} // namespace
