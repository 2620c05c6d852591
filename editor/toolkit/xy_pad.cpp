/*
 * Packs a point of the unit square into one float value and unpacks it again. Pointer presses and
 * drags turn into pad coordinates, which are clamped, packed and set as the value. The wheel and
 * arrow keys move the unpacked point by a step and pack it back. Drawing unpacks the value to
 * place the handle. Each gesture runs inside one begin/end edit.
 */
#include "editor/toolkit/xy_pad.h"

#include <algorithm>
#include <cmath>

#include "editor/toolkit/draw_context.h"

namespace VSTGUI
{

namespace
{
float clampUnit(float v)
{
    return std::max(0.f, std::min(1.f, v));
}
} // namespace

// The bounds are written directly because setMin and setMax do nothing here; wanting focus lets
// the arrow keys reach onKeyDown.
CXYPad::CXYPad(const CRect& size) : CParamDisplay(size)
{
    vmin = 0.f;
    vmax = kMaxValue;
    value = 0.f;
    setWantsFocus(true);
}

// Each axis is rounded to thousandths, and y is then scaled down by 1e-7 so it sits below x's last
// digit. For example, x 0.25 and y 0.5 give 0.25 + 0.00005 = 0.25005.
float CXYPad::calculateValue(float x, float y)
{
    x = std::floor(x * 1000.f + 0.5f) * 0.001f;
    y = std::floor(y * 1000.f + 0.5f) * 0.0000001f;
    return x + y;
}

// Rounding to thousandths recovers x, because y's part is at most 0.0001 and never carries. The
// remainder, times 1e7, gives y in thousandths. For example, 0.25005 gives x 0.25 and a remainder
// of 0.00005, so y is 500 × 0.001 = 0.5.
void CXYPad::calculateXY(float value, float& x, float& y)
{
    x = std::floor(value * 1000.f + 0.5f) * 0.001f;
    y = std::floor((value - x) * 10000000.f + 0.5f) * 0.001f;
}

void CXYPad::boundValues(float& x, float& y)
{
    x = clampUnit(x);
    y = clampUnit(y);
}

// The handle's diameter is taken off the travel, and half of it off the start. For example, with a
// width of 100 and a diameter of 20, a click 50 px in gives (50 − 10) / 80 = 0.5.
void CXYPad::pointToPad(const CPoint& where, float& x, float& y) const
{
    const CCoord d = getRoundRectRadius();
    const CCoord width = size.getWidth() - d;
    const CCoord height = size.getHeight() - d;
    x = width > 0 ? static_cast<float>((where.x - size.left - d / 2) / width) : 0.f;
    y = height > 0 ? static_cast<float>((where.y - size.top - d / 2) / height) : 0.f;
}

// The inverse of pointToPad: x 0.5 on that pad gives a left edge 40 px in and a 20 px square, so
// the centre sits at 50.
CRect CXYPad::handleRect() const
{
    float x = 0.f;
    float y = 0.f;
    calculateXY(getValue(), x, y);
    const CCoord d = getRoundRectRadius();
    const CCoord left = size.left + x * (size.getWidth() - d);
    const CCoord top = size.top + y * (size.getHeight() - d);
    return CRect(left, top, left + d, top + d);
}

void CXYPad::draw(CDrawContext* context)
{
    drawBack(context);
    context->setFillColor(fontColor);
    context->setDrawMode(kAntiAliasing);
    context->drawEllipse(handleRect(), kDrawFilled);
    setDirty(false);
}

// Keeps the value for a cancel, then opens the edit before the move, since onMouseMoved ignores
// moves outside an edit.
CMouseEventResult CXYPad::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    mouseStartValue = getValue();
    beginEdit();
    onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CXYPad::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!isEditing() || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    // When the pointer leaves the pad with this option set, the edit closes there and no more
    // moves are asked for.
    if (stopTrackingOnMouseExit && !hitTest(where, buttons))
    {
        endEdit();
        return kMouseMoveEventHandledButDontNeedMoreEvents;
    }
    float x = 0.f;
    float y = 0.f;
    pointToPad(where, x, y);
    boundValues(x, y);
    setValue(calculateValue(x, y));
    // The listener hears only when setValue left the control dirty.
    if (isDirty())
        valueChanged();
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CXYPad::onMouseUp(CPoint&, const CButtonState&)
{
    if (isEditing())
        endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CXYPad::onMouseCancel()
{
    cancelEdit(mouseStartValue);
    return kMouseEventHandled;
}

// Each step is its own edit. Unlike a drag, it repaints only when the value changed.
void CXYPad::movePoint(float dx, float dy)
{
    float x = 0.f;
    float y = 0.f;
    calculateXY(getValue(), x, y);
    beginEdit();
    setValue(calculateValue(clampUnit(x + dx), clampUnit(y + dy)));
    if (isDirty())
    {
        valueChanged();
        invalid();
    }
    endEdit();
}

bool CXYPad::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    if (!std::isfinite(distance) || distance == 0.f)
        return false;
    // Wheel up moves the point up (y 0 is the top).
    const float step = distance * wheelInc;
    if (buttons & kZoomModifier)
        movePoint(step, 0.f);
    else
        movePoint(0.f, -step);
    return true;
}

// A return of 1 marks a key as used, and −1 passes it on. Up lowers y because y 0 is the top.
int32 CXYPad::onKeyDown(VstKeyCode& keyCode)
{
    switch (keyCode.virt)
    {
        case VKEY_LEFT:
            movePoint(-wheelInc, 0.f);
            return 1;
        case VKEY_RIGHT:
            movePoint(wheelInc, 0.f);
            return 1;
        case VKEY_UP:
            movePoint(0.f, -wheelInc);
            return 1;
        case VKEY_DOWN:
            movePoint(0.f, wheelInc);
            return 1;
        default:
            return -1;
    }
}

} // namespace VSTGUI
