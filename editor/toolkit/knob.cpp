/*
 * Implements the rotary knob and its film-strip variant. A left press starts an edit and chooses a
 * linear or circular drag. Moves then set the value from the pointer's travel or angle, release
 * ends the edit, and cancel restores a value saved at the press. The wheel and the arrow keys step
 * the value through stepValue, each in an edit of its own.
 */
#include "editor/toolkit/knob.h"

#include <algorithm>
#include <cmath>

#include "editor/toolkit/draw_context.h"
#include "editor/toolkit/frame.h"
#include "editor/toolkit/value_steps.h"

namespace VSTGUI
{

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr float kDefaultStartAngle = static_cast<float>(3 * kPi / 4);
constexpr float kDefaultRangeAngle = static_cast<float>(3 * kPi / 2);

// Maps any angle into [0, 2π); fmod keeps the sign, so -π/2 becomes 3π/2.
double wrapAngle(double angle)
{
    angle = std::fmod(angle, kTwoPi);
    return angle < 0 ? angle + kTwoPi : angle;
}
} // namespace

CKnob::CKnob(const CRect& size, IControlListener* listener, int32 tag, CBitmap* background,
             CBitmap* handle, const CPoint& offset, int32 drawStyle)
    : CControl(size, listener, tag, background)
    , offset(offset)
    , drawStyle(drawStyle)
    , handleBitmap(handle)
    , startAngle(kDefaultStartAngle)
    , rangeAngle(kDefaultRangeAngle)
{
    // Lets a handled press give the knob the keyboard focus, which the arrow keys need.
    setWantsFocus(true);
}

// Copies the settings only; the drag state starts from its defaults.
CKnob::CKnob(const CKnob& other)
    : CControl(other)
    , offset(other.offset)
    , drawStyle(other.drawStyle)
    , handleBitmap(other.handleBitmap)
    , colorHandle(other.colorHandle)
    , inset(other.inset)
    , startAngle(other.startAngle)
    , rangeAngle(other.rangeAngle)
    , zoomFactor(other.zoomFactor)
{
}

void CKnob::setStartAngle(float angle)
{
    if (std::isfinite(angle))
        startAngle = angle;
}

void CKnob::setRangeAngle(float angle)
{
    if (std::isfinite(angle) && angle > 0.f)
        rangeAngle = angle;
}

void CKnob::setZoomFactor(float factor)
{
    if (std::isfinite(factor) && factor > 0.f)
        zoomFactor = factor;
}

float CKnob::valueFromPoint(CPoint& point) const
{
    const double dx = point.x - getWidth() / 2;
    const double dy = point.y - getHeight() / 2;
    // With the defaults, a point straight above the centre gives -π/2 - 3π/4, which wraps to 3π/4,
    // half of the 3π/2 arc: the middle value.
    const double fromStart = wrapAngle(std::atan2(dy, dx) - startAngle);
    double normalized;
    // In the gap, the distances to the arc's end and to its start are compared, with ties going to
    // the start: straight below the centre is π/4 from each, so it gives the minimum.
    if (fromStart <= rangeAngle)
        normalized = fromStart / rangeAngle;
    else // in the gap: the nearer end of the arc
        normalized = fromStart - rangeAngle < (kTwoPi - fromStart) ? 1.0 : 0.0;
    return static_cast<float>(vmin + normalized * (vmax - vmin));
}

void CKnob::valueToPoint(CPoint& point) const
{
    const double angle = startAngle + getValueNormalized() * rangeAngle;
    // Half the smaller side less the inset: a 40 by 40 knob with inset 3 puts the tip 17 from the
    // centre.
    const double radius = std::min(getWidth(), getHeight()) / 2 - inset;
    point.x = getWidth() / 2 + std::cos(angle) * radius;
    point.y = getHeight() / 2 + std::sin(angle) * radius;
}

void CKnob::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getDrawBackground())
        bitmap->draw(context, size, offset, getAlphaValue());
    CPoint tip;
    valueToPoint(tip);
    tip.offset(size.left, size.top);
    if (handleBitmap)
    {
        const CCoord w = handleBitmap->getWidth();
        const CCoord h = handleBitmap->getHeight();
        handleBitmap->draw(context,
                           CRect(tip.x - w / 2, tip.y - h / 2, tip.x + w / 2, tip.y + h / 2));
    }
    else
    {
        context->setFrameColor(colorHandle);
        context->setLineWidth(2);
        context->setDrawMode(kAntiAliasing);
        context->drawLine(size.getCenter(), tip);
    }
    setDirty(false);
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // The edit begins before the default-value check, so a reset by modifier click happens inside
    // an edit that is then ended at once.
    beginEdit();
    if (checkDefaultValue(buttons))
    {
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    firstPoint = where;
    lastPoint = where;
    // startValue is what a linear cancel restores, and entryValue is the base that linear motion
    // is added to; circular mode replaces startValue below.
    startValue = getOldValue();
    entryValue = value;
    oldButton = buttons;
    const int32 mode = getFrame() ? getFrame()->getKnobMode() : kCircularMode;
    const bool alt = (buttons & kAlt) != 0;
    // Without a frame the mode is circular; Alt inverts whichever mode the frame gives.
    modeLinear = (mode == kLinearMode) != alt;
    range = kLinearDragRange;
    if (modeLinear && (buttons & kZoomModifier))
        range *= zoomFactor;
    // Value per pixel: a 0 to 1 range over 200 pixels gives 0.005, or 1/300 with the zoom modifier
    // at the default factor of 1.5.
    coef = (vmax - vmin) / range;
    if (!modeLinear)
    {
        CPoint local(where.x - size.left, where.y - size.top);
        // In circular mode the value is not set here; the first move jumps it to the pointer's
        // angle.
        startValue = valueFromPoint(local);
    }
    return kMouseEventHandled;
}

