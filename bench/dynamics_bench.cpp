// ns per sample of the delay, reverb, envelope and dynamics blocks, one sample per call, and of
// the delay and reverb over runs of frames as the effect runs them.
#include <benchmark/benchmark.h>

#include <complex>
#include <cstdint>
#include <vector>

#include "dsp/dynamics_processor.h"
#include "dsp/env_follower.h"
#include "dsp/env_follower_rms.h"
#include "dsp/multi_tap_delay.h"
#include "dsp/reverb.h"
#include "dsp/stereo_delay.h"

namespace
{

constexpr int kBlock = 4096;

// Uniform noise in [-amplitude, amplitude), repeatable.
std::vector<double> noise(double amplitude, uint32_t seed = 1)
{
    std::vector<double> x(kBlock);
    for (double& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = amplitude * (static_cast<double>(seed) / 2147483648.0 - 1.0);
    }
    return x;
}

void perSample(benchmark::State& state)
{
    // Seconds per sample, printed with an SI prefix (n = ns).
    state.counters["per_sample"] = benchmark::Counter(
        kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StereoDelay(benchmark::State& state)
{
    CStereoDelay delay(44100, static_cast<double>(state.range(0)), 60.0, 30.0);
    const std::vector<double> l = noise(0.5, 1), r = noise(0.5, 2);
    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
            delay.process({l[i], r[i]});
        benchmark::DoNotOptimize(delay.getOutput());
    }
    perSample(state);
}
BENCHMARK(BM_StereoDelay)->Arg(45)->Arg(1000);

void BM_MultiTapDelay(benchmark::State& state)
{
    // Feedback 100 %: the bounded loop path.
    CMultiTapDelay delay(44100, static_cast<double>(state.range(0)), 100.0, 50.0);
    const std::vector<double> x = noise(0.5);
    for (auto _ : state)
    {
        for (double v : x)
            delay.process(v);
        benchmark::DoNotOptimize(delay.getOutput());
    }
    perSample(state);
}
BENCHMARK(BM_MultiTapDelay)->Arg(1)->Arg(500)->Arg(2000);

// Args: delay in ms, frames per run.
void BM_MultiTapDelayRun(benchmark::State& state)
{
    CMultiTapDelay delay(44100, static_cast<double>(state.range(0)), 100.0, 50.0);
    const int length = static_cast<int>(state.range(1));
    const std::vector<double> x = noise(0.5);
    std::vector<double> run(kBlock);
    for (auto _ : state)
    {
        run = x;
        for (int first = 0; first < kBlock; first += length)
            CMultiTapDelay::processFrames(delay, nullptr, run.data() + first, nullptr, length);
        benchmark::DoNotOptimize(run.data());
    }
    perSample(state);
}
BENCHMARK(BM_MultiTapDelayRun)
    ->Args({1, 256})
    ->Args({500, 256})
    ->Args({2000, 256})
    ->Args({500, 32});

// The effect's reverb at the given rate: combs of 26.83 to 40.49 ms, all-passes of 2.5 and 3 ms.
CReverb productReverb(int rate)
{
    const double ms = rate * 0.001;
    return CReverb(rate, 26.83 * ms, -0.69, 36.38 * ms, -0.6, 39.83 * ms, -0.58, 40.49 * ms, -0.57,
                   2.5 * ms, -0.6, 3.0 * ms, -0.6);
}

void BM_Reverb(benchmark::State& state)
{
    CReverb reverb = productReverb(static_cast<int>(state.range(0)));
    const std::vector<double> x = noise(0.5);
    for (auto _ : state)
    {
        for (double v : x)
            reverb.process(v);
        benchmark::DoNotOptimize(reverb.getOutput());
    }
    perSample(state);
}
BENCHMARK(BM_Reverb)->Arg(48000)->Arg(96000);

// Args: sample rate, frames per run.
void BM_ReverbRun(benchmark::State& state)
{
    CReverb reverb = productReverb(static_cast<int>(state.range(0)));
    const int length = static_cast<int>(state.range(1));
    const std::vector<double> x = noise(0.5);
    std::vector<double> y(kBlock);
    for (auto _ : state)
    {
        for (int first = 0; first < kBlock; first += length)
            CReverb::processFrames(reverb, nullptr, x.data() + first, nullptr, y.data() + first,
                                   nullptr, length);
        benchmark::DoNotOptimize(y.data());
    }
    perSample(state);
}
BENCHMARK(BM_ReverbRun)->Args({48000, 256})->Args({96000, 256})->Args({96000, 32});

template <class Follower>
void BM_Follower(benchmark::State& state)
{
    Follower follower(5.0, 50.0, 44100, 0);
    const std::vector<double> x = noise(0.5);
    for (auto _ : state)
    {
        for (double v : x)
        {
            follower.process(v);
            benchmark::DoNotOptimize(follower.getLevelDb());
        }
    }
    perSample(state);
}
BENCHMARK_TEMPLATE(BM_Follower, EnvFollower);
BENCHMARK_TEMPLATE(BM_Follower, EnvFollowerRMS);

// Args: processor type, knee width in dB, side-chain amplitude. Threshold -20 dB, ratio 4.
void BM_Dynamics(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0));
    const double knee = static_cast<double>(state.range(1));
    const double amplitude = static_cast<double>(state.range(2)) / 100.0;
    CDynamicsProcessor dyn(44100, 0.0, -20.0, 5.0, 50.0, 4.0, 0.0, knee, type, 1);
    const std::vector<double> x = noise(0.5), side = noise(amplitude, 7);
    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
            dyn.process(x[i], side[i]);
        benchmark::DoNotOptimize(dyn.getOutput());
    }
    perSample(state);
}
BENCHMARK(BM_Dynamics)
    ->ArgNames({"type", "knee", "side%"})
    ->Args({0, 0, 0})   // silent detector: no reduction, no log or pow
    ->Args({0, 0, 5})   // compressor below threshold: log only
    ->Args({0, 0, 100}) // compressor reducing: log and pow
    ->Args({0, 10, 17}) // compressor inside the soft knee (about -20 dB RMS): worst case
    ->Args({1, 0, 100}) // limiter
    ->Args({2, 10, 17}) // expander inside the knee
    ->Args({3, 0, 5});  // gate closing

} // namespace
