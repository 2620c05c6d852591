/*
 * Converts between plain values and the logarithmic normalised scale. A plain value is first
 * placed linearly in [min, max] as t, then normalised as 10^((t - 1) * 2.4), and toPlain undoes
 * this with log10. Both directions pass through float.
 */
#include "wrapper/log_parameter.h"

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

constexpr double kDecades = 2.4; // normalised range covers 10^-2.4 .. 1
// Equals 1 / kDecades, the factor toPlain uses to undo the exponent.
constexpr double kInverseDecades = 0.4166666666666667;

} // namespace

LogParameter::LogParameter(const TChar* title, ParamID id, const TChar* units, ParamValue minPlain,
                           ParamValue maxPlain, ParamValue defaultPlain, int32 stepCount,
                           int32 flags, UnitID unitID)
    : TaperedParameter(title, id, units, minPlain, maxPlain, stepCount, flags, unitID)
{
    setDefaultPlain(defaultPlain);
}

ParamValue LogParameter::toNormalized(ParamValue plain) const
{
    if (maxPlain == minPlain)
        return 0.0; // an empty range has one value
    if (std::isnan(plain))
        return 0.0;
    const float t = static_cast<float>((plain - minPlain) / (maxPlain - minPlain));
    // t = 0.5 gives 10^-1.2, about 0.063, and t = 0 gives 10^-2.4, about 0.004, so this direction
    // never yields 0.
    const float n = static_cast<float>(std::pow(10.0, (static_cast<double>(t) - 1.0) * kDecades));
    return std::clamp(static_cast<double>(n), 0.0, 1.0);
}

ParamValue LogParameter::toPlain(ParamValue normalized) const
{
    float a = 0.0f;
    const float n = static_cast<float>(normalized);
    // Zero, negative and NaN normalised values skip the logarithm and keep a = 0, which gives min.
    if (n > 0.0f)
        a = static_cast<float>(static_cast<double>(std::log10(n)) * kInverseDecades + 1.0);
    // Values below 10^-2.4 give a negative a, and values above 1 give an a above 1; the clamp pins
    // both to the ends of the range.
    a = std::clamp(a, 0.0f, 1.0f);
    return minPlain + (maxPlain - minPlain) * a;
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
