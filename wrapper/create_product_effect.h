// The one place that decides which effect a module's Processor carries.
#pragma once

class CPlugIn;

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

// A new effect, owned by the caller, or null when it cannot be made. No exception leaves it.
// The real module defines it for the product; test modules define it for their test effects.
CPlugIn* createProductEffect();

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
