#include "wrapper/rounded_list_parameter.h"

#include "framework/plugin.h"

#include <algorithm>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

RoundedListParameter::RoundedListParameter(const TChar* title, ParamID id, int32 flags,
                                           float minValue, float maxValue)
    : StringListParameter(title, id, nullptr, flags, kRootUnitId)
    , minValue(minValue)
    , maxValue(maxValue)
{
}

ParamValue RoundedListParameter::toPlain(ParamValue normalized) const
{
    if (info.stepCount <= 0)
        return 0;
    // The intake hands the effect the clamped value as float; so does this.
    const float value = static_cast<float>(std::clamp(normalized, 0.0, 1.0));
    const uint32_t entry = CPlugIn::listEntryOfNormalized(minValue, maxValue, value);
    // toString reads the item at this index: it stays on the list.
    return std::min<ParamValue>(entry, info.stepCount);
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
