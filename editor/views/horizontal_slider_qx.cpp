/*
 * Wires the framework's horizontal slider to SliderQXLogic. Each handler builds a SliderQXLogic
 * from the slider, its value and its quantize, modifier, drag and button fields. The event then
 * goes to that logic, so the slider's fields are the only state shared between calls.
 */
#include "editor/views/horizontal_slider_qx.h"

namespace VSTGUI
{

CHorizontalSliderQX::CHorizontalSliderQX(const CRect& size, IControlListener* listener, int32 tag,
                                         int32 iMinPos, int32 iMaxPos, CBitmap* handle,
                                         CBitmap* background, const CPoint& offset, int32 style)
    : CHorizontalSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset, style)
{
}

CHorizontalSliderQX::~CHorizontalSliderQX() = default;

// A fresh logic is built for every event from the slider's own fields.
SliderQXLogic CHorizontalSliderQX::logic()
{
    return SliderQXLogic(*this, value, quantizeValue, quantizeSteps, alternateModifiers,
                         handleDelta, zoomAnchor, startValue, lastButtons);
}

void CHorizontalSliderQX::draw(CDrawContext* context)
{
    logic().draw(context);
}

CMouseEventResult CHorizontalSliderQX::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    return logic().onMouseDown(where, buttons);
}

// The logic's release ignores the point and buttons.
CMouseEventResult CHorizontalSliderQX::onMouseUp(CPoint&, const CButtonState&)
{
    return logic().onMouseUp();
}

CMouseEventResult CHorizontalSliderQX::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    return logic().onMouseMoved(where, buttons);
}

CMouseEventResult CHorizontalSliderQX::onMouseCancel()
{
    return logic().onMouseCancel();
}

// The default-value test also goes through the logic, with the same modifier fields as the drag.
bool CHorizontalSliderQX::checkDefaultValue(CButtonState button)
{
    return logic().checkDefaultValue(button);
}

} // namespace VSTGUI
