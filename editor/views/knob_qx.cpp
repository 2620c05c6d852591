/*
 * Drives a film-strip knob. A press sets the default value or starts a linear or circular drag.
 * Moves turn the pointer into a value, and the release closes the edit. Drawing can snap the value
 * to quantizeSteps and picks the film-strip image from it. The alternate-modifiers switch changes
 * which keys mean "default" and "fine".
 */
#include "editor/views/knob_qx.h"

#include <cmath>
#include <cstdint>

#include "editor/toolkit/frame.h"

namespace VSTGUI
{

CKnobQX::CKnobQX(const CRect& size, IControlListener* listener, int32 tag, int32 subPixmaps,
                 CCoord heightOfOneImage, CBitmap* background, const CPoint& offset,
                 bool quantizeValue)
    : CAnimKnob(size, listener, tag, subPixmaps, heightOfOneImage, background, offset)
    , quantizeValue(quantizeValue)
{
}

CKnobQX::~CKnobQX() = default;

uint32 CKnobQX::defaultValueModifier() const
{
    return alternateModifiers ? kAlt : kDefaultValueModifier;
}

uint32 CKnobQX::fineModifier() const
{
    return alternateModifiers ? kControl : kZoomModifier;
}

// With the fine key held, the range grows by the zoom factor: a zoom of 10 spreads the whole range
// over 2000 pixels instead of 200.
float CKnobQX::dragRangeFor(const CButtonState& buttons) const
{
    if (!(buttons & fineModifier()))
        return kDragRange;
    // A zoom factor of zero or below would make the range empty: it counts as 1.
    const float zoom = getZoomFactor() > 0.f ? getZoomFactor() : 1.f;
    return zoom * kDragRange;
}

void CKnobQX::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getDrawBackground())
    {
        CPoint source;
        float v = value;
        // Snapping needs a positive step count; any other would store a value that is no number.
        if (quantizeValue && quantizeSteps > 0.f && std::isfinite(quantizeSteps))
        {
            // For example, 4 steps and 0.8 give trunc(3.2) / 4 = 0.75.
            v = std::trunc(quantizeSteps * v) / quantizeSteps;
            value = v; // kept, with nobody told
        }
        if (v >= 0.f && heightOfOneImage > 0)
        {
            const double shown = inverseBitmap ? 1.0 - v : v;
            // The image index is found by snapping y down to a whole image height. For example, a
            // height of 50, 11 images and 0.55 give 275, which snaps to 250, the sixth image. A
            // negative value keeps the first.
            const double y = std::floor(heightOfOneImage * (subPixmaps - 1) * shown);
            const int32 whole = static_cast<int32>(heightOfOneImage);
            // A fraction of a pixel per image is outside the knob's limits: the first image.
            if (whole >= 1 && y < static_cast<double>(INT32_MAX))
                source.y = y - static_cast<int32>(y) % whole;
        }
        bitmap->draw(context, getViewSize(), source, 1.f);
    }
    setDirty(false);
}

// A default-value click ends the gesture even when the value is already the default. The change,
// when there is one, is its own edit.
bool CKnobQX::checkDefaultValue(CButtonState button)
{
    if (!isLeftClickWithModifiers(button, defaultValueModifier()))
        return false;
    const float d = getDefaultValue();
    if (d != getValue())
    {
        beginEdit();
        setValue(d);
        valueChanged();
        endEdit();
    }
    return true;
}

CMouseEventResult CKnobQX::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    beginEdit();
    if (checkDefaultValue(buttons))
    {
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    firstPoint = where;
    startValue = getOldValue();
    entryValue = value;
    modeLinear = false;
    dragRange = kDragRange;
    lastButtons = buttons;
    const int32 knobMode = getFrame() ? getFrame()->getKnobMode() : kCircularMode;
    const bool alt = (buttons & kAlt) != 0;
    // Alt swaps the frame's knob mode for this drag. Linear mode maps the range over dragRange
    // pixels, so a range of 0..1 gives 0.005 per pixel.
    if ((knobMode == kLinearMode) != alt)
    {
        dragRange = dragRangeFor(buttons);
        modeLinear = true;
        lastPoint = where;
        valuePerPixel = (getMax() - getMin()) / dragRange;
    }
    else
    {
        CPoint local(where.x - getViewSize().left, where.y - getViewSize().top);
        startValue = valueFromPoint(local);
        lastPoint = where;
    }
    return kMouseEventHandled;
}

void CKnobQX::moveLinear(const CPoint& where, const CButtonState& buttons)
{
    // Right and up movement both add: 30 px right and 10 px up make a diff of 40.
    const double diff = (where.x - firstPoint.x) + (firstPoint.y - where.y);
    if (buttons != lastButtons)
    {
        // Re-anchor where the fine key changed, so the value does not jump.
        dragRange = dragRangeFor(buttons);
        const float newPerPixel = (getMax() - getMin()) / dragRange;
        // For example, at a diff of 100, going fine from 0.005 to 0.0005 per pixel adds 0.45 to
        // entryValue, so the value stays at entryValue + 0.5.
        entryValue += static_cast<float>((valuePerPixel - newPerPixel) * diff);
        valuePerPixel = newPerPixel;
        lastButtons = buttons;
    }
    value = static_cast<float>(valuePerPixel * diff + entryValue);
    // bounceValue brings an overshooting drag back into the knob's range.
    bounceValue();
}

// The caller's point is moved into view coordinates.
void CKnobQX::moveCircular(CPoint& where)
{
    where.offset(-getViewSize().left, -getViewSize().top);
    const float v = valueFromPoint(where);
    const float middle = (getMax() - getMin()) * 0.5f;
    value = v;
    // Stay at the end reached rather than jump across the gap of the arc.
    if (startValue - v > middle)
        value = getMax();
    else if (v - startValue > middle)
        value = getMin();
    else
        startValue = v;
}

CMouseEventResult CKnobQX::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!isEditing())
        return kMouseEventNotHandled;
    // A repeat of the same point changes nothing.
    if (where == lastPoint)
        return kMouseEventHandled;
    lastPoint = where;
    if (modeLinear)
        moveLinear(where, buttons);
    else
        moveCircular(where);
    if (value != getOldValue())
        valueChanged();
    if (isDirty())
        invalid();
    return kMouseEventHandled;
}

CMouseEventResult CKnobQX::onMouseUp(CPoint&, const CButtonState&)
{
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CKnobQX::onMouseCancel()
{
    // In linear mode, startValue is the value before the press; in circular mode, it is the last
    // value the drag followed.
    cancelEdit(startValue);
    return kMouseEventHandled;
}

// Goes straight to CControl's valueChanged, past the animated knob's own.
void CKnobQX::valueChanged()
{
    CControl::valueChanged();
}

} // namespace VSTGUI
