// What a custom-view offer to the effect (GUI message 3) points at. The message record outlives
// the call, so its texts and colours live with the Processor and are reused by the next offer.
#pragma once

#include "editor/toolkit/color.h"

#include <string>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

struct CustomViewMessageTexts
{
    std::string customViewName;
    std::string bitmapName;
    std::string handleBitmapName;
    std::string offBitmapName;
    std::string orientation;
    VSTGUI::CColor backColor;
    VSTGUI::CColor frameColor;
    VSTGUI::CColor fontColor;
};

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
