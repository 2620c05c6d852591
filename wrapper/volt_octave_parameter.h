// A host parameter with the exponential volt-per-octave taper: plain = min * (max / min)^n.
#pragma once

#include "wrapper/tapered_parameter.h"

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

class VoltOctaveParameter : public TaperedParameter
{
public:
    VoltOctaveParameter(const TChar* title, ParamID id, const TChar* units, ParamValue minPlain,
                        ParamValue maxPlain, ParamValue defaultPlain, int32 stepCount = 0,
                        int32 flags = ParameterInfo::kCanAutomate, UnitID unitID = kRootUnitId);

    ParamValue toPlain(ParamValue normalized) const SMTG_OVERRIDE;
    // The normalised value whose toPlain is nearest to `plain`; toPlain of it maps back to it.
    ParamValue toNormalized(ParamValue plain) const SMTG_OVERRIDE;

    // The taper needs a positive range of some width; any other range is mapped linearly.
    static bool isTaperable(double minPlain, double maxPlain);

    // toNormalized answers with k / kGridSteps: each is a float, so the intake's
    // single-precision copy of it is the same number and meets the same plain value.
    static constexpr int32 kGridSteps = 1 << 24;
    // fastpow2 rounds each of its single-precision steps, so its results are out of order only
    // between arguments closer than this many octaves (its inner value strays by about 1.5
    // steps of 2^-16 and rises at least 0.69 per octave: under 5e-5 octaves).
    static constexpr double kDisorderOctaves = 1.5e-4;

    OBJ_METHODS(VoltOctaveParameter, TaperedParameter)

private:
    ParamValue taper(ParamValue normalized, float octaves) const;
    ParamValue plainAt(int32 gridPoint, float octaves) const;
    int32 crossingOf(double target, float octaves) const;
    int32 nearestGridPoint(int32 crossing, double target, float octaves) const;
};

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
