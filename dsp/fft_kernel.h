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

    static bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }
    // exp(-j*2*pi*k/n), exact at the quarter turns so that real bins stay exactly real.
    static Complex unitRoot(long k, long n);

    // Stages on pairs of doubles (SSE2, every x86-64) or on quads, two values per step (AVX,
    // chosen at construction where the processor and system support it). Every value is
    // computed by the same operations either way, so the results are identical.
    bool usesQuads() const { return quads_; }
    // Switches kernel; false (no change) if this processor cannot run quads.
    bool useQuads(bool on);

private:
    template <bool Inverse>
    void run(Complex* x) const;
    template <bool Inverse>
    void runQuads(double* x) const;
    void permute(Complex* data) const;
    void buildQuadTwiddles();

    int count_;
    // Twiddles stored as (re, re, -im, im) so that a complex product is two multiplies, one swap and
    // one add on pairs of doubles. The optional leading radix-2 stage (span count) keeps W^j,
    // j < count/2; every radix-4 stage of span 4q > 4 then keeps W^j, W^2j, W^3j for j < q.
    std::vector<double> twiddles_;
    bool leadingRadix2_ = false;
    // The same twiddles for two neighbouring indices j, j+1 at once: (re, re, re', re') then
    // (-im, im, -im', im'), in the order the quad stages read them.
    std::vector<double> quadTwiddles_;
    bool quads_ = false;
    // Index pairs (i, j), i < j, that the bit-reversal permutation swaps.
    std::vector<uint32_t> swapPairs_;
};
