// The oct stages: the pair stages of fft_kernel.cpp on four neighbouring values per step, lane for
// lane the same operations (no fused multiply-add). Compiled for AVX-512F in this file only and
// run only where FftKernel::useOcts() allowed it.
#include "dsp/fft_kernel.h"

#if defined(__x86_64__)

#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx512f")

namespace
{

inline __m512d load(const double* p)
{
    return _mm512_loadu_pd(p);
}
inline void store(double* p, __m512d v)
{
    _mm512_storeu_pd(p, v);
}

// Lanes alternate real and imaginary parts; the odd lanes are the imaginary ones.
constexpr __mmask8 kImaginary = 0xAA;

inline __m512d negate(__m512d v, __mmask8 lanes)
{
    const __m512i sign = _mm512_maskz_set1_epi64(lanes, int64_t(0x8000000000000000ULL));
    return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(v), sign));
}

// Lane shuffles as generic vector operations (the intrinsics' undefined pass-through operand
// trips -Wmaybe-uninitialized in this compiler's headers).
typedef long long Lanes __attribute__((vector_size(64)));

inline __m512d shuffled(__m512d v, Lanes order)
{
    return __builtin_shuffle(v, order);
}
inline __m512d shuffled(__m512d a, __m512d b, Lanes order)
{
    return __builtin_shuffle(a, b, order);
}

// (re, im) -> (im, re) in every value.
inline __m512d swapped(__m512d v)
{
    return shuffled(v, Lanes{1, 0, 3, 2, 5, 4, 7, 6});
}

// The four values in reverse order.
inline __m512d reversed(__m512d v)
{
    return shuffled(v, Lanes{6, 7, 4, 5, 2, 3, 0, 1});
}

// v * w with w an oct-layout twiddle entry (conjugated: v*re - swapped(v)*im, which rounds as
// v*re + swapped(v)*(-im)).
template <bool Conjugate>
inline __m512d rotate(__m512d v, const double* w)
{
    const __m512d product = _mm512_mul_pd(swapped(v), load(w + 8));
    const __m512d real = _mm512_mul_pd(v, load(w));
    return Conjugate ? _mm512_sub_pd(real, product) : _mm512_add_pd(real, product);
}

// Every value times -j (forward) or +j (inverse): exact.
template <bool Inverse>
inline __m512d quarterTurn(__m512d v)
{
    return negate(swapped(v), Inverse ? __mmask8(0x55) : kImaginary);
}

// The first stage reads in (which may be x) and writes x.
template <bool Inverse>
void radix2(const double* in, double* x, int h, const double* w)
{
    for (int i = 0; i < h; i += 4, w += 16)
    {
        const __m512d a = load(in + 2 * i), b = load(in + 2 * (i + h));
        store(x + 2 * i, _mm512_add_pd(a, b));
        store(x + 2 * (i + h), rotate<Inverse>(_mm512_sub_pd(a, b), w));
    }
}

template <bool Inverse>
void radix4(const double* in, double* x, int n, int span, const double* w)
{
    const int q = span / 4;
    for (int g = 0; g < n; g += span)
    {
        double* p0 = x + 2 * g;
        double* p1 = p0 + 2 * q;
        double* p2 = p1 + 2 * q;
        double* p3 = p2 + 2 * q;
        const double* s0 = in + 2 * g;
        const double* s1 = s0 + 2 * q;
        const double* s2 = s1 + 2 * q;
        const double* s3 = s2 + 2 * q;
        const double* t = w;
        for (int j = 0; j < q; j += 4, t += 48)
        {
            const __m512d a0 = load(s0 + 2 * j), a1 = load(s1 + 2 * j);
            const __m512d a2 = load(s2 + 2 * j), a3 = load(s3 + 2 * j);
            const __m512d t0 = _mm512_add_pd(a0, a2), t1 = _mm512_sub_pd(a0, a2);
            const __m512d t2 = _mm512_add_pd(a1, a3);
            const __m512d t3 = quarterTurn<Inverse>(_mm512_sub_pd(a1, a3));
            store(p0 + 2 * j, _mm512_add_pd(t0, t2));
            store(p1 + 2 * j, rotate<Inverse>(_mm512_sub_pd(t0, t2), t + 16));
            store(p2 + 2 * j, rotate<Inverse>(_mm512_add_pd(t1, t3), t));
            store(p3 + 2 * j, rotate<Inverse>(_mm512_sub_pd(t1, t3), t + 32));
        }
    }
}

// Four groups of four values, one group per register, as four registers holding value i of
// every group: a 4x4 transpose of 128-bit lanes.
inline void transpose(__m512d& r0, __m512d& r1, __m512d& r2, __m512d& r3)
{
    const Lanes low = {0, 1, 2, 3, 8, 9, 10, 11}, high = {4, 5, 6, 7, 12, 13, 14, 15};
    const Lanes even = {0, 1, 4, 5, 8, 9, 12, 13}, odd = {2, 3, 6, 7, 10, 11, 14, 15};
    const __m512d u0 = shuffled(r0, r1, low), u1 = shuffled(r0, r1, high);
    const __m512d u2 = shuffled(r2, r3, low), u3 = shuffled(r2, r3, high);
    r0 = shuffled(u0, u2, even);
    r1 = shuffled(u0, u2, odd);
    r2 = shuffled(u1, u3, even);
    r3 = shuffled(u1, u3, odd);
}

