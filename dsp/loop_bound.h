#pragma once

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

// The bound a feedback loop's recirculated signal runs through when the loop could grow without
// end or would take minutes to settle. Below the knee the bound is the identity, bit for bit, so
// a bounded loop plays exactly as an unbounded one until its echo passes full scale.
namespace loop_bound
{

// The echo passes unchanged up to kKnee and eases toward kCeiling above it.
inline constexpr double kKnee = 1.0;
inline constexpr double kCeiling = 2.0;
// A loop whose echo needs longer than this to change by a factor e keeps building up (or dying
// away) for minutes: a steady input never reaches a steady level.
inline constexpr double kLongestSettleSeconds = 5.0;

// Up to the knee v passes unchanged (u is 0). Beyond it knee + room * (u - u^2 / 4) for u up to 2:
// slope 1 at the knee, so the bound sets in without a corner, and slope 0 at the ceiling.
// Branch- and division-free, as a short loop at the bound has it on every sample's path.
inline double bound(double v)
{
    const double magnitude = std::fabs(v);
    const double room = kCeiling - kKnee;
    const double u = std::min(std::max(magnitude - kKnee, 0.0) / room, 2.0);
    return std::copysign(std::min(magnitude, kKnee) + room * (u - 0.25 * u * u), v);
}

// bound on two lanes, step for step. _mm_max_pd(b, a) and _mm_min_pd(b, a) pick exactly as
// std::max(a, b) and std::min(a, b) do, so each lane rounds as bound does.
inline __m128d boundPair(__m128d v)
{
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d knee = _mm_set1_pd(kKnee);
    const __m128d room = _mm_set1_pd(kCeiling - kKnee);
    const __m128d magnitude = _mm_andnot_pd(sign, v);
    __m128d u = _mm_max_pd(_mm_setzero_pd(), _mm_sub_pd(magnitude, knee));
    u = _mm_min_pd(_mm_set1_pd(2.0), _mm_div_pd(u, room));
    const __m128d square = _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(0.25), u), u);
    const __m128d bent =
        _mm_add_pd(_mm_min_pd(knee, magnitude), _mm_mul_pd(room, _mm_sub_pd(u, square)));
    return _mm_or_pd(_mm_andnot_pd(sign, bent), _mm_and_pd(sign, v));
}

// True when a loop that scales its echo by loopGain once every passSeconds must run bounded:
// a gain of 1 or more (or not a number), or an echo slower to settle than kLongestSettleSeconds.
inline bool needsBound(double loopGain, double passSeconds)
{
    const double g = std::fabs(loopGain);
    if (!(g < 1.0))
        return true;
    if (g == 0.0)
        return false;
    // The echo's time constant is passSeconds / -ln g.
    return passSeconds > kLongestSettleSeconds * -std::log(g);
}

} // namespace loop_bound
