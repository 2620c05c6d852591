// Cost of the cabinet: mean ns per stereo sample (noise, and silence after a loud block), the
// sample that ends a block (three 64-point transforms), and one design: a cabinet selection with
// its mix, and the engines' full reset sequence.
#include "amp/cabinet_sim.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <complex>
#include <random>
#include <vector>

namespace
{

using Complex = std::complex<double>;
constexpr size_t kBlock = 4096;

std::vector<Complex> stereoNoise(size_t count)
{
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<Complex> out(count);
    for (Complex& v : out)
        v = Complex(dist(rng), dist(rng));
    return out;
}

void audible(CCabinetSim& cab, int sampleRate)
{
    cab.selectCabinet(1, sampleRate);
    cab.setDecayRates(0.0, 0.0, 0.0, sampleRate);
}

void perSample(benchmark::State& state, bool silenceAfterLoud)
{
    CCabinetSim cab(48000);
    audible(cab, 48000);
    const std::vector<Complex> noise = stereoNoise(kBlock), silence(kBlock);
    for (const Complex& x : noise)
        cab.process(x);
    const std::vector<Complex>& input = silenceAfterLoud ? silence : noise;
    Complex sink;
    for (auto _ : state)
    {
        for (const Complex& x : input)
        {
            cab.process(x);
            sink += cab.getOutput();
        }
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kBlock));
    state.counters["ns/sample"] =
        benchmark::Counter(double(state.iterations()) * double(kBlock),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CabinetNoise(benchmark::State& state)
{
    perSample(state, false);
}
BENCHMARK(BM_CabinetNoise);

void BM_CabinetSilenceAfterLoud(benchmark::State& state)
{
    perSample(state, true);
}
BENCHMARK(BM_CabinetSilenceAfterLoud);

// Each iteration times one whole 32-sample block; the counters split it into the 31 ordinary
// samples and the one that ends the block.
void BM_CabinetBlockEnd(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    CCabinetSim cab(48000);
    audible(cab, 48000);
    const std::vector<Complex> noise = stereoNoise(32);
    double ordinary = 0.0, ending = 0.0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        for (int n = 0; n < 31; ++n)
            cab.process(noise[size_t(n)]);
        const auto t1 = Clock::now();
        cab.process(noise[31]);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(cab.getOutput());
        ordinary += std::chrono::duration<double, std::nano>(t1 - t0).count() / 31.0;
        ending += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["ordinary ns"] = ordinary / double(state.iterations());
    state.counters["block end ns"] = ending / double(state.iterations());
}
BENCHMARK(BM_CabinetBlockEnd);

// A change of the cabinet control: table pointers and the 1024-tap mix.
void BM_CabinetSelect(benchmark::State& state)
{
    CCabinetSim cab(48000);
    audible(cab, 48000);
    unsigned type = 0;
    for (auto _ : state)
    {
        cab.selectCabinet(type, 48000);
        type = (type + 1) % 9;
        benchmark::DoNotOptimize(cab.impulseResponse()[5]);
    }
}
BENCHMARK(BM_CabinetSelect);

// The engines' reset: selection, three envelopes of 1024 exponentials, gains and the mix.
void BM_CabinetResetDesign(benchmark::State& state)
{
    CCabinetSim cab(48000);
    for (auto _ : state)
    {
        cab.selectCabinet(3, 48000);
        cab.setDecayRates(0.0, 0.0, 0.0, 48000);
        cab.gain1 = cab.gain2 = cab.gain3 = 1.0;
        cab.mixTables();
        benchmark::DoNotOptimize(cab.impulseResponse()[5]);
    }
}
BENCHMARK(BM_CabinetResetDesign);

} // namespace
