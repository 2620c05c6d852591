// The meter branches of the factory of views made by name.
#pragma once

#include "wrapper/custom_view_attributes.h"

class CPlugIn;

namespace VSTGUI
{
class CView;
}

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

// A name containing "AnalogMeterView": a needle meter whose frame height and zero frame are the
// numbers after "_H" and "_Z". Null (declined) when a required attribute is missing.
VSTGUI::CView* makeAnalogMeterView(const char* name, const CustomViewAttributes& attributes,
                                   const CPlugIn& effect);
// "MeterView" or "InvertedMeterView": an LED bar. Null (declined) when a required attribute is
// missing.
VSTGUI::CView* makeLedMeterView(const char* name, const CustomViewAttributes& attributes,
                                const CPlugIn& effect);

// The numbers of an analog meter's name: the H text runs from behind the first "_H" to the first
// later "_Z" (or the end), the Z text from behind the first "_Z"; a missing marker reads from
// the name's second character. Both are read with atof.
void readAnalogMeterGeometry(const char* name, double& frameHeight, double& zeroFrame);

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
