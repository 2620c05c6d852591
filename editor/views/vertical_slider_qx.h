#pragma once

#include "editor/views/slider_qx.h"

// The framework's vertical slider: the mouse y drives the value.
namespace VSTGUI
{

class CVerticalSliderQX : public CSliderQX<CVerticalSlider, CVerticalSliderQX, kBottom>
{
public:
    using CSliderQX::CSliderQX;
};

} // namespace VSTGUI
