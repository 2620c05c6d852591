#pragma once

#include "editor/views/slider_qx.h"

// The framework's horizontal slider: the mouse x drives the value.
namespace VSTGUI
{

class CHorizontalSliderQX : public CSliderQX<CHorizontalSlider, CHorizontalSliderQX, kLeft>
{
public:
    using CSliderQX::CSliderQX;
};

} // namespace VSTGUI
