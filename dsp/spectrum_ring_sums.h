// The many-bin sums of the spectrum rings, written once for any lane type V (double, or a GCC
// vector of doubles, one bin per lane). Included by the kernel sources only: the AVX source
// includes it under an AVX target, so everything here has internal linkage.
//
// Each bin sums its terms in the order of the one-bin quad kernel: eight partial sums over
// partitions p mod 8 (a last group of four into the first four), then
// ((s0+s4) + (s2+s6)) + ((s1+s5) + (s3+s7)), then the last terms one by one.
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

template <class V, bool Partwise>
inline void sumBins(const SpectrumRingBase::Rows& r, int bin, double* outRe, double* outIm)
{
    V re[8], im[8];
    for (int j = 0; j < 8; ++j)
        re[j] = im[j] = V{};
    V tr, ti;
    int p = 0;
    for (; p + 8 <= r.live; p += 8)
        for (int j = 0; j < 8; ++j)
        {
            termOf<V, Partwise>(r, p + j, bin, tr, ti);
            re[j] += tr;
            im[j] += ti;
        }
    if (p + 4 <= r.live)
    {
        for (int j = 0; j < 4; ++j)
        {
            termOf<V, Partwise>(r, p + j, bin, tr, ti);
            re[j] += tr;
            im[j] += ti;
        }
        p += 4;
    }
    V sumRe = ((re[0] + re[4]) + (re[2] + re[6])) + ((re[1] + re[5]) + (re[3] + re[7]));
    V sumIm = ((im[0] + im[4]) + (im[2] + im[6])) + ((im[1] + im[5]) + (im[3] + im[7]));
    for (; p < r.live; ++p)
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