// The last radix-4 stage on the groups of four in blocks b + q*quarter/4 (q = 0 .. 3), results
// into their bit-reversed places: output i of the group in quarter q goes to lane rev2(q) of
// the block at r in quarter rev2(i) (rev2 swaps two bits), r the reversal of b. Returns the four
// result registers, quarters 0 .. 3.
struct Butterflies
{
    __m512d out[4];
};

// block: the first value's doubles in quarter 0; quarter: doubles per quarter of the data.
template <bool Inverse>
inline Butterflies lastButterflies(const double* block, size_t quarter)
{
    // Rows in lane order: quarters 0, 2, 1, 3.
    __m512d a0 = load(block), a1 = load(block + 2 * quarter);
    __m512d a2 = load(block + quarter), a3 = load(block + 3 * quarter);
    transpose(a0, a1, a2, a3);
    const __m512d t0 = _mm512_add_pd(a0, a2), t1 = _mm512_sub_pd(a0, a2);
    const __m512d t2 = _mm512_add_pd(a1, a3);
    const __m512d t3 = quarterTurn<Inverse>(_mm512_sub_pd(a1, a3));
    // Outputs 0, 1, 2, 3 go to quarters 0, 2, 1, 3.
    return {{_mm512_add_pd(t0, t2), _mm512_add_pd(t1, t3), _mm512_sub_pd(t0, t2),
             _mm512_sub_pd(t1, t3)}};
}

inline void storeQuarters(double* block, size_t quarter, const Butterflies& y)
{
    store(block, y.out[0]);
    store(block + quarter, y.out[1]);
    store(block + 2 * quarter, y.out[2]);
    store(block + 3 * quarter, y.out[3]);
}

} // namespace

template <bool Inverse>
void FftKernel::lastStageOcts(double* x) const
{
    const size_t quarter = 2 * size_t(count_ / 4);
    const uint32_t* pair = octBlockPairs_.data();
    for (size_t k = 0, end = octBlockPairs_.size(); k < end; k += 2)
    {
        double* b = x + 8 * size_t(pair[k]);
        double* r = x + 8 * size_t(pair[k + 1]);
        // Both blocks read before either is written: each one's results land on the other.
        const Butterflies fromB = lastButterflies<Inverse>(b, quarter);
        if (b == r)
        {
            storeQuarters(r, quarter, fromB);
            continue;
        }
        const Butterflies fromR = lastButterflies<Inverse>(r, quarter);
        storeQuarters(r, quarter, fromB);
        storeQuarters(b, quarter, fromR);
    }
}

template <bool Inverse>
void FftKernel::runOcts(const double* in, double* x) const
{
    const double* w = octTwiddles_.data();
    const int n = count_;
    int span = n;
    if (leadingRadix2_)
    {
        radix2<Inverse>(in, x, span / 2, w);
        w += 4 * (span / 2);
        span /= 2;
        in = x;
    }
    for (; span > 4; span /= 4, in = x)
    {
        radix4<Inverse>(in, x, n, span, w);
        w += 12 * (span / 4);
    }
    lastStageOcts<Inverse>(x);
}

template void FftKernel::runOcts<false>(const double*, double*) const;
template void FftKernel::runOcts<true>(const double*, double*) const;

// ---- the real transforms' loops ----

namespace
{

struct SplitTerms
{
    __m512d sum;        // (ar + br, ai - bi): A + conj(B)
    __m512d difference; // (ar - br, ai + bi): A - conj(B)
    __m512d swappedDifference;
};

// A = x[k .. k+3], B = x[half-k .. half-k-3] lane for lane.
inline SplitTerms splitTerms(__m512d a, __m512d b)
{
    const __m512d plus = _mm512_add_pd(a, b), minus = _mm512_sub_pd(a, b);
    const __m512d difference = _mm512_mask_blend_pd(kImaginary, minus, plus);
    return {_mm512_mask_blend_pd(kImaginary, plus, minus), difference, swapped(difference)};
}

// Products of the difference (dr, di) with a twiddle (wr, wi): (dr*wi, di*wi) and
// (di*wr, dr*wr).
struct Products
{
    __m512d byImag, byReal;
};

inline Products products(const SplitTerms& s, __m512d w)
{
    const __m512d imag = shuffled(w, Lanes{1, 1, 3, 3, 5, 5, 7, 7});
    const __m512d real = shuffled(w, Lanes{0, 0, 2, 2, 4, 4, 6, 6});
    return {_mm512_mul_pd(s.difference, imag), _mm512_mul_pd(s.swappedDifference, real)};
}

// The k-side and (reversed) half-k-side results: 0.5*(sum + p) and 0.5*(conj(sum) + q).
inline __m512d lowerSplit(const SplitTerms& s, __m512d p)
{
    return _mm512_mul_pd(_mm512_set1_pd(0.5), _mm512_add_pd(s.sum, p));
}
inline __m512d upperSplit(const SplitTerms& s, __m512d q)
{
    return _mm512_mul_pd(_mm512_set1_pd(0.5), _mm512_add_pd(negate(s.sum, kImaginary), q));
}
// Bins k .. k+3 and their partners l = half-k-3 .. half-k: the split terms and both products.
struct SplitStep
{
    int l;
    SplitTerms s;
    Products mine, partner;
};

inline SplitStep splitStep(const double* x, const double* twiddles, int k, int half)
{
    const int l = half - k - 3;
    const SplitTerms s = splitTerms(load(x + 2 * k), reversed(load(x + 2 * l)));
    return {l, s, products(s, load(twiddles + 2 * k)),
            products(s, reversed(load(twiddles + 2 * l)))};
}

inline void storeSplit(double* x, int k, int l, const SplitTerms& s, __m512d p, __m512d q)
{
    store(x + 2 * k, lowerSplit(s, p));
    store(x + 2 * l, reversed(upperSplit(s, q)));
}

} // namespace

