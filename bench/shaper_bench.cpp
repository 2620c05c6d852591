// ns per sample of the table shapers over a sine that runs a little past the table's ends.
#include "dsp/dist_clip_stage.h"
#include "dsp/high_gain_shaper.h"
#include "dsp/power_amp_shaper.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

constexpr int kBlock = 4096;

std::vector<double> testSignal(double amplitude)
{
    std::vector<double> x(kBlock);
    for (int i = 0; i < kBlock; ++i)
        x[i] = amplitude * std::sin(2.0 * M_PI * 7.0 * i / kBlock);
    return x;
}

template <class Shaper>
void runShaper(benchmark::State& state, Shaper& shaper)
{
    const std::vector<double> x = testSignal(state.range(0) / 100.0);
    double sum = 0.0;
    for (auto _ : state)
    {
        for (double v : x)
        {
            shaper.process(v);
            sum += shaper.getOutput();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(kBlock) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DistClipStage(benchmark::State& state)
{
    CDistClipStage shaper;
    shaper.selectCurve(1);
    runShaper(state, shaper);
}

void BM_HighGainShaper(benchmark::State& state)
{
    CHighGainShaper shaper;
    shaper.selectCurve(2);
    runShaper(state, shaper);
}

void BM_PowerAmpShaper(benchmark::State& state)
{
    CPowerAmpShaper shaper;
    runShaper(state, shaper);
}

} // namespace

// Argument: peak amplitude in percent (90: inside the table; 150: a third of the time beyond it).
BENCHMARK(BM_DistClipStage)->Arg(90)->Arg(150);
BENCHMARK(BM_HighGainShaper)->Arg(90)->Arg(150);
BENCHMARK(BM_PowerAmpShaper)->Arg(90)->Arg(150);
