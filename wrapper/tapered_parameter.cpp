/*
 * Holds the part shared by the tapered host parameters. The constructor fills the SDK's
 * ParameterInfo directly, and text is converted both ways through the virtual toPlain and
 * toNormalized, so the displayed value is in plain units whatever taper the derived class applies.
 */
#include "wrapper/tapered_parameter.h"

#include <pluginterfaces/base/ustring.h>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

TaperedParameter::TaperedParameter(const TChar* title, ParamID id, const TChar* units,
                                   ParamValue minPlain, ParamValue maxPlain, int32 stepCount,
                                   int32 flags, UnitID unitID)
    : minPlain(minPlain)
    , maxPlain(maxPlain)
{
    if (title)
        UString(info.title, str16BufferSize(String128)).assign(title);
    if (units)
        UString(info.units, str16BufferSize(String128)).assign(units);
    info.stepCount = stepCount;
    info.flags = flags;
    info.id = id;
    info.unitId = unitID;
}

// A derived constructor must call this after its own state is set, so that the virtual
// toNormalized reaches its taper.
void TaperedParameter::setDefaultPlain(ParamValue defaultPlain)
{
    // The default is rounded to single precision, then stored both as the info's default and as
    // the current value.
    info.defaultNormalizedValue = valueNormalized = static_cast<float>(toNormalized(defaultPlain));
}

void TaperedParameter::toString(ParamValue normalized, String128 string) const
{
    UString text(string, str16BufferSize(String128));
    // On a failed print the buffer is left empty rather than holding partial text.
    if (!text.printFloat(toPlain(normalized), precision))
        string[0] = 0;
}

// Reads the whole text as a number; false when it is not one.
bool TaperedParameter::fromString(const TChar* string, ParamValue& normalized) const
{
    if (!string)
        return false;
    double plain = 0.0;
    // The length includes the terminator so that scanFloat sees the whole string.
    UString text(const_cast<TChar*>(string), tstrlen(string) + 1);
    if (!text.scanFloat(plain))
        return false;
    normalized = toNormalized(plain);
    return true;
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
