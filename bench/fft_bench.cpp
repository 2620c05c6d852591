// FFT and spectrum-ring costs, beside FFTW on the same sizes when it is available.
#include "dsp/afft.h"
#include "dsp/arfft.h"
#include "dsp/bfft.h"
#include "dsp/brfft.h"
#include "dsp/fft_kernel.h"
#include "dsp/spectrum_ring.h"
#include "dsp/spectrum_ring_complex.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <complex>
#include <random>
#include <vector>

#ifdef TARNWICK_HAVE_FFTW
#include <fftw3.h>
#endif

using Complex = std::complex<double>;

namespace
{

// The generator is seeded, so a given seed yields the same values on every run: uniform in [-1,
// 1).
std::vector<double> randomValues(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = u(rng);
    return v;
}

// Draws 2n values and pairs them up in order, real then imaginary, so bin i takes values 2i and
// 2i+1.
std::vector<Complex> randomBins(size_t n, unsigned seed)
{
    const std::vector<double> v = randomValues(2 * n, seed);
    std::vector<Complex> c(n);
    for (size_t i = 0; i < n; ++i)
        c[i] = {v[2 * i], v[2 * i + 1]};
    return c;
}

// An inverted rate of the iteration count is reported as seconds per transform, printed with an SI
// prefix.
void perTransform(benchmark::State& state)
{
    state.counters["ns/transform"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The count is iterations times samplesPerIteration, so inverting the rate gives seconds per
// sample; runConvolution passes 4096 because each iteration makes 4096 process calls.
void perSample(benchmark::State& state, int samplesPerIteration)
{
    state.counters["ns/sample"] =
        benchmark::Counter(double(state.iterations()) * samplesPerIteration,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- transforms ----

void BM_ComplexForward(benchmark::State& state)
{
    const int n = int(state.range(0));
    // The input is constant across iterations, and reading forwardOutput[1] keeps the transform
    // from being dropped.
    AFFT f(n);
    const std::vector<Complex> x = randomBins(size_t(n), 1);
    for (auto _ : state)
    {
        f.transform(x.data());
        benchmark::DoNotOptimize(f.forwardOutput[1]);
    }
    perTransform(state);
}

void BM_ComplexInverse(benchmark::State& state)
{
    const int n = int(state.range(0));
    BFFT f(n);
    const std::vector<Complex> x = randomBins(size_t(n), 1);
    for (auto _ : state)
    {
        f.transform(x.data());
        benchmark::DoNotOptimize(f.inverseOutput[1]);
    }
    perTransform(state);
}

void BM_RealForward(benchmark::State& state)
{
    const int n = int(state.range(0));
    ARFFT f(n);
    const std::vector<double> x = randomValues(size_t(n), 2);
    for (auto _ : state)
    {
        f.forwardReal(x.data());
        benchmark::DoNotOptimize(f.forwardOutput[1]);
    }
    perTransform(state);
}

void BM_RealInverse(benchmark::State& state)
{
    const int n = int(state.range(0));
    ARFFT f(n);
    BRFFT b(n);
    const std::vector<double> x = randomValues(size_t(n), 2);
    f.forwardReal(x.data());
    // A real spectrum is built once, and n bins are copied from forwardOutput so that the timed
    // inverse works on realistic data.
    std::vector<Complex> spectrum(f.forwardOutput, f.forwardOutput + n);
    for (auto _ : state)
    {
        b.inverseReal(
            spectrum.data()); // rewrites its input; the cost does not depend on the values
        benchmark::DoNotOptimize(b.inverseOutput[1]);
    }
    perTransform(state);
}

// The bare kernel on each instruction set (0 pairs, 1 quads, 2 octs; skipped where it cannot run).
void BM_Kernel(benchmark::State& state)
{
    const int n = int(state.range(0)), path = int(state.range(1));
    const bool inverse = state.range(2) != 0;
    // Path 0 asks for pairs, 1 for quads and 2 for octs; a false return means that instruction set
    // cannot run here.
    FftKernel kernel(n);
    const bool available = path == 0   ? kernel.useQuads(false)
                           : path == 1 ? kernel.useQuads(true)
                                       : kernel.useOcts(true);
    if (!available)
    {
        state.SkipWithError("not supported here");
        return;
    }
    const std::vector<Complex> input = randomBins(size_t(n), 1);
    std::vector<Complex> x(input.size());
    for (auto _ : state)
    {
        std::copy(input.begin(), input.end(), x.begin()); // keeps the values from growing
        // The third argument picks the direction, and both directions run in place on x.
        if (inverse)
            kernel.inverse(x.data());
        else
            kernel.forward(x.data());
        benchmark::DoNotOptimize(x[1]);
    }
    perTransform(state);
}

// The product gives 3 sizes × 3 paths × 2 directions = 18 runs.
BENCHMARK(BM_Kernel)->ArgsProduct({{32, 64, 128}, {0, 1, 2}, {0, 1}});
BENCHMARK(BM_ComplexForward)->Arg(64)->Arg(128)->Arg(2048);
BENCHMARK(BM_ComplexInverse)->Arg(64)->Arg(128)->Arg(2048);
BENCHMARK(BM_RealForward)->Arg(64)->Arg(128)->Arg(2048);
BENCHMARK(BM_RealInverse)->Arg(64)->Arg(128)->Arg(2048);

#ifdef TARNWICK_HAVE_FFTW
void BM_FftwComplexForward(benchmark::State& state)
{
    const int n = int(state.range(0));
    fftw_complex* in = fftw_alloc_complex(size_t(n));
    fftw_complex* out = fftw_alloc_complex(size_t(n));
    // The plan is made before the input is filled, because FFTW_MEASURE planning may overwrite
    // both arrays.
    fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE);
    const std::vector<Complex> x = randomBins(size_t(n), 1);
    for (int i = 0; i < n; ++i)
    {
        in[i][0] = x[i].real();
        in[i][1] = x[i].imag();
    }
    for (auto _ : state)
    {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out[1][0]);
    }
    // The plan and the buffers are released only after timing, and the counter is set afterwards.
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    perTransform(state);
}

void BM_FftwRealForward(benchmark::State& state)
{
    const int n = int(state.range(0));
    double* in = fftw_alloc_real(size_t(n));
    // A real-to-complex transform of n values yields n / 2 + 1 bins, so the output is sized to
    // fit.
    fftw_complex* out = fftw_alloc_complex(size_t(n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    const std::vector<double> x = randomValues(size_t(n), 2);
    std::copy(x.begin(), x.end(), in);
    for (auto _ : state)
    {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out[1][0]);
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    perTransform(state);
}

BENCHMARK(BM_FftwComplexForward)->Arg(64)->Arg(128)->Arg(2048);
BENCHMARK(BM_FftwRealForward)->Arg(64)->Arg(128)->Arg(2048);
#endif

// ---- spectrum rings ----

// One process() call: the per-sample ring cost of a real convolver (one bin per sample).
void BM_RingStep(benchmark::State& state)
{
    const int size = int(state.range(0)), stride = int(state.range(1));
    CSpectrumRing ring(size, stride);
    const std::vector<Complex> x = randomBins(size_t(size), 4), h = randomBins(size_t(size), 5);
    int position = 0;
    for (auto _ : state)
    {
        // Each step uses the bins at the current position, which wraps through the mask, so size
        // must be a power of two, as 2048 and 1024 are.
        ring.process(position, x[size_t(position)], h[size_t(position)]);
        benchmark::DoNotOptimize(ring.accumulator);
        position = (position + 1) & (size - 1);
    }
    perSample(state, 1);
}

void BM_RingComplexStep(benchmark::State& state)
{
    const int size = int(state.range(0)), stride = int(state.range(1));
    CSpectrumRingComplex ring(size, stride);
    const std::vector<Complex> x = randomBins(size_t(size), 4), h = randomBins(size_t(size), 5);
    int position = 0;
    for (auto _ : state)
    {
        ring.process(position, x[size_t(position)], h[size_t(position)]);
        benchmark::DoNotOptimize(ring.accumulator);
        position = (position + 1) & (size - 1);
    }
    perSample(state, 1);
}

// Both shapes have 32 partitions: 2048 / 64 and 1024 / 32.
BENCHMARK(BM_RingStep)->Args({2048, 64})->Args({1024, 32});
BENCHMARK(BM_RingComplexStep)->Args({2048, 64})->Args({1024, 32});

// Whole partitioned convolutions as their owners run them, per sample: the ring work plus the
// three transforms at each block end. The transforms are ours or FFTW's; the ring is the same.

// Real signal, one ring, one bin per sample (the equaliser's and real circuit filters' form).
struct OwnRealTransforms
{
    explicit OwnRealTransforms(int F) : irT(F), inT(F), outT(F) {}
    // Spectra of the block just collected, in the ring's packing (bin 0 = (DC, Nyquist)).
    void forward(const double* ir, const double* in)
    {
        irT.forwardReal(ir);
        inT.forwardReal(in);
        const int F = irT.size();
        // For real input the DC and Nyquist bins are real, so the Nyquist value is stored in the
        // imaginary part of bin 0 in place of DC's zero.
        irT.forwardOutput[0].imag(irT.forwardOutput[F / 2].real());
        inT.forwardOutput[0].imag(inT.forwardOutput[F / 2].real());
    }
    const Complex* irSpectrum() const { return irT.forwardOutput; }
    const Complex* inSpectrum() const { return inT.forwardOutput; }
    // spectrum: bins 0..F/2 (overwritten); result scaled into out[0..F-1].
    void inverse(Complex* spectrum, double* out)
    {
        // The inverse is scaled, and only the real parts of its F outputs are kept.
        outT.inverseReal(spectrum);
        outT.scaleInverse();
        for (int i = 0; i < outT.size(); ++i)
            out[i] = outT.inverseOutput[i].real();
    }
    ARFFT irT, inT;
    BRFFT outT;
};

template <class Transforms>
class RealConvolution
{
public:
    // F is twice the block, so each block of B samples and B taps is padded with zeros to F, and
    // their product's F outputs are joined by overlap-add.
    RealConvolution(int length, int block)
        : B(block)
        , F(2 * block)
        , length(length)
        , transforms(F)
        , ring(length, block)
        , ir(randomValues(size_t(length), 6))
        , irBlock(size_t(F))
        , inputBlock(size_t(F))
        , outputBlock(size_t(F))
        , overlap(size_t(B))
        , spectrum(size_t(F / 2 + 1))
    {
    }

    double process(double x)
    {
        const int n = position;
        inputBlock[n] = x;
        irBlock[n] = ir[irPosition + n];
        // The ring is fed bin n of the spectra computed at the end of the previous block, one bin
        // per sample.
        ring.process(irPosition + n, transforms.inSpectrum()[n], transforms.irSpectrum()[n]);
        const Complex acc = ring.accumulator;
        // Bin 0's accumulator carries DC in its real part and Nyquist in its imaginary part, and
        // these go back to bins 0 and F/2. With B = 64 those are bins 0 and 64 of a 129-bin
        // spectrum.
        if (n == 0)
        {
            spectrum[0] = acc.real();
            spectrum[F / 2] = acc.imag();
        }
        else
        {
            spectrum[n] = acc;
        }
        if (++position == B)
        {
            // At a block end the new spectra are formed first. The old tail of B outputs is saved
            // before the inverse overwrites outputBlock and is then added onto the new head.
            transforms.forward(irBlock.data(), inputBlock.data());
            std::copy(outputBlock.begin() + B, outputBlock.end(), overlap.begin());
            transforms.inverse(spectrum.data(), outputBlock.data());
            for (int i = 0; i < B; ++i)
                outputBlock[i] += overlap[i];
            // Only the first B inputs are ever written, so clearing them leaves the upper half
            // zero as padding for the next block.
            std::fill(inputBlock.begin(), inputBlock.begin() + B, 0.0);
            position = 0;
            // The impulse offset advances one block and wraps by the mask, which needs a
            // power-of-two length: 2048 / 64 makes 32 blocks per lap.
            irPosition = (irPosition + B) & (length - 1);
        }
        // The sample returned is at the updated position, which right after a block end is sample
        // 0 of the block just computed.
        return outputBlock[position];
    }

private:
    const int B, F, length;
    Transforms transforms;
    CSpectrumRing ring;
    std::vector<double> ir, irBlock, inputBlock, outputBlock, overlap;
    std::vector<Complex> spectrum;
    int position = 0, irPosition = 0;
};

// Stereo signal, complex transforms, two rings, two bins per sample (the cabinet's form).
struct OwnComplexTransforms
{
    explicit OwnComplexTransforms(int F) : irT(F), inT(F), outT(F) {}
    void forward(const Complex* ir, const Complex* in)
    {
        irT.transform(ir);
        inT.transform(in);
    }
    const Complex* irSpectrum() const { return irT.forwardOutput; }
    const Complex* inSpectrum() const { return inT.forwardOutput; }
    void inverse(const Complex* spectrum, Complex* out)
    {
        outT.transform(spectrum);
        outT.scaleInverse();
        std::copy(outT.inverseOutput, outT.inverseOutput + outT.size(), out);
    }
    AFFT irT, inT;
    BFFT outT;
};

template <class Transforms>
class StereoConvolution
{
public:
    StereoConvolution(int length, int block)
        : B(block)
        , F(2 * block)
        , length(length)
        , transforms(F)
        , lower(length, block)
        , upper(length, block)
        , ir(randomValues(size_t(length), 7))
        , irBlock(size_t(F))
        , inputBlock(size_t(F))
        , outputBlock(size_t(F))
        , overlap(size_t(B))
        , spectrum(size_t(F))
    {
    }

    Complex process(Complex x)
    {
        // Bin k is paired with its mirror u = F - 1 - k. With B = 64 and F = 128, k = 0 pairs with
        // 127 and k = 63 with 64, so one block covers all 128 bins.
        const int k = position, u = F - 1 - k;
        inputBlock[k] = x;
        irBlock[k] = ir[irPosition + k];
        // The lower ring fills bins 0 to B-1 and the upper ring fills bins B to F-1, each one bin
        // per sample.
        lower.process(irPosition + k, transforms.inSpectrum()[k], transforms.irSpectrum()[k]);
        spectrum[k] = lower.accumulator;
        upper.process(irPosition + k, transforms.inSpectrum()[u], transforms.irSpectrum()[u]);
        spectrum[u] = upper.accumulator;
        if (++position == B)
        {
            transforms.forward(irBlock.data(), inputBlock.data());
            std::copy(outputBlock.begin() + B, outputBlock.end(), overlap.begin());
            transforms.inverse(spectrum.data(), outputBlock.data());
            for (int i = 0; i < B; ++i)
                outputBlock[i] += overlap[i];
            // As in the real case, only the first B inputs are cleared, and the upper half stays
            // zero.
            std::fill(inputBlock.begin(), inputBlock.begin() + B, Complex());
            position = 0;
            irPosition = (irPosition + B) & (length - 1);
        }
        return outputBlock[position];
    }

private:
    const int B, F, length;
    Transforms transforms;
    CSpectrumRingComplex lower, upper;
    std::vector<double> ir;
    std::vector<Complex> irBlock, inputBlock, outputBlock, overlap, spectrum;
    int position = 0, irPosition = 0;
};

template <class Convolution, class Sample>
void runConvolution(benchmark::State& state, Sample (*make)(double, double))
{
    const int length = int(state.range(0)), block = int(state.range(1));
    Convolution convolution(length, block);
    const std::vector<double> x = randomValues(4096, 8);
    constexpr int kSamples = 4096;
    for (auto _ : state)
    {
        // The two calls per step make 4096 calls per iteration. In mono they consume x[i] and
        // x[i+1] in order, and in stereo they swap the channels between the two calls.
        for (int i = 0; i < kSamples; i += 2)
        {
            benchmark::DoNotOptimize(convolution.process(make(x[size_t(i)], x[size_t(i + 1)])));
            benchmark::DoNotOptimize(convolution.process(make(x[size_t(i + 1)], x[size_t(i)])));
        }
    }
    perSample(state, kSamples);
}

// Only the first argument is used, so a mono run takes each value of x once.
double makeMono(double a, double)
{
    return a;
}
Complex makeStereo(double a, double b)
{
    return {a, b};
}

void BM_RealConvolution(benchmark::State& state)
{
    // The same harness runs both forms; only the convolution type and the sample maker differ.
    runConvolution<RealConvolution<OwnRealTransforms>>(state, makeMono);
}
void BM_StereoConvolution(benchmark::State& state)
{
    runConvolution<StereoConvolution<OwnComplexTransforms>>(state, makeStereo);
}
BENCHMARK(BM_RealConvolution)->Args({2048, 64})->Args({1024, 32});
BENCHMARK(BM_StereoConvolution)->Args({2048, 64})->Args({1024, 32});

#ifdef TARNWICK_HAVE_FFTW
struct FftwRealTransforms
{
    // One real buffer and one bin buffer are shared by both plans. The plans are made before any
    // data is copied in, and FFTW_DESTROY_INPUT lets the inverse overwrite the bins, which are
    // rewritten on every call.
    explicit FftwRealTransforms(int F)
        : F(F)
        , real(fftw_alloc_real(size_t(F)))
        , bins(fftw_alloc_complex(size_t(F / 2 + 1)))
        , toSpectrum(fftw_plan_dft_r2c_1d(F, real, bins, FFTW_MEASURE))
        , toSignal(fftw_plan_dft_c2r_1d(F, bins, real, FFTW_MEASURE | FFTW_DESTROY_INPUT))
        , irBins(size_t(F / 2 + 1))
        , inBins(size_t(F / 2 + 1))
    {
    }
    ~FftwRealTransforms()
    {
        fftw_destroy_plan(toSpectrum);
        fftw_destroy_plan(toSignal);
        fftw_free(real);
        fftw_free(bins);
    }
    void transform(const double* x, std::vector<Complex>& out)
    {
        // The input is copied into the plan's buffer and transformed, the F/2 + 1 bins are copied
        // out, and Nyquist is packed into bin 0 as OwnRealTransforms does.
        std::copy(x, x + F, real);
        fftw_execute(toSpectrum);
        for (int k = 0; k <= F / 2; ++k)
            out[size_t(k)] = {bins[k][0], bins[k][1]};
        out[0].imag(out[size_t(F / 2)].real());
    }
    void forward(const double* ir, const double* in)
    {
        transform(ir, irBins);
        transform(in, inBins);
    }
    const Complex* irSpectrum() const { return irBins.data(); }
    const Complex* inSpectrum() const { return inBins.data(); }
    void inverse(const Complex* spectrum, double* out)
    {
        for (int k = 0; k <= F / 2; ++k)
        {
            bins[k][0] = spectrum[k].real();
            bins[k][1] = spectrum[k].imag();
        }
        // FFTW's inverse is unnormalised, so its output is multiplied by 1 / F to match the scaled
        // inverse of the own transforms.
        fftw_execute(toSignal);
        const double scale = 1.0 / F;
        for (int i = 0; i < F; ++i)
            out[i] = real[i] * scale;
    }
    int F;
    double* real;
    fftw_complex* bins;
    fftw_plan toSpectrum, toSignal;
    std::vector<Complex> irBins, inBins;
};

struct FftwComplexTransforms
{
    explicit FftwComplexTransforms(int F)
        : F(F)
        , time(fftw_alloc_complex(size_t(F)))
        , bins(fftw_alloc_complex(size_t(F)))
        , toSpectrum(fftw_plan_dft_1d(F, time, bins, FFTW_FORWARD, FFTW_MEASURE))
        , toSignal(fftw_plan_dft_1d(F, bins, time, FFTW_BACKWARD, FFTW_MEASURE))
        , irBins(size_t(F))
        , inBins(size_t(F))
    {
    }
    ~FftwComplexTransforms()
    {
        fftw_destroy_plan(toSpectrum);
        fftw_destroy_plan(toSignal);
        fftw_free(time);
        fftw_free(bins);
    }
    void transform(const Complex* x, std::vector<Complex>& out)
    {
        // The casts rely on fftw_complex having the same layout as std::complex<double>.
        std::copy(x, x + F, reinterpret_cast<Complex*>(time));
        fftw_execute(toSpectrum);
        std::copy(reinterpret_cast<Complex*>(bins), reinterpret_cast<Complex*>(bins) + F,
                  out.begin());
    }
    void forward(const Complex* ir, const Complex* in)
    {
        transform(ir, irBins);
        transform(in, inBins);
    }
    const Complex* irSpectrum() const { return irBins.data(); }
    const Complex* inSpectrum() const { return inBins.data(); }
    void inverse(const Complex* spectrum, Complex* out)
    {
        std::copy(spectrum, spectrum + F, reinterpret_cast<Complex*>(bins));
        // The backward transform is unnormalised, and the 1 / F factor restores the input's scale.
        fftw_execute(toSignal);
        const double scale = 1.0 / F;
        for (int i = 0; i < F; ++i)
            out[i] = reinterpret_cast<Complex*>(time)[i] * scale;
    }
    int F;
    fftw_complex *time, *bins;
    fftw_plan toSpectrum, toSignal;
    std::vector<Complex> irBins, inBins;
};

void BM_FftwRealConvolution(benchmark::State& state)
{
    runConvolution<RealConvolution<FftwRealTransforms>>(state, makeMono);
}
void BM_FftwStereoConvolution(benchmark::State& state)
{
    runConvolution<StereoConvolution<FftwComplexTransforms>>(state, makeStereo);
}
// The FFTW variants use the same shapes as the own transforms, so only the transform cost differs.
BENCHMARK(BM_FftwRealConvolution)->Args({2048, 64})->Args({1024, 32});
BENCHMARK(BM_FftwStereoConvolution)->Args({2048, 64})->Args({1024, 32});
#endif

} // namespace