float CKnob::linearValue(const CPoint& where, const CButtonState& buttons)
{
    // Right and upward motion both raise the value: 30 right and 10 up add 40 * 0.005 = 0.2 to
    // entryValue.
    const double diff = (where.x - firstPoint.x) + (firstPoint.y - where.y);
    if (buttons != oldButton)
    {
        // The fine key changed mid-drag: re-anchor so the value does not jump.
        range = kLinearDragRange;
        if (buttons & kZoomModifier)
            range *= zoomFactor;
        const float newCoef = (vmax - vmin) / range;
        // Any change of buttons re-anchors: at diff 100, going from 0.005 to 1/300 adds about
        // 0.167 to entryValue, so the result stays 0.5.
        entryValue += static_cast<float>((coef - newCoef) * diff);
        coef = newCoef;
        oldButton = buttons;
    }
    return static_cast<float>(coef * diff + entryValue);
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!isEditing())
        return kMouseEventNotHandled;
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    if (where == lastPoint)
        return kMouseEventHandled;
    lastPoint = where;
    if (modeLinear)
    {
        value = linearValue(where, buttons);
        bounceValue();
    }
    else
    {
        CPoint local(where.x - size.left, where.y - size.top);
        const float v = valueFromPoint(local);
        // startValue holds the last accepted angle value. A jump of more than half the range means
        // the pointer crossed the gap: on a 0 to 1 range, going from 0.95 to 0.02 pins the value
        // at vmax until the pointer comes back near it.
        const float middle = (vmax - vmin) * 0.5f;
        // Stay at the end reached rather than jump across the gap of the arc.
        if (startValue - v > middle)
            value = vmax;
        else if (v - startValue > middle)
            value = vmin;
        else
            value = startValue = v;
    }
    if (value != getOldValue())
        valueChanged();
    if (isDirty())
        invalid();
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint&, const CButtonState&)
{
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseCancel()
{
    // A linear drag restores getOldValue as saved at the press, and a circular one restores the
    // value the knob had at the press.
    cancelEdit(modeLinear ? startValue : entryValue);
    return kMouseEventHandled;
}

void CKnob::stepValue(float newValue)
{
    const float before = value;
    beginEdit();
    setValue(newValue);
    if (value != before)
    {
        valueChanged();
        invalid();
    }
    endEdit();
}

bool CKnob::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    if (!std::isfinite(distance) || distance == 0.f)
        return false;
    const float step =
        ValueSteps::step(distance, wheelInc, getRange(), buttons & kZoomModifier, zoomFactor);
    stepValue(value + step);
    return true;
}

int32 CKnob::onKeyDown(VstKeyCode& keyCode)
{
    const float direction = ValueSteps::arrowDirection(keyCode.virt);
    if (direction == 0.f)
        return -1;
    const float step = ValueSteps::step(direction, wheelInc, getRange(),
                                        keyCode.modifier & MODIFIER_SHIFT, zoomFactor);
    stepValue(value + step);
    return 1;
}

CAnimKnob::CAnimKnob(const CRect& size, IControlListener* listener, int32 tag, int32 subPixmaps,
                     CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset)
{
    setNumSubPixmaps(subPixmaps);
    setHeightOfOneImage(heightOfOneImage);
}

CAnimKnob::CAnimKnob(const CRect& size, IControlListener* listener, int32 tag, CBitmap* background,
                     const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset)
{
    setHeightOfOneImage(size.getHeight());
    autoComputeHeightOfOneImage();
}

void CAnimKnob::autoComputeHeightOfOneImage()
{
    const CBitmap* bitmap = getBackground();
    if (!bitmap || !(heightOfOneImage > 0))
    {
        setNumSubPixmaps(1);
        return;
    }
    // There is no minimum of one: a strip shorter than one image gives 0, and draw then uses the
    // top of the strip.
    setNumSubPixmaps(static_cast<int32>(bitmap->getHeight() / heightOfOneImage));
}

void CAnimKnob::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getDrawBackground())
    {
        CPoint source;
        const float normalized = getValueNormalized();
        if (heightOfOneImage > 0 && subPixmaps > 1)
        {
            const float shown = inverseBitmap ? 1.f - normalized : normalized;
            // Rounds to the nearest image, flipped when inverseBitmap is set: 31 images at 0.5
            // show image 15, and the clamp keeps out-of-range values on the strip.
            const double frame = std::floor(shown * (subPixmaps - 1) + 0.5);
            source.y = std::clamp(frame, 0.0, subPixmaps - 1.0) * heightOfOneImage;
        }
        bitmap->draw(context, size, source, getAlphaValue());
    }
    setDirty(false);
}

} // namespace VSTGUI
