/*
 * Turns pointer, wheel and key input into a normalised value for a handle that travels
 * `rangeHandle` pixels along one axis, and draws the background, an optional frame and value bar,
 * and the handle bitmap. The constructors and setHandle/setOffsetHandle feed updateBounds, which
 * fixes the handle's lower and upper bounds. A press stores a drag reference in `delta` via
 * calculateDelta. Each move converts the pointer back to a value through normalizedFromPoint,
 * scaling it around `zoomAnchor` while the zoom modifier is held. Wheel and arrow keys go through
 * stepValue, which brackets each step in its own begin/end edit.
 */
#include "editor/toolkit/slider.h"

#include <algorithm>
#include <cmath>

#include "editor/toolkit/draw_context.h"
#include "editor/toolkit/value_steps.h"

namespace VSTGUI
{

CSlider::CSlider(const CRect& size, IControlListener* listener, int32 tag, int32 iMinPos,
                 int32 iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                 int32 style)
    : CControl(size, listener, tag, background)
    , rangeHandle(iMaxPos - iMinPos)
    , widthOfSlider(size.getWidth())
    , heightOfSlider(size.getHeight())
    , style(style)
{
    // Turns the parent-coordinate start into a position relative to the view. It must be set
    // before setHandle, because setHandle runs updateBounds, which reads it.
    handleMin = iMinPos - (isHorizontal() ? size.left : size.top);
    setBackOffset(offset);
    setHandle(handle);
    setWantsFocus(true);
}

CSlider::CSlider(const CRect& size, IControlListener* listener, int32 tag,
                 const CPoint& offsetHandle, int32 rangeHandle, CBitmap* handle,
                 CBitmap* background, const CPoint& offset, int32 style)
    : CControl(size, listener, tag, background)
    , offsetHandle(offsetHandle)
    , rangeHandle(rangeHandle)
    , widthOfSlider(size.getWidth())
    , heightOfSlider(size.getHeight())
    , style(style)
{
    setBackOffset(offset);
    setHandle(handle);
    setWantsFocus(true);
}

CSlider::CSlider(const CSlider& other) = default;

void CSlider::setZoomFactor(float factor)
{
    // The factor divides the pointer movement in a fine drag, so zero, negative, NaN and infinite
    // factors are ignored.
    if (std::isfinite(factor) && factor > 0.f)
        zoomFactor = factor;
}

void CSlider::setHandle(CBitmap* bitmap)
{
    handle = bitmap;
    // Without a bitmap the handle counts as 1 by 1 pixel, so the bounds still span the travel plus
    // one pixel.
    widthOfHandle = bitmap ? bitmap->getWidth() : 1;
    heightOfHandle = bitmap ? bitmap->getHeight() : 1;
    updateBounds();
}

void CSlider::setOffsetHandle(const CPoint& newOffset)
{
    offsetHandle = newOffset;
    updateBounds();
}

void CSlider::updateBounds()
{
    const bool horizontal = isHorizontal();
    // Example: handleMin 0, offset x 4, travel 100 and a 10-pixel-wide handle give minPos 4 and
    // maxPos 114.
    minPos = handleMin + (horizontal ? offsetHandle.x : offsetHandle.y);
    maxPos = minPos + rangeHandle + (horizontal ? widthOfHandle : heightOfHandle);
}

void CSlider::setViewSize(const CRect& rect, bool invalidate)
{
    // Only the stored control size, used to draw the background, follows the view; the travel and
    // the handle bounds stay as they are.
    CControl::setViewSize(rect, invalidate);
    widthOfSlider = rect.getWidth();
    heightOfSlider = rect.getHeight();
}

float CSlider::calculateDelta(const CPoint& where, CRect* handleRect) const
{
    const bool horizontal = isHorizontal();
    // The start of the travel in parent coordinates, the same space as the pointer.
    const CCoord start = horizontal ? offsetHandle.x + size.left : offsetHandle.y + size.top;
    if (mode == kFreeClickMode)
        return static_cast<float>(start + (horizontal ? widthOfHandle : heightOfHandle) / 2 - 1);
    float normalized = getValueNormalized();
    if (isMirrored())
        normalized = 1.f - normalized;
    // The handle's leading edge for the current value, mirrored the same way as when the value is
    // read back.
    const CCoord pos = start + std::trunc(normalized * rangeHandle);
    if (handleRect)
    {
        if (horizontal)
            *handleRect = CRect(pos, size.top + offsetHandle.y, pos + widthOfHandle,
                                size.top + offsetHandle.y + heightOfHandle);
        else
            *handleRect = CRect(size.left + offsetHandle.x, pos,
                                size.left + offsetHandle.x + widthOfHandle, pos + heightOfHandle);
    }
    // The reference keeps the pointer's distance from the handle edge, so dragging does not jump.
    // Example: start 10, travel 100, value 0.5 gives pos 60; a press at 65 gives 15, and 65 maps
    // back to (65 - 15) / 100 = 0.5.
    return static_cast<float>(start + ((horizontal ? where.x : where.y) - pos));
}

float CSlider::normalizedFromPoint(const CPoint& where) const
{
    // Written as a negation so that a NaN travel also returns 0 instead of dividing by it.
    if (!(rangeHandle > 0))
        return 0.f;
    const double along = (isHorizontal() ? where.x : where.y) - delta;
    float normalized = static_cast<float>(along) / static_cast<float>(rangeHandle);
    if (isMirrored())
        normalized = 1.f - normalized;
    return normalized;
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    CRect handleRect;
    // In free-click mode no rectangle is asked for, so handleRect stays as constructed when
    // onHandle is tested.
    delta = calculateDelta(where, mode == kFreeClickMode ? nullptr : &handleRect);
    const bool onHandle = handleRect.pointInside(where);
    if (mode == kTouchMode && !onHandle)
        return kMouseEventNotHandled;
    // Cleared so that the first move of this drag takes a fresh zoom anchor.
    anchorTaken = false;
    oldButton = buttons;
    // In relative touch mode only a press on the handle may reset it to the default value; a reset
    // needs no further mouse events.
    if ((mode != kRelativeTouchMode || onHandle) && checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // Kept so that onMouseCancel can hand the value from the press back to cancelEdit.
    startVal = value;
    beginEdit();
    // With the zoom modifier held the press does not move the value; the first move takes the
    // anchor instead.
    if (buttons & kZoomModifier)
        return kMouseEventHandled;
    return onMouseMoved(where, buttons);
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // A press that only reset the default value never began an edit, so its moves are not handled.
    if (!isEditing())
        return kMouseEventNotHandled;
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    const bool fine = (buttons & kZoomModifier) != 0;
    // The anchor follows the value until the fine key is pressed, then stays for the fine drag.
    if (!anchorTaken || !fine || buttons != oldButton)
    {
        anchorTaken = true;
        zoomAnchor = getValueNormalized();
        oldButton = buttons;
    }
    float normalized = normalizedFromPoint(where);
    // Example: anchor 0.5, pointer at 0.7 and factor 10 give 0.5 + 0.2 / 10 = 0.52.
    if (fine)
        normalized = zoomAnchor + (normalized - zoomAnchor) / zoomFactor;
    setValueNormalized(normalized);
    // The listener is told and the view redrawn only when setting the value actually changed it.
    if (isDirty())
    {
        valueChanged();
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint&, const CButtonState&)
{
    // Cleared so that the next drag does not compare its buttons with this one's.
    oldButton = 0;
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseCancel()
{
    if (isEditing())
        oldButton = 0;
    cancelEdit(startVal);
    return kMouseEventHandled;
}

void CSlider::stepValue(float step)
{
    const float before = value;
    beginEdit();
    setValue(value + step);
    // Listeners hear of a step only when the value actually moved.
    if (value != before)
    {
        valueChanged();
        invalid();
    }
    endEdit();
}

bool CSlider::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    // Returning false leaves a NaN, infinite or zero wheel distance unhandled.
    if (!std::isfinite(distance) || distance == 0.f)
        return false;
    const float step =
        ValueSteps::step(distance, wheelInc, getRange(), buttons & kZoomModifier, zoomFactor);
    stepValue(step);
    return true;
}

int32 CSlider::onKeyDown(VstKeyCode& keyCode)
{
    const float direction = ValueSteps::arrowDirection(keyCode.virt);
    // Keys that are not arrows return -1, leaving the event unhandled.
    if (direction == 0.f)
        return -1;
    const float step = ValueSteps::step(direction, wheelInc, getRange(),
                                        keyCode.modifier & MODIFIER_SHIFT, zoomFactor);
    stepValue(step);
    return 1;
}

CRect CSlider::getHandleRect() const
{
    float normalized = getValueNormalized();
    if (isMirrored())
        normalized = 1.f - normalized;
    // Example: offset x 4, travel 100 and value 0.25 give p 25, so a 10-pixel handle spans 29 to
    // 39, inside the bounds 4 to 114.
    const double p = std::floor(normalized * rangeHandle);
    CRect rect;
    if (isHorizontal())
    {
        // The edge along the axis is held between the handle's bounds; the other axis comes
        // straight from the handle offset.
        rect.left = std::max(p + offsetHandle.x, minPos);
        rect.right = std::min(rect.left + widthOfHandle, maxPos);
        rect.top = offsetHandle.y;
        rect.bottom = rect.top + heightOfHandle;
    }
    else
    {
        rect.top = std::max(p + offsetHandle.y, minPos);
        rect.bottom = std::min(rect.top + heightOfHandle, maxPos);
        rect.left = offsetHandle.x;
        rect.right = rect.left + widthOfHandle;
    }
    // The rectangle is built relative to the view and then moved into parent coordinates.
    return rect.offset(size.left, size.top);
}

void CSlider::drawValueRect(CDrawContext* context)
{
    CRect r = size;
    // The bar is kept one pixel inside the frame.
    if (drawStyle & kDrawFrame)
        r.inset(1, 1);
    float v = getValueNormalized();
    const CCoord width = r.getWidth();
    const CCoord height = r.getHeight();
    if (drawStyle & kDrawValueFromCenter)
    {
        if (drawStyle & kDrawInverted)
            v = 1.f - v;
        if (isHorizontal())
        {
            // From the centre the bar runs between the middle and the value's position. Example:
            // width 100 and value 0.3 give right at 30 and left at 50, which the swap below turns
            // into 30 to 50.
            r.right = r.left + v * width;
            r.left += width / 2;
        }
        else
        {
            r.bottom = r.top + v * height;
            r.top += height / 2;
        }
        if (r.left > r.right)
            std::swap(r.left, r.right);
        if (r.top > r.bottom)
            std::swap(r.top, r.bottom);
    }
    else if (isHorizontal())
    {
        // Horizontal bars grow from the left, or from the right when inverted; vertical bars grow
        // upward from the bottom, or down from the top when inverted.
        if (drawStyle & kDrawInverted)
            r.left = r.right - v * width;
        else
            r.right = r.left + v * width;
    }
    else if (drawStyle & kDrawInverted)
        r.bottom = r.top + v * height;
    else
        r.top = r.bottom - v * height;
    context->setFillColor(valueColor);
    context->drawRect(r, kDrawFilled);
}

void CSlider::drawHandle(CDrawContext* context)
{
    if (handle)
        handle->draw(context, getHandleRect(), CPoint(), 1.f);
}

void CSlider::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getDrawBackground())
    {
        CRect rect(0, 0, widthOfSlider, heightOfSlider);
        // The background bitmap is drawn at the control's stored size, read from `backOffset`
        // within the bitmap.
        bitmap->draw(context, rect.offset(size.left, size.top), backOffset, 1.f);
    }
    if (drawStyle != 0)
    {
        // The frame and back are drawn aliased with a solid one-pixel line, so their edges stay
        // crisp; the value bar below is antialiased.
        context->setDrawMode(kAliasing);
        context->setLineStyle(kLineSolid);
        context->setLineWidth(1);
        const int32 frameAndBack = drawStyle & (kDrawFrame | kDrawBack);
        if (frameAndBack)
        {
            context->setFrameColor(frameColor);
            context->setFillColor(backColor);
            // Both bits give a filled and stroked rectangle, the frame bit alone a stroked one,
            // and the back bit alone a filled one.
            const CDrawStyle shape = frameAndBack == (kDrawFrame | kDrawBack)
                                         ? kDrawFilledAndStroked
                                     : frameAndBack == kDrawFrame ? kDrawStroked
                                                                  : kDrawFilled;
            context->drawRect(size, shape);
        }
        context->setDrawMode(kAntiAliasing);
        if (drawStyle & kDrawValue)
            drawValueRect(context);
    }
    drawHandle(context);
    setDirty(false);
}

CHorizontalSlider::CHorizontalSlider(const CRect& size, IControlListener* listener, int32 tag,
                                     int32 iMinPos, int32 iMaxPos, CBitmap* handle,
                                     CBitmap* background, const CPoint& offset, int32 style)
    : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset,
              (style & ~kVertical) | kHorizontal)
{
}

CHorizontalSlider::CHorizontalSlider(const CRect& size, IControlListener* listener, int32 tag,
                                     const CPoint& offsetHandle, int32 rangeHandle, CBitmap* handle,
                                     CBitmap* background, const CPoint& offset, int32 style)
    : CSlider(size, listener, tag, offsetHandle, rangeHandle, handle, background, offset,
              (style & ~kVertical) | kHorizontal)
{
}

CVerticalSlider::CVerticalSlider(const CRect& size, IControlListener* listener, int32 tag,
                                 int32 iMinPos, int32 iMaxPos, CBitmap* handle, CBitmap* background,
                                 const CPoint& offset, int32 style)
    : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset,
              (style & ~kHorizontal) | kVertical)
{
}

CVerticalSlider::CVerticalSlider(const CRect& size, IControlListener* listener, int32 tag,
                                 const CPoint& offsetHandle, int32 rangeHandle, CBitmap* handle,
                                 CBitmap* background, const CPoint& offset, int32 style)
    : CSlider(size, listener, tag, offsetHandle, rangeHandle, handle, background, offset,
              (style & ~kHorizontal) | kVertical)
{
}

} // namespace VSTGUI
