#include "wrapper/volt_octave_parameter.h"

#include "wrapper/fast_math.h"

#include <algorithm>
#include <cmath>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

namespace
{

float octavesOf(double minPlain, double maxPlain)
{
    return fastlog2(static_cast<float>(maxPlain / minPlain));
}

} // namespace

VoltOctaveParameter::VoltOctaveParameter(const TChar* title, ParamID id, const TChar* units,
                                         ParamValue minPlain, ParamValue maxPlain,
                                         ParamValue defaultPlain, int32 stepCount, int32 flags,
                                         UnitID unitID)
    : TaperedParameter(title, id, units, minPlain, maxPlain, stepCount, flags, unitID)
{
    setDefaultPlain(defaultPlain);
}

bool VoltOctaveParameter::isTaperable(double minPlain, double maxPlain)
{
    if (!(minPlain > 0.0) || !(maxPlain > 0.0) || minPlain == maxPlain)
        return false;
    const float octaves = octavesOf(minPlain, maxPlain);
    return std::isfinite(octaves) && octaves != 0.0f;
}

// The plain value nearest to `plain` that toPlain reaches on the grid, at its first grid point.
// Being the first point of its value makes the answer a fixed point: toNormalized(toPlain(n))
// == n for every n it gives, so a host's round trips hold still from their first pass.
ParamValue VoltOctaveParameter::toNormalized(ParamValue plain) const
{
    if (!isTaperable(minPlain, maxPlain))
    {
        if (maxPlain == minPlain)
            return 0.0;
        return std::clamp((plain - minPlain) / (maxPlain - minPlain), 0.0, 1.0);
    }
    if (std::isnan(plain))
        return 0.0;
    const double target =
        std::clamp(plain, std::min(minPlain, maxPlain), std::max(minPlain, maxPlain));
    const float octaves = octavesOf(minPlain, maxPlain); // once for the many points looked at
    return static_cast<double>(nearestGridPoint(crossingOf(target, octaves), target, octaves)) /
           kGridSteps;
}

// toPlain is a staircase that rises (or, for a falling range, falls) with n, but for disorder
// no wider than kDisorderOctaves; a bisection finds a grid point where it passes the target.
int32 VoltOctaveParameter::crossingOf(double target, float octaves) const
{
    const bool rising = maxPlain > minPlain;
    auto below = [&](int32 k)
    {
        const double value = plainAt(k, octaves);
        return rising ? value < target : value > target;
    };
    if (below(kGridSteps))
        return kGridSteps;
    if (!below(0))
        return 0;
    int32 under = 0, over = kGridSteps;
    while (over - under > 1)
    {
        const int32 middle = under + (over - under) / 2;
        (below(middle) ? under : over) = middle;
    }
    return over;
}

// Beyond the disorder's width from the crossing every value is farther from the target than
// the crossing's own, so the nearest value and its first grid point lie within it.
int32 VoltOctaveParameter::nearestGridPoint(int32 crossing, double target, float octaves) const
{
    const auto reach = static_cast<int32>(std::min(
        std::ceil(kDisorderOctaves * kGridSteps / std::fabs(static_cast<double>(octaves))) + 2.0,
        static_cast<double>(kGridSteps)));
    const int32 first = crossing > reach ? crossing - reach : 0;
    const int32 last = crossing < kGridSteps - reach ? crossing + reach : kGridSteps;
    int32 best = first;
    double bestDistance = HUGE_VAL;
    // Once a grid point meets the target exactly (as a host's round trip does) none comes nearer.
    for (int32 k = first; k <= last && bestDistance != 0.0; ++k)
    {
        const double distance = std::fabs(plainAt(k, octaves) - target);
        if (distance < bestDistance) // ties keep the first
        {
            best = k;
            bestDistance = distance;
        }
    }
    return best;
}

ParamValue VoltOctaveParameter::toPlain(ParamValue normalized) const
{
    if (!isTaperable(minPlain, maxPlain))
        return minPlain + (maxPlain - minPlain) * std::clamp(normalized, 0.0, 1.0);
    return taper(normalized, octavesOf(minPlain, maxPlain));
}

ParamValue VoltOctaveParameter::plainAt(int32 gridPoint, float octaves) const
{
    return taper(static_cast<double>(gridPoint) / kGridSteps, octaves);
}

// `octaves` is octavesOf(minPlain, maxPlain), worked out by the caller.
ParamValue VoltOctaveParameter::taper(ParamValue normalized, float octaves) const
{
    const float w = fastpow2(static_cast<float>(octaves * normalized));
    const float a = static_cast<float>(minPlain * w);
    const float q = static_cast<float>((a - minPlain) / (maxPlain - minPlain));
    return minPlain + (maxPlain - minPlain) * q;
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
