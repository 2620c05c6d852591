// The many-bin sums of the spectrum rings, written once for any lane type V (double, or a GCC
// vector of doubles, one bin per lane). Included by the kernel sources only: the AVX source
// includes it under an AVX target, so everything here has internal linkage.
//
// Each bin sums its terms in the order of the one-bin quad kernel: eight partial sums over
// partitions p mod 8 (a last group of four into the first four), then
// ((s0+s4) + (s2+s6)) + ((s1+s5) + (s3+s7)), then the last terms one by one. The partial sums
// are formed one after another, which keeps every value in a register.
#pragma once

#include "dsp/spectrum_ring_base.h"

#include <cstddef>

namespace spectrum_ring_mac
{
namespace
{

template <class V>
inline V loadLanes(const double* p)
{
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

template <class V>
inline void storeLanes(double* p, V v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

// Term p of the bins from `bin` on: a complex product, or a part-by-part one (packed DC and
// Nyquist).
template <class V, bool Partwise>
inline void termOf(const SpectrumRingBase::Rows& r, int p, int bin, V& re, V& im)
{
    const size_t in = size_t((r.slot - p) & (r.window - 1)) * size_t(r.stride) + size_t(bin);
    const size_t filter = size_t(p) * size_t(r.stride) + size_t(bin);
    const V xr = loadLanes<V>(r.inputRe + in), xi = loadLanes<V>(r.inputIm + in);
    const V hr = loadLanes<V>(r.filterRe + filter), hi = loadLanes<V>(r.filterIm + filter);
    if (Partwise)
    {
        re = xr * hr;
        im = xi * hi;
    }
    else
    {
        re = xr * hr - xi * hi;
        im = xi * hr + xr * hi;
    }
}

// Partial sum j: the terms p = j, j+8, .. of the full groups of eight, then p = 8*groups + j of
// a last group of four (j < 4), added one by one from zero.
template <class V, bool Partwise>
inline void partialSum(const SpectrumRingBase::Rows& r, int j, int groups, bool quad, int bin,
                       V& re, V& im)
{
    re = im = V{};
    V tr, ti;
    for (int g = 0; g < groups; ++g)
    {
        termOf<V, Partwise>(r, 8 * g + j, bin, tr, ti);
        re += tr;
        im += ti;
    }
    if (quad && j < 4)
    {
        termOf<V, Partwise>(r, 8 * groups + j, bin, tr, ti);
        re += tr;
        im += ti;
    }
}

// Two partial sums added: j and j+4.
template <class V, bool Partwise>
inline void pairedSum(const SpectrumRingBase::Rows& r, int j, int groups, bool quad, int bin, V& re,
                      V& im)
{
    V re4, im4;
    partialSum<V, Partwise>(r, j, groups, quad, bin, re, im);
    partialSum<V, Partwise>(r, j + 4, groups, quad, bin, re4, im4);
    re += re4;
    im += im4;
}

template <class V, bool Partwise>
inline void sumBins(const SpectrumRingBase::Rows& r, int bin, double* outRe, double* outIm)
{
    const int groups = r.live / 8;
    const bool quad = r.live - 8 * groups >= 4;
    V re0, im0, re1, im1, re2, im2, re3, im3;
    pairedSum<V, Partwise>(r, 0, groups, quad, bin, re0, im0);
    pairedSum<V, Partwise>(r, 2, groups, quad, bin, re2, im2);
    pairedSum<V, Partwise>(r, 1, groups, quad, bin, re1, im1);
    pairedSum<V, Partwise>(r, 3, groups, quad, bin, re3, im3);
    V sumRe = (re0 + re2) + (re1 + re3);
    V sumIm = (im0 + im2) + (im1 + im3);
    V tr, ti;
    for (int p = 8 * groups + (quad ? 4 : 0); p < r.live; ++p)
    {
        termOf<V, Partwise>(r, p, bin, tr, ti);
        sumRe += tr;
        sumIm += ti;
    }
    storeLanes(outRe, sumRe);
    storeLanes(outIm, sumIm);
}

// Complex sums of r.count bins, Lanes at a time, the rest one by one.
template <class V, int Lanes>
inline void complexSums(const SpectrumRingBase::Rows& r, double* re, double* im)
{
    int i = 0;
    for (; i + Lanes <= r.count; i += Lanes)
        sumBins<V, false>(r, r.bin + i, re + i, im + i);
    for (; i < r.count; ++i)
        sumBins<double, false>(r, r.bin + i, re + i, im + i);
}

} // namespace
} // namespace spectrum_ring_mac
