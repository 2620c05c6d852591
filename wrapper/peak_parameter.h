// A read-only meter parameter shown in decibels.
#pragma once

#include <public.sdk/source/vst/vstparameters.h>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

class PeakParameter : public Parameter
{
public:
    PeakParameter(int32 flags, ParamID id, const TChar* title);

    // 20 log10 (v) with three decimals above 0.0001, "-∞" at and below.
    void toString(ParamValue normalized, String128 string) const SMTG_OVERRIDE;
    // A meter cannot be typed in.
    bool fromString(const TChar* string, ParamValue& normalized) const SMTG_OVERRIDE;

    OBJ_METHODS(PeakParameter, Parameter)
};

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