// ARFFT's split: p = (dr*wi + di*wr, -(dr*wr - di*wi)), q = (-dr*wl_i + di*wl_r,
// dr*wl_r + di*wl_i), W = twiddle k, Wl = twiddle half-k. Each result bin b also goes, conjugated,
// to 2*half - b, except bins 0 and half (lanes left out of the first step's mirror stores).
int FftKernel::splitRealOcts(double* x, const double* twiddles, int half)
{
    const int n = 2 * half;
    int k = 0;
    for (; k + 4 <= half / 2; k += 4)
    {
        const auto [l, s, mine, partner] = splitStep(x, twiddles, k, half);
        const __m512d p =
            _mm512_mask_blend_pd(kImaginary, _mm512_add_pd(mine.byImag, mine.byReal),
                                 negate(_mm512_sub_pd(mine.byReal, mine.byImag), kImaginary));
        const __m512d q =
            _mm512_mask_blend_pd(kImaginary, _mm512_sub_pd(partner.byReal, partner.byImag),
                                 _mm512_add_pd(partner.byReal, partner.byImag));
        const __m512d lower = lowerSplit(s, p), upper = upperSplit(s, q);
        store(x + 2 * k, lower);
        store(x + 2 * l, reversed(upper));
        // Bins n-k-3 .. n-k and half+k .. half+k+3.
        const __mmask8 first = k == 0 ? 0x3F : 0xFF, partners = k == 0 ? 0xFC : 0xFF;
        _mm512_mask_storeu_pd(x + 2 * (n - k - 3), first, reversed(negate(lower, kImaginary)));
        _mm512_mask_storeu_pd(x + 2 * (half + k), partners, negate(upper, kImaginary));
    }
    return k;
}

// BRFFT's merge: p = (wi*dr - wr*di, wr*dr + wi*di), q = (-(wl_r*di + wl_i*dr),
// -wl_r*dr + wl_i*di).
int FftKernel::mergeRealOcts(double* x, const double* twiddles, int half)
{
    int k = 0;
    for (; k + 4 <= half / 2; k += 4)
    {
        const auto [l, s, mine, partner] = splitStep(x, twiddles, k, half);
        const __m512d p = _mm512_mask_blend_pd(kImaginary, _mm512_sub_pd(mine.byImag, mine.byReal),
                                               _mm512_add_pd(mine.byReal, mine.byImag));
        const __m512d q = _mm512_mask_blend_pd(
            kImaginary, negate(_mm512_add_pd(partner.byReal, partner.byImag), 0x55),
            _mm512_sub_pd(partner.byImag, partner.byReal));
        storeSplit(x, k, l, s, p, q);
    }
    return k;
}

void FftKernel::unpackOcts(double* z, int half)
{
    const __m512d two = _mm512_set1_pd(2.0);
    const __m512i low = _mm512_set_epi64(0, 3, 0, 2, 0, 1, 0, 0);
    const __m512i high = _mm512_set_epi64(0, 7, 0, 6, 0, 5, 0, 4);
    for (int m = half - 4; m >= 0; m -= 4)
    {
        const __m512d v = _mm512_mul_pd(two, load(z + 2 * m));
        // Even lanes take the doubled parts in turn, odd lanes are +0.
        store(z + 4 * m, _mm512_maskz_permutexvar_pd(0x55, low, v));
        store(z + 4 * m + 8, _mm512_maskz_permutexvar_pd(0x55, high, v));
    }
}

#pragma GCC pop_options

#else

// Never reached: octs run only on x86-64.
template <bool Inverse>
void FftKernel::runOcts(const double*, double*) const
{
}
template void FftKernel::runOcts<false>(const double*, double*) const;
template void FftKernel::runOcts<true>(const double*, double*) const;

int FftKernel::splitRealOcts(double*, const double*, int)
{
    return 0;
}
int FftKernel::mergeRealOcts(double*, const double*, int)
{
    return 0;
}
void FftKernel::unpackOcts(double*, int) {}

#endif
