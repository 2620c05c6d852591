#pragma once

#include <complex>
#include <cstdint>
#include <vector>

// In-place decimation-in-frequency transform of a fixed power-of-two length, unscaled, result in
// natural order. Shared engine of the real and complex FFT classes. Radix-4 stages (plus one
// radix-2 stage for odd powers), every twiddle and the bit-reversal permutation computed once at
// construction: a transform does no trigonometry and no allocation.
class FftKernel
{
public:
    using Complex = std::complex<double>;

    // count: a power of two >= 1; anything else throws std::invalid_argument.
    explicit FftKernel(int count);

    int count() const { return count_; }

    // X[k] = sum_t x[t] * exp(-j*2*pi*k*t/count).
    void forward(Complex* x) const;
    // X[k] = sum_t x[t] * exp(+j*2*pi*k*t/count).
    void inverse(Complex* x) const;
    // The same transforms of in[0 .. count-1] into out; in may be out. The oct kernel reads in
    // during its first stage rather than copying it first.
    void forward(const Complex* in, Complex* out) const;
    void inverse(const Complex* in, Complex* out) const;

    static bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }
    // exp(-j*2*pi*k/n), exact at the quarter turns so that real bins stay exactly real.
    static Complex unitRoot(long k, long n);

    // Stages on pairs of doubles (SSE2, every x86-64), on quads, two values per step (AVX), or
    // on octs, four values per step (AVX-512F, sizes >= 16, with the bit-reversal permutation
    // folded into the last stage). The widest the processor and system support is chosen at
    // construction. Every value is computed by the same operations either way, so the results
    // are identical.
    bool usesQuads() const { return path_ == Path::Quads; }
    bool usesOcts() const { return path_ == Path::Octs; }
    // Switches kernel; false (no change) if this processor cannot run quads. Off means pairs.
    bool useQuads(bool on);
    // Switches kernel; false (no change) if this processor cannot run octs. Off means the
    // widest of quads and pairs.
    bool useOcts(bool on);

    // The real transforms' loops on octs, for callers whose kernel usesOcts(); each does what
    // the caller's own scalar loop does for the bins it covers, value for value. x: the
    // half-size spectrum, twiddles: exp(-j*2*pi*k/(2*half)) for k = 0 .. half, half >= 16.
    // Split of the packed spectrum (forward) or its inverse, bins k < half/2 with their
    // partners half-k; returns the first k left to the caller. The split also writes the
    // conjugate mirror x[2*half-b] = conj(x[b]) of the bins b it finished, 0 < b < half.
    static int splitRealOcts(double* x, const double* twiddles, int half);
    static int mergeRealOcts(double* x, const double* twiddles, int half);
    // From the top down, z[m] = (re, im) becomes z[2m] = (2*re, 0) and z[2m+1] = (2*im, 0).
    static void unpackOcts(double* z, int half);

private:
    enum class Path
    {
        Pairs,
        Quads,
        Octs
    };

    template <bool Inverse>
    void run(const Complex* in, Complex* x) const;
    template <bool Inverse>
    void runQuads(double* x) const;
    // Every stage and the permutation, in fft_kernel_avx512.cpp; the first stage reads in.
    template <bool Inverse>
    void runOcts(const double* in, double* x) const;
    template <bool Inverse>
    void lastStageOcts(double* x) const;
    void permute(Complex* data) const;
    void buildQuadTwiddles();
    void buildOctTwiddles();

    int count_;
    // Twiddles stored as (re, re, -im, im) so that a complex product is two multiplies, one swap and
    // one add on pairs of doubles. The optional leading radix-2 stage (span count) keeps W^j,
    // j < count/2; every radix-4 stage of span 4q > 4 then keeps W^j, W^2j, W^3j for j < q.
    std::vector<double> twiddles_;
    bool leadingRadix2_ = false;
    // The same twiddles for two neighbouring indices j, j+1 at once: (re, re, re', re') then
    // (-im, im, -im', im'), in the order the quad stages read them.
    std::vector<double> quadTwiddles_;
    // The same for four neighbouring indices, in the order the oct stages read them.
    std::vector<double> octTwiddles_;
    Path path_ = Path::Pairs;
    // Index pairs (i, j), i < j, that the bit-reversal permutation swaps.
    std::vector<uint32_t> swapPairs_;
    // The oct last stage reads the blocks of four values at b + q*count/16 (q = 0 .. 3) and
    // writes them, permuted, to the blocks at r + q*count/16, r the bit reversal of b on
    // log2(count) - 4 bits: pairs (b, r), b <= r.
    std::vector<uint32_t> octBlockPairs_;
};
