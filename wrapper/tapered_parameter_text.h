// Shared set-up and text conversion of the tapered parameter classes.
#pragma once

#include <pluginterfaces/base/ustring.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

namespace Steinberg {
namespace Vst {
namespace Vrel2VST3 {

inline void setTaperedInfo (ParameterInfo& info, const TChar* title, const TChar* units,
                            ParamID id, int32 stepCount, int32 flags, UnitID unitID)
{
	if (title)
		UString (info.title, str16BufferSize (String128)).assign (title);
	if (units)
		UString (info.units, str16BufferSize (String128)).assign (units);
	info.stepCount = stepCount;
	info.flags = flags;
	info.id = id;
	info.unitId = unitID;
}

inline void printPlain (double plain, int32 precision, String128 string)
{
	UString text (string, str16BufferSize (String128));
	if (!text.printFloat (plain, precision))
		string[0] = 0;
}

// Reads the whole text as a number; false when it is not one.
inline bool scanPlain (const TChar* string, double& plain)
{
	if (!string)
		return false;
	UString text (const_cast<TChar*> (string), tstrlen (string) + 1);
	return text.scanFloat (plain);
}

}  // namespace Vrel2VST3
}  // namespace Vst
}  // namespace Steinberg
