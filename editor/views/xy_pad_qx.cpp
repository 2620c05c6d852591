/*
 * Adds a joystick mode to the XY pad, in which the value may only come from points inside a
 * four-corner polygon and the pad is drawn as a diamond with crossing axes. While dragging, the
 * pointer is mapped into the unit square inside the round-rect inset. Points outside the polygon
 * keep the last accepted point. setValue filters each value by mode: joystick values must lie
 * inside the region. Outside joystick mode, a drag stores the value as given, and any other set is
 * bounded first. When joystick mode is off, moves and drawing go to the base pad.
 */
#include "editor/views/xy_pad_qx.h"

#include <algorithm>
#include <cmath>

#include "editor/toolkit/draw_context.h"

namespace VSTGUI
{

namespace
{
constexpr int kDiamondCorners = 4;

float clampUnit(float v)
{
    return v < 0.f ? 0.f : v > 1.f ? 1.f : v;
}
} // namespace

CXYPadQX::CXYPadQX(const CRect& size) : CXYPad(size) {}

CXYPadQX::~CXYPadQX() = default;

// Crossing-number test that toggles c for each edge crossed to the right of the point. For a
// diamond through (0.5,0), (1,0.5), (0.5,1) and (0,0.5) at point (0.5,0.5), one crossing at x 1
// toggles and one at x 0 does not, so the result is 1.
int CXYPadQX::pointInPolygon(int count, const float* xs, const float* ys, float x, float y)
{
    int c = 0;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        // Skips edges that do not straddle y. This also guarantees that ys[j] differs from ys[i]
        // in the division below.
        if ((ys[i] > y) == (ys[j] > y))
            continue;
        const float xc = (xs[j] - xs[i]) * (y - ys[i]) / (ys[j] - ys[i]) + xs[i];
        // The negated test also toggles when xc is NaN.
        if (!(x >= xc))
            c = 1 - c;
    }
    return c;
}

bool CXYPadQX::insideRegion(float x, float y) const
{
    return pointInPolygon(kDiamondCorners, polygonX, polygonY, x, y) == 1;
}

bool CXYPadQX::mapPoint(const CPoint& where, float& x, float& y) const
{
    // The round-rect radius insets the usable area by half of d on each side.
    const CCoord d = getRoundRectRadius();
    const CRect& r = getViewSize();
    const double width = r.right - r.left - d;
    const double height = r.bottom - r.top - d;
    // Without an inner extent there is no point to map to (it would be infinite or NaN).
    if (!(width > 0) || !(height > 0))
        return false;
    // For a view spanning 0..100 with d 10, the width is 90, and x 50 maps to (50 - 5) / 90 = 0.5.
    // The result may fall outside 0..1 and is clamped by the caller.
    x = static_cast<float>((where.x - (r.left + d / 2)) / width);
    y = static_cast<float>((where.y - (r.top + d / 2)) / height);
    return std::isfinite(x) && std::isfinite(y);
}

CMouseEventResult CXYPadQX::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // tracking is set before the move below, so setValue passes the dragged value through
    // unbounded.
    mouseStartValue = getValue();
    tracking = true;
    // Only begins an edit when none is open, so that a repeated mouse-down leaves a single edit.
    if (!isEditing())
        beginEdit();
    // Applies the click position at once instead of waiting for the first move.
    onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CXYPadQX::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!joystickMode)
        return CXYPad::onMouseMoved(where, buttons);
    return joystickMove(where, buttons);
}

CMouseEventResult CXYPadQX::joystickMove(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // Leaving the pad with stop-tracking enabled ends the edit and asks for no further moves.
    if (getStopTrackingOnMouseExit() && !hitTest(where, buttons))
    {
        endEdit();
        return kMouseMoveEventHandledButDontNeedMoreEvents;
    }
    float x = 0.f;
    float y = 0.f;
    // A rejected point keeps lastValidX and lastValidY, so the handle stays at the last accepted
    // position.
    if (mapPoint(where, x, y) && insideRegion(x, y))
    {
        lastValidX = clampUnit(x);
        lastValidY = clampUnit(y);
    }
    // This goes through this class's setValue, which checks the region again in joystick mode.
    setValue(calculateValue(lastValidX, lastValidY));
    if (getListener() && isDirty())
        getListener()->valueChanged(this); // the listener alone, not the sub-listeners
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CXYPadQX::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    CXYPad::onMouseUp(where, buttons);
    // Cleared after the base has finished, so later values set from outside are bounded again.
    tracking = false;
    return kMouseEventHandled;
}

void CXYPadQX::setValue(float val)
{
    float x = 0.f;
    float y = 0.f;
    calculateXY(val, x, y);
    if (!std::isfinite(x) || !std::isfinite(y))
        return; // a value that is no point is refused
    if (joystickMode)
    {
        // A value whose point lies outside the region is dropped, and the previous value stays.
        if (!insideRegion(x, y))
            return;
        CXYPad::setValue(calculateValue(x, y));
        return;
    }
    if (tracking)
    {
        CXYPad::setValue(val);
        return;
    }
    boundValues(x, y);
    CXYPad::setValue(calculateValue(x, y));
}

void CXYPadQX::draw(CDrawContext* context)
{
    if (joystickMode)
        drawJoystick(context);
    else
        CXYPad::draw(context);
}

void CXYPadQX::drawJoystick(CDrawContext* context)
{
    const CRect& r = getViewSize();
    const CCoord mx = r.left + (r.right - r.left) / 2;
    const CCoord my = r.top + (r.bottom - r.top) / 2;
    // The first corner is repeated to close the outline.
    const CDrawContext::PointList diamond = {CPoint(r.left, my), CPoint(mx, r.top),
                                             CPoint(r.right, my), CPoint(mx, r.bottom),
                                             CPoint(r.left, my)};
    context->setLineWidth(2);
    context->setFillColor(getBackColor());
    context->setFrameColor(getFrameColor());
    context->drawPolygon(diamond, kDrawFilledAndStroked);
    context->setLineWidth(1);
    context->drawLine(CPoint(mx, r.top), CPoint(mx, r.bottom));
    context->drawLine(CPoint(r.left, my), CPoint(r.right, my));
    context->setFillColor(getFontColor());
    context->setDrawMode(kAntiAliasing);
    context->drawEllipse(handleRect(), kDrawFilled);
    // Marks the view clean only after the joystick drawing, just as the base draw would.
    setDirty(false);
}

} // namespace VSTGUI
