#pragma once

#include <emmintrin.h>

// Small per-lane helpers for code that carries two doubles (usually two channels) per register.
namespace sse2_lanes
{

// Per lane, mask ? x : y.
inline __m128d select(__m128d mask, __m128d x, __m128d y)
{
    return _mm_or_pd(_mm_and_pd(mask, x), _mm_andnot_pd(mask, y));
}

// All bits set in lane 0 when a, in lane 1 when b.
inline __m128d laneMask(bool a, bool b)
{
    return _mm_castsi128_pd(_mm_set_epi64x(b ? -1 : 0, a ? -1 : 0));
}

} // namespace sse2_lanes
