#pragma once

#include "editor/views/slider_qx.h"

// The framework's vertical slider: the mouse y drives the value.
namespace VSTGUI
{

class CVerticalSliderQX : public CSliderQX<CVerticalSlider>
{
public:
    CVerticalSliderQX(const CRect& size, IControlListener* listener, int32 tag, int32 iMinPos,
                      int32 iMaxPos, CBitmap* handle, CBitmap* background,
                      const CPoint& offset = CPoint(), int32 style = kBottom)
        : CSliderQX(size, listener, tag, iMinPos, iMaxPos, handle, background, offset, style)
    {
    }

    CView* newCopy() const override { return new CVerticalSliderQX(*this); }
};

} // namespace VSTGUI
