// A list parameter whose steps are those the effect plays: a normalised value between two steps
// names the entry CPlugIn::setControlNormalized writes for it (the plain value in single
// precision, rounded half up), not the SDK's floor(v * (N + 1)).
#pragma once

#include <public.sdk/source/vst/vstparameters.h>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

class RoundedListParameter : public StringListParameter
{
public:
    // minValue..maxValue: the control's range, as its record gives it.
    RoundedListParameter(const TChar* title, ParamID id, int32 flags, float minValue,
                         float maxValue);

    // The entry the effect plays, within the items; toString names it through this.
    ParamValue toPlain(ParamValue normalized) const SMTG_OVERRIDE;

    OBJ_METHODS(RoundedListParameter, StringListParameter)

private:
    float minValue;
    float maxValue;
};

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
