#include "dsp/fft_kernel.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FFT_KERNEL_QUADS 1
#endif
#if defined(__x86_64__)
#define FFT_KERNEL_OCTS 1
#endif

namespace
{

// One complex value as a pair of doubles; GCC lowers the operations to SSE2.
typedef double Pair __attribute__((vector_size(16)));

inline Pair load(const double* p)
{
    Pair v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
inline void store(double* p, Pair v)
{
    __builtin_memcpy(p, &v, sizeof v);
}
inline Pair swapped(Pair v)
{
    return __builtin_shuffle(v, (__attribute__((vector_size(16))) long){1, 0});
}

// v * w with w stored as (re, re, -im, im): (vr*wr - vi*wi, vi*wr + vr*wi), rounded as written.
template <bool Conjugate>
inline Pair rotate(Pair v, const double* w)
{
    const Pair real = {w[0], w[1]};
    const Pair imag = Conjugate ? Pair{-w[2], -w[3]} : Pair{w[2], w[3]};
    return v * real + swapped(v) * imag;
}

// v * -j (forward) or v * +j (inverse): exact.
template <bool Inverse>
inline Pair quarterTurn(Pair v)
{
    const Pair s = swapped(v);
    return Inverse ? Pair{-s[0], s[1]} : Pair{s[0], -s[1]};
}

void appendTwiddle(std::vector<double>& table, FftKernel::Complex w)
{
    table.insert(table.end(), {w.real(), w.real(), -w.imag(), w.imag()});
}

// The pair-layout twiddles at `first` and `second` (4 doubles each) as one quad-layout entry.
void appendQuadTwiddle(std::vector<double>& table, const double* first, const double* second)
{
    table.insert(table.end(), {first[0], first[1], second[0], second[1]});
    table.insert(table.end(), {first[2], first[3], second[2], second[3]});
}

// The pair-layout twiddles at first, first + stride, first + 2*stride, first + 3*stride as one
// oct-layout entry: the four (re, re) then the four (-im, im).
void appendOctTwiddle(std::vector<double>& table, const double* first, int stride)
{
    for (int part = 0; part < 4; part += 2)
        for (int i = 0; i < 4; ++i)
            table.insert(table.end(), {first[stride * i + part], first[stride * i + part + 1]});
}

uint32_t reverseBits(uint32_t value, int bits)
{
    uint32_t r = 0;
    for (int b = 0; b < bits; ++b, value >>= 1)
        r = (r << 1) | (value & 1);
    return r;
}

bool quadsSupported()
{
#ifdef FFT_KERNEL_QUADS
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx"); // also checks that the system saves the AVX state
#else
    return false;
#endif
}

bool octsSupported()
{
#ifdef FFT_KERNEL_OCTS
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f"); // also checks that the system saves the state
#else
    return false;
#endif
}

} // namespace

FftKernel::FftKernel(int count) : count_(count)
{
    if (!isPowerOfTwo(count))
        throw std::invalid_argument("FFT length must be a power of two");

    int log2 = 0;
    while ((1 << log2) < count)
        ++log2;
    leadingRadix2_ = log2 % 2 == 1;
    int span = count;
    if (leadingRadix2_)
    {
        for (int j = 0; j < span / 2; ++j)
            appendTwiddle(twiddles_, unitRoot(j, span));
        span /= 2;
    }
    for (; span > 4; span /= 4)
        for (int j = 0; j < span / 4; ++j)
            for (int m = 1; m <= 3; ++m)
                appendTwiddle(twiddles_, unitRoot(long(m) * j, span));

    buildQuadTwiddles();
    buildOctTwiddles();
    if (count >= 16)
        for (uint32_t b = 0, blocks = uint32_t(count) / 16; b < blocks; ++b)
            if (b <= reverseBits(b, log2 - 4))
                octBlockPairs_.insert(octBlockPairs_.end(), {b, reverseBits(b, log2 - 4)});
    if (!useOcts(true))
        useQuads(true); // stays on pairs where neither can run

    for (uint32_t i = 0, j = 0; i < uint32_t(count); ++i)
    {
        if (i < j)
        {
            swapPairs_.push_back(i);
            swapPairs_.push_back(j);
        }
        uint32_t m = uint32_t(count) / 2;
        while (m > 0 && m <= j)
        {
            j -= m;
            m /= 2;
        }
        j += m;
    }
}

// The stages read pair-layout twiddles in runs: 4 per index of the leading radix-2 stage, 12
// per index j of a radix-4 stage (W^j, W^2j, W^3j). The quad table holds the same values for
// j, j+1 side by side, in the same runs.
void FftKernel::buildQuadTwiddles()
{
    const double* t = twiddles_.data();
    int span = count_;
    if (leadingRadix2_ && span >= 4)
    {
        for (int i = 0; i < span / 2; i += 2)
            appendQuadTwiddle(quadTwiddles_, t + 4 * i, t + 4 * (i + 1));
        t += 4 * (span / 2);
        span /= 2;
    }
    for (; span > 4; span /= 4)
    {
        for (int j = 0; j < span / 4; j += 2)
            for (int m = 0; m < 3; ++m)
                appendQuadTwiddle(quadTwiddles_, t + 12 * j + 4 * m, t + 12 * (j + 1) + 4 * m);
        t += 12 * (span / 4);
    }
}

// The oct table: the pair-layout runs again, for j .. j+3 side by side.
void FftKernel::buildOctTwiddles()
{
    if (count_ < 16)
        return;
    const double* t = twiddles_.data();
    int span = count_;
    if (leadingRadix2_)
    {
        for (int i = 0; i < span / 2; i += 4)
            appendOctTwiddle(octTwiddles_, t + 4 * i, 4);
        t += 4 * (span / 2);
        span /= 2;
    }
    for (; span > 4; span /= 4)
    {
        for (int j = 0; j < span / 4; j += 4)
            for (int m = 0; m < 3; ++m)
                appendOctTwiddle(octTwiddles_, t + 12 * j + 4 * m, 12);
        t += 12 * (span / 4);
    }
}

bool FftKernel::useQuads(bool on)
{
    if (on && (count_ < 4 || !quadsSupported()))
        return false;
    path_ = on ? Path::Quads : Path::Pairs;
    return true;
}

bool FftKernel::useOcts(bool on)
{
    if (on && (count_ < 16 || !octsSupported()))
        return false;
    if (on)
        path_ = Path::Octs;
    else if (!useQuads(true))
        path_ = Path::Pairs;
    return true;
}

FftKernel::Complex FftKernel::unitRoot(long k, long n)
{
    k %= n;
    if (k < 0)
        k += n;
    if (4 * k == 0)
        return {1.0, 0.0};
    if (4 * k == n)
        return {0.0, -1.0};
    if (4 * k == 2 * n)
        return {-1.0, 0.0};
    if (4 * k == 3 * n)
        return {0.0, 1.0};
    const double angle = 2.0 * M_PI * double(k) / double(n);
    return {std::cos(angle), -std::sin(angle)};
}

void FftKernel::forward(Complex* x) const
{
    run<false>(x, x);
}
void FftKernel::inverse(Complex* x) const
{
    run<true>(x, x);
}
void FftKernel::forward(const Complex* in, Complex* out) const
{
    run<false>(in, out);
}
void FftKernel::inverse(const Complex* in, Complex* out) const
{
    run<true>(in, out);
}

template <bool Inverse>
void FftKernel::run(const Complex* in, Complex* data) const
{
    if (in != data)
    {
        // Overlapping ranges are copied first (memmove), so that the stages work in place.
        const uintptr_t from = reinterpret_cast<uintptr_t>(in),
                        to = reinterpret_cast<uintptr_t>(data);
        const uintptr_t bytes = sizeof(Complex) * size_t(count_);
        const bool apart = from + bytes <= to || to + bytes <= from;
        if (!apart || path_ != Path::Octs)
        {
            std::memmove(static_cast<void*>(data), in, sizeof(Complex) * size_t(count_));
            in = data;
        }
    }
    // std::complex<double> is layout-compatible with double[2].
    double* x = reinterpret_cast<double*>(data);
#ifdef FFT_KERNEL_OCTS
    if (path_ == Path::Octs)
    {
        runOcts<Inverse>(reinterpret_cast<const double*>(in), x);
        return;
    }
#endif
#ifdef FFT_KERNEL_QUADS
    if (path_ == Path::Quads)
    {
        runQuads<Inverse>(x);
        permute(data);
        return;
    }
#endif
    const double* w = twiddles_.data();
    const int n = count_;
    int span = n;

    if (leadingRadix2_)
    {
        const int h = span / 2;
        for (int i = 0; i < h; ++i)
        {
            const Pair a = load(x + 2 * i), b = load(x + 2 * (i + h));
            store(x + 2 * i, a + b);
            store(x + 2 * (i + h), rotate<Inverse>(a - b, w + 4 * i));
        }
        w += 4 * h;
        span = h;
    }

    // Radix 4: two radix-2 stages at once, outputs in the same places, so the same bit reversal.
    for (; span > 4; span /= 4)
    {
        const int q = span / 4;
        for (int g = 0; g < n; g += span)
        {
            double* p0 = x + 2 * g;
            double* p1 = p0 + 2 * q;
            double* p2 = p1 + 2 * q;
            double* p3 = p2 + 2 * q;
            const double* t = w;
            for (int j = 0; j < q; ++j, t += 12)
            {
                const Pair a0 = load(p0 + 2 * j), a1 = load(p1 + 2 * j), a2 = load(p2 + 2 * j),
                           a3 = load(p3 + 2 * j);
                const Pair t0 = a0 + a2, t1 = a0 - a2, t2 = a1 + a3,
                           t3 = quarterTurn<Inverse>(a1 - a3);
                store(p0 + 2 * j, t0 + t2);
                store(p1 + 2 * j, rotate<Inverse>(t0 - t2, t + 4));
                store(p2 + 2 * j, rotate<Inverse>(t1 + t3, t));
                store(p3 + 2 * j, rotate<Inverse>(t1 - t3, t + 8));
            }
        }
        w += 12 * q;
    }

    if (span == 4)
    {
        for (int g = 0; g < n; g += 4)
        {
            double* p = x + 2 * g;
            const Pair a0 = load(p), a1 = load(p + 2), a2 = load(p + 4), a3 = load(p + 6);
            const Pair t0 = a0 + a2, t1 = a0 - a2, t2 = a1 + a3, t3 = quarterTurn<Inverse>(a1 - a3);
            store(p, t0 + t2);
            store(p + 2, t0 - t2);
            store(p + 4, t1 + t3);
            store(p + 6, t1 - t3);
        }
    }
    else if (span == 2)
    {
        for (int g = 0; g < n; g += 2)
        {
            double* p = x + 2 * g;
            const Pair a = load(p), b = load(p + 2);
            store(p, a + b);
            store(p + 2, a - b);
        }
    }

    permute(data);
}

void FftKernel::permute(Complex* data) const
{
    // Whole values moved as pairs: one load and one store each way.
    double* x = reinterpret_cast<double*>(data);
    const uint32_t* s = swapPairs_.data();
    for (size_t k = 0, end = swapPairs_.size(); k < end; k += 2)
    {
        double* a = x + 2 * size_t(s[k]);
        double* b = x + 2 * size_t(s[k + 1]);
        const Pair va = load(a), vb = load(b);
        store(a, vb);
        store(b, va);
    }
}

#ifdef FFT_KERNEL_QUADS

// The quad stages: the pair stages above on two neighbouring values per step, lane for lane the
// same operations. Compiled for AVX here only and run only where useQuads() allowed it.
#pragma GCC push_options
#pragma GCC target("avx")

namespace
{

// v * w with w a quad-layout twiddle entry (conjugated: v*re - swapped(v)*im, which rounds as
// v*re + swapped(v)*(-im)).
template <bool Conjugate>
inline __m256d rotateQuad(__m256d v, const double* w)
{
    const __m256d product = _mm256_mul_pd(_mm256_permute_pd(v, 0x5), _mm256_loadu_pd(w + 4));
    const __m256d real = _mm256_mul_pd(v, _mm256_loadu_pd(w));
    return Conjugate ? _mm256_sub_pd(real, product) : _mm256_add_pd(real, product);
}

// Both values times -j (forward) or +j (inverse): exact.
template <bool Inverse>
inline __m256d quarterTurnQuad(__m256d v)
{
    const __m256d sign =
        Inverse ? _mm256_set_pd(0.0, -0.0, 0.0, -0.0) : _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
    return _mm256_xor_pd(_mm256_permute_pd(v, 0x5), sign);
}

template <bool Inverse>
void radix2Quads(double* x, int h, const double* w)
{
    for (int i = 0; i < h; i += 2, w += 8)
    {
        const __m256d a = _mm256_loadu_pd(x + 2 * i), b = _mm256_loadu_pd(x + 2 * (i + h));
        _mm256_storeu_pd(x + 2 * i, _mm256_add_pd(a, b));
        _mm256_storeu_pd(x + 2 * (i + h), rotateQuad<Inverse>(_mm256_sub_pd(a, b), w));
    }
}

template <bool Inverse>
void radix4Quads(double* x, int n, int span, const double* w)
{
    const int q = span / 4;
    for (int g = 0; g < n; g += span)
    {
        double* p0 = x + 2 * g;
        double* p1 = p0 + 2 * q;
        double* p2 = p1 + 2 * q;
        double* p3 = p2 + 2 * q;
        const double* t = w;
        for (int j = 0; j < q; j += 2, t += 24)
        {
            const __m256d a0 = _mm256_loadu_pd(p0 + 2 * j), a1 = _mm256_loadu_pd(p1 + 2 * j);
            const __m256d a2 = _mm256_loadu_pd(p2 + 2 * j), a3 = _mm256_loadu_pd(p3 + 2 * j);
            const __m256d t0 = _mm256_add_pd(a0, a2), t1 = _mm256_sub_pd(a0, a2);
            const __m256d t2 = _mm256_add_pd(a1, a3);
            const __m256d t3 = quarterTurnQuad<Inverse>(_mm256_sub_pd(a1, a3));
            _mm256_storeu_pd(p0 + 2 * j, _mm256_add_pd(t0, t2));
            _mm256_storeu_pd(p1 + 2 * j, rotateQuad<Inverse>(_mm256_sub_pd(t0, t2), t + 8));
            _mm256_storeu_pd(p2 + 2 * j, rotateQuad<Inverse>(_mm256_add_pd(t1, t3), t));
            _mm256_storeu_pd(p3 + 2 * j, rotateQuad<Inverse>(_mm256_sub_pd(t1, t3), t + 16));
        }
    }
}

// The last stage, one group of four per step: (a0 a1) and (a2 a3) give (t0 t2) and (t1 t3).
template <bool Inverse>
void lastStageQuads(double* x, int n)
{
    for (int g = 0; g < n; g += 4)
    {
        double* p = x + 2 * g;
        const __m256d low = _mm256_loadu_pd(p), high = _mm256_loadu_pd(p + 4);
        const __m256d sum = _mm256_add_pd(low, high), difference = _mm256_sub_pd(low, high);
        const __m256d turned =
            _mm256_blend_pd(difference, quarterTurnQuad<Inverse>(difference), 0xC);
        const __m256d even = _mm256_permute2f128_pd(sum, turned, 0x20); // t0 t1
        const __m256d odd = _mm256_permute2f128_pd(sum, turned, 0x31);  // t2 t3
        const __m256d plus = _mm256_add_pd(even, odd), minus = _mm256_sub_pd(even, odd);
        _mm256_storeu_pd(p, _mm256_permute2f128_pd(plus, minus, 0x20));
        _mm256_storeu_pd(p + 4, _mm256_permute2f128_pd(plus, minus, 0x31));
    }
}

} // namespace

template <bool Inverse>
void FftKernel::runQuads(double* x) const
{
    const double* w = quadTwiddles_.data();
    const int n = count_;
    int span = n;
    if (leadingRadix2_)
    {
        radix2Quads<Inverse>(x, span / 2, w);
        w += 4 * (span / 2);
        span /= 2;
    }
    for (; span > 4; span /= 4)
    {
        radix4Quads<Inverse>(x, n, span, w);
        w += 12 * (span / 4);
    }
    lastStageQuads<Inverse>(x, n);
}

#pragma GCC pop_options

#endif
