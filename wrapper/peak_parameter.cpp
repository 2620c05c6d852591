/*
 * A read-only parameter whose normalised value is shown as a decibel level. The constructor fills
 * the ParameterInfo directly. toString converts the linear value with 20 log10, and fromString
 * refuses any text.
 */
#include "wrapper/peak_parameter.h"

#include <pluginterfaces/base/ustring.h>

#include <cmath>
#include <cstdio>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

PeakParameter::PeakParameter(int32 flags, ParamID id, const TChar* title)
{
    if (title)
        UString(info.title, str16BufferSize(String128)).assign(title);
    info.flags = flags;
    info.id = id;
    info.stepCount = 0;
    info.defaultNormalizedValue = 0.5;
    info.unitId = kRootUnitId;
    // The current value starts at full scale (0 dB), while the reported default is 0.5.
    setNormalized(1.0);
}

void PeakParameter::toString(ParamValue normalized, String128 string) const
{
    UString text(string, str16BufferSize(String128));
    if (normalized > 0.0001)
    {
        // 0.5 shows as -6.021 and 1.0 as 0.000; the 0.0001 cut-off sits at -80 dB.
        const float decibels = 20.0f * std::log10(static_cast<float>(normalized));
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(decibels));
        text.fromAscii(buffer);
    }
    else
    {
        // U+221E is the infinity sign, written out as UTF-16 code units with a terminating zero.
        static const char16 minusInfinity[] = {u'-', u'\u221E', 0};
        text.assign(minusInfinity);
    }
}

bool PeakParameter::fromString(const TChar* /*string*/, ParamValue& /*normalized*/) const
{
    return false;
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
