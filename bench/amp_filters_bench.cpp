// Cost of the circuit filters: ns per sample of each path, one design, and the spectrum-ring step
// of their convolutions with all 32 partitions on pairs (as first written) against the 16 live
// partitions on each kernel; and one block of the stereo convolution's ring sums, two complex
// rings against one mirrored ring.
#include "amp/circuit_filter_c.h"
#include "amp/circuit_filter_d.h"
#include "amp/circuit_filter_e.h"
#include "amp/circuit_filter_f.h"
#include "dsp/spectrum_ring.h"
#include "dsp/spectrum_ring_complex.h"
#include "dsp/spectrum_ring_mirrored.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

constexpr int kRate = 44100;

std::vector<double> signal(int count)
{
    std::vector<double> x(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        x[size_t(i)] = std::sin(i * 0.031) + 0.3 * std::sin(i * 0.77);
    return x;
}

// Args: kernel (0 pairs, 1 quads), live partitions.
template <class Ring>
void ringStep(benchmark::State& state)
{
    // The ring holds 2048 over blocks of 64, which is 32 partitions, so the argument 32 runs all
    // of them and 16 runs half.
    Ring ring(2048, 64);
    const auto kernel = state.range(0) == 0 ? SpectrumRingBase::MacKernel::Pairs
                                            : SpectrumRingBase::MacKernel::Quads;
    // A false return marks this argument set as skipped with an error and returns before timing,
    // so the other sets still run on a machine without that kernel.
    if (!ring.useMacKernel(kernel))
    {
        state.SkipWithError("kernel not supported here");
        return;
    }
    // The second argument sets the partition count, 32 or 16, after the kernel is chosen and
    // before any step is timed.
    ring.limitPartitions(int(state.range(1)));
    int position = 0;
    // The same pair of values is fed on every step, so the work per step is decided only by the
    // ring's shape, kernel and partition limit.
    const SpectrumRingBase::Complex x(0.5, -0.25), h(0.125, 0.75);
    for (auto _ : state)
    {
        ring.process(position, x, h);
        benchmark::DoNotOptimize(ring.accumulator);
        // The mask wraps position at 2048, which needs a power-of-two size: for example 2047 + 1
        // gives 0.
        position = (position + 1) & 2047;
    }
    // One item per iteration makes the items rate the number of ring steps per second.
    state.SetItemsProcessed(state.iterations());
}

void BM_RingStepReal(benchmark::State& state)
{
    ringStep<CSpectrumRing>(state);
}
void BM_RingStepComplex(benchmark::State& state)
{
    ringStep<CSpectrumRingComplex>(state);
}
// Each ring type runs four sets: each kernel with all 32 partitions and with 16.
BENCHMARK(BM_RingStepReal)->Args({0, 32})->Args({0, 16})->Args({1, 32})->Args({1, 16});
BENCHMARK(BM_RingStepComplex)->Args({0, 32})->Args({0, 16})->Args({1, 32})->Args({1, 16});

// All bins of one block (transforms of 128, 16 live partitions) in calls of 16 bins, the filter
// kept; ns per block. Arg: kernel (0 pairs, 1 quads, and eight bins where AVX-512 runs).
constexpr int kBlock = 64, kBins = 2 * kBlock, kCall = SpectrumRingBase::kBinsPerCall;

// Every block benchmark limits its rings to 16 partitions before choosing the kernel; on false the
// state is already skipped and the caller must return without timing.
bool chooseKernel(benchmark::State& state, SpectrumRingBase& ring)
{
    ring.limitPartitions(16);
    if (ring.useMacKernel(state.range(0) == 0 ? SpectrumRingBase::MacKernel::Pairs
                                              : SpectrumRingBase::MacKernel::Quads))
        return true;
    state.SkipWithError("kernel not supported here");
    return false;
}

// Fills kBins = 128 bins with fixed sine and cosine patterns, so every run and both block
// benchmarks see the same input.
std::vector<SpectrumRingBase::Complex> spectrum()
{
    std::vector<SpectrumRingBase::Complex> bins(static_cast<size_t>(kBins));
    for (int i = 0; i < kBins; ++i)
        bins[size_t(i)] = {std::sin(i * 0.3), std::cos(i * 0.7)};
    return bins;
}

void BM_RingBlockTwoComplex(benchmark::State& state)
{
    // Each of the two rings is fed one half of the 128 bins, and each keeps its own filter state.
    CSpectrumRingComplex lower(2048, kBlock), upper(2048, kBlock);
    // The || short-circuits, so when the lower ring fails the upper one is never set up; the state
    // is already skipped by then.
    if (!chooseKernel(state, lower) || !chooseKernel(state, upper))
        return;
    const auto bins = spectrum();
    std::vector<SpectrumRingBase::Complex> sums(bins.size());
    int position = 0;
    for (auto _ : state)
    {
        // With kCall of 16 and a block of 64, each ring gets four calls per block, at b = 0, 16,
        // 32 and 48.
        for (int b = 0; b < kBlock; b += kCall)
        {
            // The lower ring takes bins 0 to 63 and the upper ring takes bins 64 to 127, and each
            // writes its sums at the same offset.
            lower.processBins(position + b, kCall, bins.data() + b, nullptr, sums.data() + b);
            upper.processBins(position + b, kCall, bins.data() + kBlock + b, nullptr,
                              sums.data() + kBlock + b);
        }
        benchmark::DoNotOptimize(sums.data());
        // Each iteration moves position on by one block, and it wraps at 2048, so one lap is 32
        // blocks.
        position = (position + kBlock) & 2047;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RingBlockTwoComplex)->Arg(0)->Arg(1);

void BM_RingBlockMirrored(benchmark::State& state)
{
    CSpectrumRingMirrored ring(2048, kBlock);
    if (!chooseKernel(state, ring))
        return;
    const auto bins = spectrum();
    std::vector<SpectrumRingBase::Complex> product(bins.size());
    int position = 0;
    for (auto _ : state)
    {
        // The last call is one bin longer: for b = 0, 16 and 32 it passes 16 bins, and for b = 48,
        // since 64 is not below 64, it passes 64 + 1 - 48 = 17, for 65 bins in all.
        for (int b = 0; b < kBlock; b += kCall)
            ring.processBins(position + b, b + kCall < kBlock ? kCall : kBlock + 1 - b, bins.data(),
                             nullptr, product.data());
        benchmark::DoNotOptimize(product.data());
        position = (position + kBlock) & 2047;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RingBlockMirrored)->Arg(0)->Arg(1);

// The input is 4096 samples of signal(), and the mask cycles the index through them; one item per
// call makes the rate samples per second.
template <class Filter, class Step>
void runSamples(benchmark::State& state, Filter& filter, Step step)
{
    const auto x = signal(4096);
    size_t i = 0;
    for (auto _ : state)
    {
        // The step's returned value is passed to DoNotOptimize so the filter work that produces it
        // is kept.
        benchmark::DoNotOptimize(step(filter, x[i]));
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FilterCConvolution(benchmark::State& state)
{
    CCircuitFilterC filter(kRate);
    // The convolution path is timed only after design and decay setup; BM_FilterCIIR below does
    // neither, so the two paths start from different setups.
    filter.design(1, kRate);
    filter.setDecayRate(0.0, kRate);
    runSamples(state, filter,
               [](CCircuitFilterC& f, double v)
               {
                   // The two values given are the sample and its negation.
                   f.processConvolution({v, -v});
                   return f.getConvolutionOutput();
               });
}
BENCHMARK(BM_FilterCConvolution);

void BM_FilterCIIR(benchmark::State& state)
{
    CCircuitFilterC filter(kRate);
    runSamples(state, filter,
               [](CCircuitFilterC& f, double v)
               {
                   f.processIIR({v, -v});
                   return f.getIIROutput();
               });
}
BENCHMARK(BM_FilterCIIR);

void BM_FilterDConvolution(benchmark::State& state)
{
    CCircuitFilterD filter(kRate);
    // design runs once before timing, so only the per-sample convolution path is measured.
    filter.design(3, kRate, 0.4, -201);
    filter.setDecayRate(0.0, kRate);
    runSamples(state, filter,
               [](CCircuitFilterD& f, double v)
               {
                   f.processConvolution(v);
                   return f.getConvolutionOutput();
               });
}
BENCHMARK(BM_FilterDConvolution);

void BM_FilterDIIR(benchmark::State& state)
{
    CCircuitFilterD filter(kRate);
    // processIIR returns the output itself, so no separate getter is needed.
    runSamples(state, filter, [](CCircuitFilterD& f, double v) { return f.processIIR(v); });
}
BENCHMARK(BM_FilterDIIR);

void BM_FilterEIIR(benchmark::State& state)
{
    CCircuitFilterE filter(kRate);
    filter.design(3, kRate);
    runSamples(state, filter, [](CCircuitFilterE& f, double v) { return f.processIIR(v); });
}
BENCHMARK(BM_FilterEIIR);

// Arg: type (0 biquad, 2 convolution).
void BM_FilterFProcess(benchmark::State& state)
{
    CCircuitFilterF filter(kRate);
    // The argument is passed straight to design as the filter type.
    filter.design(int(state.range(0)), kRate);
    filter.setDecayRate(0.0, kRate);
    runSamples(state, filter,
               [](CCircuitFilterF& f, double v)
               {
                   f.process(v);
                   return f.getOutput();
               });
}
BENCHMARK(BM_FilterFProcess)->Arg(0)->Arg(2);

void BM_DesignC(benchmark::State& state)
{
    CCircuitFilterC filter(kRate);
    // The type alternates between 1 and 2 by 3 - type, so no call designs the type that was just
    // set.
    int type = 1;
    for (auto _ : state)
    {
        filter.design(type, kRate);
        type = 3 - type; // 1, 2, 1, ..
    }
}
// Design costs are reported in microseconds, not the default nanoseconds.
BENCHMARK(BM_DesignC)->Unit(benchmark::kMicrosecond);

void BM_DesignD(benchmark::State& state)
{
    CCircuitFilterD filter(kRate);
    // The same arguments are used on every iteration, so each call redesigns with the settings
    // already in place.
    for (auto _ : state)
        filter.design(0, kRate, 0.5, -245);
}
BENCHMARK(BM_DesignD)->Unit(benchmark::kMicrosecond);

void BM_DesignE(benchmark::State& state)
{
    CCircuitFilterE filter(kRate);
    for (auto _ : state)
        filter.design(3, kRate);
}
BENCHMARK(BM_DesignE)->Unit(benchmark::kMicrosecond);

} // namespace
