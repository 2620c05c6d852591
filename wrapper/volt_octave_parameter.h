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
    ParamValue toNormalized(ParamValue plain) const SMTG_OVERRIDE;

    // The taper needs a positive range of some width; any other range is mapped linearly.
    static bool isTaperable(double minPlain, double maxPlain);

    OBJ_METHODS(VoltOctaveParameter, TaperedParameter)
};

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
