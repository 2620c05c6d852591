// A host parameter with the exponential volt-per-octave taper: plain = min * (max / min)^n.
#pragma once

#include <public.sdk/source/vst/vstparameters.h>

namespace Steinberg {
namespace Vst {
namespace Vrel2VST3 {

class VoltOctaveParameter : public Parameter
{
public:
	VoltOctaveParameter (const TChar* title, ParamID id, const TChar* units, ParamValue minPlain,
	                     ParamValue maxPlain, ParamValue defaultPlain, int32 stepCount = 0,
	                     int32 flags = ParameterInfo::kCanAutomate, UnitID unitID = kRootUnitId);

	void toString (ParamValue normalized, String128 string) const SMTG_OVERRIDE;
	bool fromString (const TChar* string, ParamValue& normalized) const SMTG_OVERRIDE;
	ParamValue toPlain (ParamValue normalized) const SMTG_OVERRIDE;
	ParamValue toNormalized (ParamValue plain) const SMTG_OVERRIDE;

	virtual ParamValue getMin () const { return minPlain; }
	virtual void setMin (ParamValue value) { minPlain = value; }
	virtual ParamValue getMax () const { return maxPlain; }
	virtual void setMax (ParamValue value) { maxPlain = value; }

	// The taper needs a positive range of some width; any other range is mapped linearly.
	static bool isTaperable (double minPlain, double maxPlain);

	OBJ_METHODS (VoltOctaveParameter, Parameter)

protected:
	ParamValue minPlain;
	ParamValue maxPlain;
};

}  // namespace Vrel2VST3
}  // namespace Vst
}  // namespace Steinberg
