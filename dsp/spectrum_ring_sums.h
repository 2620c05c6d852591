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

// Inlined always: a sum returned by value must stay in registers.
#define SPECTRUM_RING_INLINE inline __attribute__((always_inline))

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

// The kinds of term. Each gives the term of partition p from the input at `in` and the filter at
// `filter`, how two sums add, and where a sum goes (out[0], out[1], .. at bin i).

// A complex product (xr*hr - xi*hi, xi*hr + xr*hi).
template <class V>
struct ComplexTerm
{
    struct Sum
    {
        V re, im;
    };
    SPECTRUM_RING_INLINE static Sum of(const SpectrumRingBase::Rows& r, size_t in, size_t filter)
    {
        const V xr = loadLanes<V>(r.inputRe + in), xi = loadLanes<V>(r.inputIm + in);
        const V hr = loadLanes<V>(r.filterRe + filter), hi = loadLanes<V>(r.filterIm + filter);
        return {xr * hr - xi * hi, xi * hr + xr * hi};
    }
    SPECTRUM_RING_INLINE static void add(Sum& a, const Sum& b)
    {
        a.re += b.re;
        a.im += b.im;
    }
    SPECTRUM_RING_INLINE static void store(double* const* out, int i, const Sum& s)
    {
        storeLanes(out[0] + i, s.re);
        storeLanes(out[1] + i, s.im);
    }
};

// A part-by-part product (packed DC and Nyquist).
template <class V>
struct PartwiseTerm : ComplexTerm<V>
{
    using Sum = typename ComplexTerm<V>::Sum;
    SPECTRUM_RING_INLINE static Sum of(const SpectrumRingBase::Rows& r, size_t in, size_t filter)
    {
        return {loadLanes<V>(r.inputRe + in) * loadLanes<V>(r.filterRe + filter),
                loadLanes<V>(r.inputIm + in) * loadLanes<V>(r.filterIm + filter)};
    }
};

// Mirrored bins m and N-m of one filter term h: the lower product x*h as above and the upper
// product u*conj(h), (ur*hr + ui*hi, ui*hr - ur*hi), rounded as the complex product with -hi.
// The filter is loaded once for both.
template <class V>
struct MirroredTerm
{
    struct Sum
    {
        V re, im, upperRe, upperIm;
    };
    SPECTRUM_RING_INLINE static Sum of(const SpectrumRingBase::Rows& r, size_t in, size_t filter)
    {
        const V hr = loadLanes<V>(r.filterRe + filter), hi = loadLanes<V>(r.filterIm + filter);
        const V xr = loadLanes<V>(r.inputRe + in), xi = loadLanes<V>(r.inputIm + in);
        const V ur = loadLanes<V>(r.upperRe + in), ui = loadLanes<V>(r.upperIm + in);
        return {xr * hr - xi * hi, xi * hr + xr * hi, ur * hr + ui * hi, ui * hr - ur * hi};
    }
    SPECTRUM_RING_INLINE static void add(Sum& a, const Sum& b)
    {
        a.re += b.re;
        a.im += b.im;
        a.upperRe += b.upperRe;
        a.upperIm += b.upperIm;
    }
    SPECTRUM_RING_INLINE static void store(double* const* out, int i, const Sum& s)
    {
        storeLanes(out[0] + i, s.re);
        storeLanes(out[1] + i, s.im);
        storeLanes(out[2] + i, s.upperRe);
        storeLanes(out[3] + i, s.upperIm);
    }
};

// Term p of the bins from `bin` on.
template <class Term>
SPECTRUM_RING_INLINE typename Term::Sum termOf(const SpectrumRingBase::Rows& r, int p, int bin)
{
    const size_t in = size_t((r.slot - p) & (r.window - 1)) * size_t(r.stride) + size_t(bin);
    const size_t filter = size_t(p) * size_t(r.stride) + size_t(bin);
    return Term::of(r, in, filter);
}

// Partial sum j: the terms p = j, j+8, .. of the full groups of eight, then p = 8*groups + j of
// a last group of four (j < 4), added one by one from zero.
template <class Term>
SPECTRUM_RING_INLINE typename Term::Sum partialSum(const SpectrumRingBase::Rows& r, int j,
                                                   int groups, bool quad, int bin)
{
    typename Term::Sum s{};
    for (int g = 0; g < groups; ++g)
        Term::add(s, termOf<Term>(r, 8 * g + j, bin));
    if (quad && j < 4)
        Term::add(s, termOf<Term>(r, 8 * groups + j, bin));
    return s;
}

// Two partial sums added: j and j+4.
template <class Term>
SPECTRUM_RING_INLINE typename Term::Sum pairedSum(const SpectrumRingBase::Rows& r, int j,
                                                  int groups, bool quad, int bin)
{
    typename Term::Sum s = partialSum<Term>(r, j, groups, quad, bin);
    Term::add(s, partialSum<Term>(r, j + 4, groups, quad, bin));
    return s;
}

// The sums of the bins from `bin` on into out[..] at i.
template <class Term>
SPECTRUM_RING_INLINE void sumBins(const SpectrumRingBase::Rows& r, int bin, double* const* out,
                                  int i)
{
    const int groups = r.live / 8;
    const bool quad = r.live - 8 * groups >= 4;
    typename Term::Sum s0 = pairedSum<Term>(r, 0, groups, quad, bin);
    const typename Term::Sum s2 = pairedSum<Term>(r, 2, groups, quad, bin);
    typename Term::Sum s1 = pairedSum<Term>(r, 1, groups, quad, bin);
    const typename Term::Sum s3 = pairedSum<Term>(r, 3, groups, quad, bin);
    Term::add(s0, s2);
    Term::add(s1, s3);
    Term::add(s0, s1);
    for (int p = 8 * groups + (quad ? 4 : 0); p < r.live; ++p)
        Term::add(s0, termOf<Term>(r, p, bin));
    Term::store(out, i, s0);
}

// The sums of r.count bins, Lanes at a time, the rest one by one.
template <template <class> class Term, class V, int Lanes>
inline void sums(const SpectrumRingBase::Rows& r, double* const* out)
{
    int i = 0;
    for (; i + Lanes <= r.count; i += Lanes)
        sumBins<Term<V>>(r, r.bin + i, out, i);
    for (; i < r.count; ++i)
        sumBins<Term<double>>(r, r.bin + i, out, i);
}

} // namespace
} // namespace spectrum_ring_mac
