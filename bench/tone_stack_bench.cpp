// Cost of the bright filters and tone stacks: one design per type (the engines re-design on the
// audio thread when a knob moves) and ns per sample of each path.
#include "amp/bright_filter.h"
#include "amp/bright_filter_iir.h"
#include "amp/tone_stack.h"
#include "amp/tone_stack_iir.h"

#include <benchmark/benchmark.h>

#include <complex>
#include <random>
#include <vector>

namespace
{

using Complex = std::complex<double>;
// The design calls get this rate too, so the filters run at 44.1 kHz throughout.
constexpr int kSampleRate = 44100;
// Frames per timed iteration; SetItemsProcessed counts these.
constexpr size_t kBlock = 4096;

// Built once, on first use, from a fixed seed, so every process case sees the same 4096 frames;
// the real part is the left channel, the imaginary part the right.
const std::vector<Complex>& stereoNoise()
{
    static const std::vector<Complex> n = []
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> dist(-1.0, 1.0);
        std::vector<Complex> v(kBlock);
        for (Complex& x : v)
            x = Complex(dist(rng), dist(rng));
        return v;
    }();
    return n;
}

// Alternating treble settings, so that every iteration designs anew.
double knob(int64_t iteration)
{
    // Odd iterations give 0.3 and even ones 0.7; callers pass i and i + 1, so their two knobs
    // always differ from each other.
    return iteration % 2 ? 0.3 : 0.7;
}

void ToneStackDesign(benchmark::State& state)
{
    const int type = int(state.range(0));
    CToneStack f(0.5, 0.5, 0.5, kSampleRate);
    // Iteration counter driving knob(), so consecutive designs alternate values.
    int64_t i = 0;
    for (auto _ : state)
    {
        f.design(type, knob(i), 0.5, knob(i + 1), 1.0, kSampleRate);
        // Touching the impulse data keeps the design from being optimised away.
        benchmark::DoNotOptimize(f.impulse().data());
        ++i;
    }
}
// One case per type 0 to 29, in microseconds.
BENCHMARK(ToneStackDesign)->DenseRange(0, 29)->Unit(benchmark::kMicrosecond);

void BrightFilterDesign(benchmark::State& state)
{
    const int type = int(state.range(0));
    CBrightFilter f(kSampleRate);
    int64_t i = 0;
    for (auto _ : state)
    {
        f.design(type, 1.0, knob(i), kSampleRate);
        benchmark::DoNotOptimize(f.impulse().data());
        ++i;
    }
}
BENCHMARK(BrightFilterDesign)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

void ToneStackIIRDesign(benchmark::State& state)
{
    const int type = int(state.range(0));
    CToneStackIIR f(0.5, 0.5, 0.5, kSampleRate);
    int64_t i = 0;
    for (auto _ : state)
    {
        f.design(type, knob(i), 0.5, knob(i + 1), 1.0, kSampleRate);
        // The IIR designs hand back coefficients rather than an impulse; these cases stay in the
        // default unit.
        benchmark::DoNotOptimize(f.getCoefficients());
        ++i;
    }
}
BENCHMARK(ToneStackIIRDesign)->DenseRange(0, 21);

void BrightFilterIIRDesign(benchmark::State& state)
{
    const int type = int(state.range(0));
    CBrightFilterIIR f(kSampleRate);
    int64_t i = 0;
    for (auto _ : state)
    {
        // Same alternation as the FIR bright filter, so each design starts from changed settings.
        f.design(type, 1.0, knob(i), kSampleRate);
        benchmark::DoNotOptimize(f.getCoefficients());
        ++i;
    }
}
BENCHMARK(BrightFilterIIRDesign)->DenseRange(0, 8);

// ns per stereo sample of the tone stack's own dispatch: type 0 runs the convolution, type 7
// the biquad.
void ToneStackProcess(benchmark::State& state)
{
    CToneStack f(0.5, 0.5, 0.5, kSampleRate);
    f.design(int(state.range(0)), 0.5, 0.5, 0.5, 1.0, kSampleRate);
    // Called once before timing, so the loop measures only process(x) with the design fixed.
    f.setDecayRate(0.0, kSampleRate);
    for (auto _ : state)
    {
        for (const Complex& x : stereoNoise())
        {
            f.process(x);
            benchmark::DoNotOptimize(f.getOutput());
        }
    }
    // Items are stereo frames, 4096 per iteration, so the reported rate gives time per stereo
    // sample.
    state.SetItemsProcessed(int64_t(state.iterations() * kBlock));
}
BENCHMARK(ToneStackProcess)->Arg(0)->Arg(7);

void BrightFilterConvolution(benchmark::State& state)
{
    CBrightFilter f(kSampleRate);
    f.design(0, 1.0, 0.5, kSampleRate);
    f.setDecayRate(0.0, kSampleRate);
    for (auto _ : state)
    {
        for (const Complex& x : stereoNoise())
        {
            f.processConvolution(x);
            benchmark::DoNotOptimize(f.getConvolutionOutput());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kBlock));
}
BENCHMARK(BrightFilterConvolution);

void BrightFilterBiquad(benchmark::State& state)
{
    CBrightFilter f(kSampleRate);
    // Only the biquad path runs in the loop, so unlike the convolution case no setDecayRate
    // precedes it.
    f.design(0, 1.0, 0.5, kSampleRate);
    for (auto _ : state)
    {
        for (const Complex& x : stereoNoise())
        {
            f.processIIR(x);
            benchmark::DoNotOptimize(f.getIIROutput());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kBlock));
}
BENCHMARK(BrightFilterBiquad);

// ns per mono sample of the economy filters.
void ToneStackIIRProcess(benchmark::State& state)
{
    CToneStackIIR f(0.5, 0.5, 0.5, kSampleRate);
    f.design(14, 0.5, 0.5, 0.5, 1.0, kSampleRate);
    for (auto _ : state)
        for (const Complex& x : stereoNoise())
            benchmark::DoNotOptimize(f.process(x.real()));
    state.SetItemsProcessed(int64_t(state.iterations() * kBlock));
}
BENCHMARK(ToneStackIIRProcess);

void BrightFilterIIRProcess(benchmark::State& state)
{
    CBrightFilterIIR f(kSampleRate);
    f.design(0, 1.0, 0.5, kSampleRate);
    for (auto _ : state)
        for (const Complex& x : stereoNoise())
            benchmark::DoNotOptimize(f.process(x.real()));
    state.SetItemsProcessed(int64_t(state.iterations() * kBlock));
}
BENCHMARK(BrightFilterIIRProcess);

} // namespace
