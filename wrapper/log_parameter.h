// A host parameter with the logarithmic taper: normalised 10^((t - 1) * 2.4) for t in [0, 1].
#pragma once

#include <public.sdk/source/vst/vstparameters.h>

namespace Steinberg {
namespace Vst {
namespace Vrel2VST3 {

class LogParameter : public Parameter
{
public:
	LogParameter (const TChar* title, ParamID id, const TChar* units, ParamValue minPlain,
	              ParamValue maxPlain, ParamValue defaultPlain, int32 stepCount = 0,
	              int32 flags = ParameterInfo::kCanAutomate, UnitID unitID = kRootUnitId);

	void toString (ParamValue normalized, String128 string) const SMTG_OVERRIDE;
	bool fromString (const TChar* string, ParamValue& normalized) const SMTG_OVERRIDE;
	// Never leaves [min, max]: normalised values below 10^-2.4 give min.
	ParamValue toPlain (ParamValue normalized) const SMTG_OVERRIDE;
	ParamValue toNormalized (ParamValue plain) const SMTG_OVERRIDE;

	virtual ParamValue getMin () const { return minPlain; }
	virtual void setMin (ParamValue value) { minPlain = value; }
	virtual ParamValue getMax () const { return maxPlain; }
	virtual void setMax (ParamValue value) { maxPlain = value; }

	OBJ_METHODS (LogParameter, Parameter)

protected:
	ParamValue minPlain;
	ParamValue maxPlain;
};

}  // namespace Vrel2VST3
}  // namespace Vst
}  // namespace Steinberg
