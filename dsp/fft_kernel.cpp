#include "dsp/fft_kernel.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace
{

// One complex value as a pair of doubles; GCC lowers the operations to SSE2.
typedef double Pair __attribute__((vector_size(16)));

inline Pair load(const double* p)
{
    return Pair{p[0], p[1]};
}
inline void store(double* p, Pair v)
{
    p[0] = v[0];
    p[1] = v[1];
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
    run<false>(x);
}
void FftKernel::inverse(Complex* x) const
{
    run<true>(x);
}

template <bool Inverse>
void FftKernel::run(Complex* data) const
{
    // std::complex<double> is layout-compatible with double[2].
    double* x = reinterpret_cast<double*>(data);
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

    const uint32_t* s = swapPairs_.data();
    for (size_t k = 0, end = swapPairs_.size(); k < end; k += 2)
        std::swap(data[s[k]], data[s[k + 1]]);
}
