#pragma once

#include <cmath>

// Guards shared by the delay and dynamics blocks: what may enter a recursive state, and what may
// be kept in it.
namespace sample_guards
{

// Far above any audio level, far below overflow: bounded input keeps every feedback sum finite.
inline constexpr double kInputLimit = 1e30;
// Stored values this small (about -560 dB) are kept as exact zero so a decaying line never
// reaches the subnormal range.
inline constexpr double kLineFloor = 1e-28;

// A non-finite sample enters as silence, a finite one is bounded by kInputLimit, and one below
// kLineFloor becomes 0. Nothing poisoned can then reach a block's state.
inline double admit(double x)
{
    const double a = std::fabs(x);
    if (a >= kLineFloor && a <= kInputLimit)
        return x;
    if (a < kLineFloor)
        return 0.0;
    return std::isfinite(x) ? std::copysign(kInputLimit, x) : 0.0;
}

// As admit, without the flush of tiny values, for blocks with their own floor.
inline double admitFinite(double x)
{
    if (std::fabs(x) <= kInputLimit)
        return x;
    return std::isfinite(x) ? std::copysign(kInputLimit, x) : 0.0;
}

// A value about to be stored in a delay line, with the line's tiny tail flushed.
inline double flushTiny(double x)
{
    return std::fabs(x) < kLineFloor ? 0.0 : x;
}

// A setting from outside: non-finite values fall back to `fallback`.
inline double finiteOr(double x, double fallback)
{
    return std::isfinite(x) ? x : fallback;
}

} // namespace sample_guards
