// A host parameter with the logarithmic taper: normalised 10^((t - 1) * 2.4) for t in [0, 1].
#pragma once

#include "wrapper/tapered_parameter.h"

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

class LogParameter : public TaperedParameter
{
public:
    LogParameter(const TChar* title, ParamID id, const TChar* units, ParamValue minPlain,
                 ParamValue maxPlain, ParamValue defaultPlain, int32 stepCount = 0,
                 int32 flags = ParameterInfo::kCanAutomate, UnitID unitID = kRootUnitId);

    // Never leaves [min, max]: normalised values below 10^-2.4 give min.
    ParamValue toPlain(ParamValue normalized) const SMTG_OVERRIDE;
    ParamValue toNormalized(ParamValue plain) const SMTG_OVERRIDE;

    OBJ_METHODS(LogParameter, TaperedParameter)
};

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
