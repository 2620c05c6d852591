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
    const float octaves = fastlog2(static_cast<float>(maxPlain / minPlain));
    return std::isfinite(octaves) && octaves != 0.0f;
}

ParamValue VoltOctaveParameter::toNormalized(ParamValue plain) const
{
    if (!isTaperable(minPlain, maxPlain))
    {
        if (maxPlain == minPlain)
            return 0.0;
        return std::clamp((plain - minPlain) / (maxPlain - minPlain), 0.0, 1.0);
    }
    const float p = static_cast<float>(plain);
    if (!(p > 0.0f))
        return 0.0;
    const float ratio = static_cast<float>(p / minPlain);
    const float range = static_cast<float>(maxPlain / minPlain);
    const float n = fastlog2(ratio) / fastlog2(range);
    return std::clamp(static_cast<double>(n), 0.0, 1.0);
}

ParamValue VoltOctaveParameter::toPlain(ParamValue normalized) const
{
    if (!isTaperable(minPlain, maxPlain))
        return minPlain + (maxPlain - minPlain) * std::clamp(normalized, 0.0, 1.0);
    const float octaves = fastlog2(static_cast<float>(maxPlain / minPlain));
    const float w = fastpow2(static_cast<float>(octaves * normalized));
    const float a = static_cast<float>(minPlain * w);
    const float q = static_cast<float>((a - minPlain) / (maxPlain - minPlain));
    return minPlain + (maxPlain - minPlain) * q;
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
