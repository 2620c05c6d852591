#pragma once

#include "editor/views/slider_qx.h"

// The framework's horizontal slider: the mouse x drives the value.
namespace VSTGUI
{

class CHorizontalSliderQX : public CSliderQX<CHorizontalSlider>
{
public:
    CHorizontalSliderQX(const CRect& size, IControlListener* listener, int32 tag, int32 iMinPos,
                        int32 iMaxPos, CBitmap* handle, CBitmap* background,
                        const CPoint& offset = CPoint(), int32 style = kLeft)
        : CSliderQX(size, listener, tag, iMinPos, iMaxPos, handle, background, offset, style)
    {
    }

    CView* newCopy() const override { return new CHorizontalSliderQX(*this); }
};

} // namespace VSTGUI
