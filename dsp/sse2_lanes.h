#pragma once

#include <cfloat>

#include <emmintrin.h>

// Small per-lane helpers for code that carries two doubles (usually two channels) per register.
namespace sse2_lanes
{

// Per lane, mask ? x : y.
inline __m128d select(__m128d mask, __m128d x, __m128d y)
{
    return _mm_or_pd(_mm_and_pd(mask, x), _mm_andnot_pd(mask, y));
}

// A run's guard: values whose magnitude is below the flush level become exactly 0, and whether
// every value seen was finite is kept.
class FlushGuard
{
public:
    explicit FlushGuard(double flushLevel) : floor_(_mm_set1_pd(flushLevel)) {}

    __m128d flush(__m128d v)
    {
        const __m128d size = _mm_and_pd(v, magnitude_);
        finite_ = _mm_and_pd(finite_, _mm_cmple_pd(size, largest_));
        return _mm_andnot_pd(_mm_cmplt_pd(size, floor_), v);
    }
    bool allFinite() const { return _mm_movemask_pd(finite_) == 3; }

private:
    const __m128d floor_;
    const __m128d largest_ = _mm_set1_pd(DBL_MAX);
    const __m128d magnitude_ = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    __m128d finite_ = _mm_castsi128_pd(_mm_set1_epi64x(-1));
};

// All bits set in lane 0 when a, in lane 1 when b.
inline __m128d laneMask(bool a, bool b)
{
    return _mm_castsi128_pd(_mm_set_epi64x(b ? -1 : 0, a ? -1 : 0));
}

} // namespace sse2_lanes
