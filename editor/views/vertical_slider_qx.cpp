/*
 * Gives the vertical slider the shared behaviour. Each override builds a SliderQXLogic over this
 * slider's own members and forwards the call to it. State between mouse events therefore stays in
 * the slider, not in the logic object.
 */
#include "editor/views/vertical_slider_qx.h"

namespace VSTGUI
{

CVerticalSliderQX::CVerticalSliderQX(const CRect& size, IControlListener* listener, int32 tag,
                                     int32 iMinPos, int32 iMaxPos, CBitmap* handle,
                                     CBitmap* background, const CPoint& offset, int32 style)
    : CVerticalSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset, style)
{
}

CVerticalSliderQX::~CVerticalSliderQX() = default;

// Binds references only; the returned logic must not outlive this slider.
SliderQXLogic CVerticalSliderQX::logic()
{
    return SliderQXLogic(*this, value, quantizeValue, quantizeSteps, alternateModifiers,
                         handleDelta, zoomAnchor, startValue, lastButtons);
}

void CVerticalSliderQX::draw(CDrawContext* context)
{
    logic().draw(context);
}

CMouseEventResult CVerticalSliderQX::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    return logic().onMouseDown(where, buttons);
}

// Position and buttons are ignored, since ending the edit needs neither.
CMouseEventResult CVerticalSliderQX::onMouseUp(CPoint&, const CButtonState&)
{
    return logic().onMouseUp();
}

CMouseEventResult CVerticalSliderQX::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    return logic().onMouseMoved(where, buttons);
}

CMouseEventResult CVerticalSliderQX::onMouseCancel()
{
    return logic().onMouseCancel();
}

bool CVerticalSliderQX::checkDefaultValue(CButtonState button)
{
    return logic().checkDefaultValue(button);
}

} // namespace VSTGUI
