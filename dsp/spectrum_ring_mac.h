#pragma once

#include "dsp/spectrum_ring_base.h"

#include <complex>

// Multiply-accumulate kernels of the spectrum rings. Each term is formed exactly as
// (xr*hr - xi*hi, xi*hr + xr*hi) (or part by part); the terms are summed in four interleaved
// partial sums, which breaks the dependency chain of one running sum and changes the result by
// rounding only.
namespace spectrum_ring_mac
{

typedef double Pair __attribute__((vector_size(16)));

inline Pair load(const double* p)
{
    return Pair{p[0], p[1]};
}

struct ComplexProduct
{
    static void add(const SpectrumRingBase::Terms& t, int p, Pair& re, Pair& im)
    {
        const Pair xr = load(t.inputRe + p), xi = load(t.inputIm + p);
        const Pair hr = load(t.filterRe + p), hi = load(t.filterIm + p);
        re += xr * hr - xi * hi;
        im += xi * hr + xr * hi;
    }
    static void add(const SpectrumRingBase::Terms& t, int p, double& re, double& im)
    {
        re += t.inputRe[p] * t.filterRe[p] - t.inputIm[p] * t.filterIm[p];
        im += t.inputIm[p] * t.filterRe[p] + t.inputRe[p] * t.filterIm[p];
    }
};

struct PartwiseProduct
{
    static void add(const SpectrumRingBase::Terms& t, int p, Pair& re, Pair& im)
    {
        re += load(t.inputRe + p) * load(t.filterRe + p);
        im += load(t.inputIm + p) * load(t.filterIm + p);
    }
    static void add(const SpectrumRingBase::Terms& t, int p, double& re, double& im)
    {
        re += t.inputRe[p] * t.filterRe[p];
        im += t.inputIm[p] * t.filterIm[p];
    }
};

// Sum over p < count of the products of the terms.
template <class Product>
inline std::complex<double> dot(const SpectrumRingBase::Terms& t, int count)
{
    Pair re0 = {0, 0}, im0 = {0, 0}, re1 = {0, 0}, im1 = {0, 0};
    int p = 0;
    for (; p + 4 <= count; p += 4)
    {
        Product::add(t, p, re0, im0);
        Product::add(t, p + 2, re1, im1);
    }
    const Pair re = re0 + re1, im = im0 + im1;
    double sumRe = re[0] + re[1], sumIm = im[0] + im[1];
    for (; p < count; ++p)
        Product::add(t, p, sumRe, sumIm);
    return {sumRe, sumIm};
}

// The kernels a ring chooses from: dot<> on pairs (SSE2), and the same sums on quads of doubles
// (AVX, spectrum_ring_mac_avx.cpp), with eight partial sums per part.
std::complex<double> complexDotPairs(const SpectrumRingBase::Terms& t, int count);
std::complex<double> partwiseDotPairs(const SpectrumRingBase::Terms& t, int count);
std::complex<double> complexDotQuads(const SpectrumRingBase::Terms& t, int count);
// complexDotQuads' sums on pairs (SSE2), to the bit: the order of the many-bin sums.
std::complex<double> complexDotQuadOrder(const SpectrumRingBase::Terms& t, int count);
std::complex<double> partwiseDotQuads(const SpectrumRingBase::Terms& t, int count);
// The many-bin complex sums, two bins per step (SSE2), four (AVX) or eight (AVX-512,
// spectrum_ring_mac_avx512.cpp); the same results.
void complexSumsPairs(const SpectrumRingBase::Rows& rows, double* re, double* im);
void complexSumsQuads(const SpectrumRingBase::Rows& rows, double* re, double* im);
void complexSumsOcts(const SpectrumRingBase::Rows& rows, double* re, double* im);
// The same for mirrored rows: out[0], out[1] the lower sums, out[2], out[3] the upper ones.
void mirroredSumsPairs(const SpectrumRingBase::Rows& rows, double* const* out);
void mirroredSumsQuads(const SpectrumRingBase::Rows& rows, double* const* out);
void mirroredSumsOcts(const SpectrumRingBase::Rows& rows, double* const* out);
// Bin r.bin alone, part by part (packed DC and Nyquist), in the same order.
void partwiseSum(const SpectrumRingBase::Rows& rows, double* re, double* im);
// True where the processor and the system run the quad kernels, and the eight-bin sums.
bool quadsSupported();
bool octsSupported();

} // namespace spectrum_ring_mac
