// Base of the host parameters with a non-linear taper: keeps the plain range and converts
// texts through the derived class's toPlain/toNormalized.
#pragma once

#include <public.sdk/source/vst/vstparameters.h>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

class TaperedParameter : public Parameter
{
public:
    void toString(ParamValue normalized, String128 string) const SMTG_OVERRIDE;
    bool fromString(const TChar* string, ParamValue& normalized) const SMTG_OVERRIDE;

    virtual ParamValue getMin() const { return minPlain; }
    virtual void setMin(ParamValue value) { minPlain = value; }
    virtual ParamValue getMax() const { return maxPlain; }
    virtual void setMax(ParamValue value) { maxPlain = value; }

    OBJ_METHODS(TaperedParameter, Parameter)

protected:
    TaperedParameter(const TChar* title, ParamID id, const TChar* units, ParamValue minPlain,
                     ParamValue maxPlain, int32 stepCount, int32 flags, UnitID unitID);

    // For the derived constructor, once its taper is usable.
    void setDefaultPlain(ParamValue defaultPlain);

    ParamValue minPlain;
    ParamValue maxPlain;
};

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
