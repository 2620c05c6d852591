/*
 * Drives a slider's mouse handling and drawing through references to the owner's members.
 * Mouse-down records the handle offset and start value, begins the edit and, unless the fine
 * modifier is held, jumps to the pointer. Each move turns the pointer into a normalised value,
 * scaled around an anchor while fine-dragging, and notifies only on change. Mouse-up ends the
 * edit, while cancel restores the start value. Drawing paints the background bitmap, the optional
 * frame and value rectangles, and then the handle bitmap.
 */
#include "editor/views/slider_qx_logic.h"

#include <algorithm>
#include <cmath>

#include "editor/toolkit/draw_context.h"

namespace VSTGUI
{

namespace
{
constexpr uint32 kAlternateDefaultModifier = kAlt;
constexpr uint32 kAlternateFineModifier = kControl;

// The control's normalised value (0 for an empty range).
float normalizedValue(const CSlider& slider)
{
    // With min 20, max 20000 and value 10010, this gives 9990 / 19980 = 0.5.
    const float range = slider.getMax() - slider.getMin();
    return range > 0.f ? (slider.getValue() - slider.getMin()) / range : 0.f;
}
} // namespace

// Only binds references, so the owner's members must outlive this object.
SliderQXLogic::SliderQXLogic(CSlider& slider, float& value, const bool& quantizeValue,
                             const float& quantizeSteps, const bool& alternateModifiers,
                             double& handleDelta, float& zoomAnchor, float& startValue,
                             CButtonState& lastButtons)
    : slider(slider)
    , value(value)
    , quantizeValue(quantizeValue)
    , quantizeSteps(quantizeSteps)
    , alternateModifiers(alternateModifiers)
    , handleDelta(handleDelta)
    , zoomAnchor(zoomAnchor)
    , startValue(startValue)
    , lastButtons(lastButtons)
{
}

uint32 SliderQXLogic::defaultValueModifier() const
{
    return alternateModifiers ? kAlternateDefaultModifier : kDefaultValueModifier;
}

uint32 SliderQXLogic::fineModifier() const
{
    return alternateModifiers ? kAlternateFineModifier : kZoomModifier;
}

float SliderQXLogic::zoomFactor() const
{
    // A zoom factor of zero or below would divide by zero: it counts as 1.
    const float zoom = slider.getZoomFactor();
    // NaN and infinite factors also count as 1.
    return zoom > 0.f && std::isfinite(zoom) ? zoom : 1.f;
}

bool SliderQXLogic::checkDefaultValue(const CButtonState& buttons)
{
    // Returns true even when the value already equals the default, so the click still counts as
    // consumed.
    if (!isLeftClickWithModifiers(buttons, defaultValueModifier()))
        return false;
    const float d = slider.getDefaultValue();
    // Notifies only on a real change, bracketed by beginEdit and endEdit.
    if (d != slider.getValue())
    {
        slider.beginEdit();
        slider.setValue(d);
        slider.valueChanged();
        slider.endEdit();
    }
    return true;
}

CMouseEventResult SliderQXLogic::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    const int32 mode = slider.getMode();
    CRect handleRect;
    // Free-click mode passes no rectangle, so handleRect stays default-constructed and onHandle
    // comes out false.
    handleDelta =
        slider.calculateDelta(where, mode == CSlider::kFreeClickMode ? nullptr : &handleRect);
    const bool onHandle = handleRect.pointInside(where);
    // In touch mode, a click off the handle is ignored.
    if (mode == CSlider::kTouchMode && !onHandle)
        return kMouseEventNotHandled;
    // A marker meaning that no anchor has been taken yet; the first move replaces it.
    zoomAnchor = slider.getMin() - 1.f;
    lastButtons = buttons;
    // Relative touch mode only resets to the default when the click lands on the handle. A reset
    // returns before beginEdit, so no edit is left open.
    if ((mode != CSlider::kRelativeTouchMode || onHandle) && slider.checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // Stored before the edit starts, so that onMouseCancel can restore it.
    startValue = value;
    slider.beginEdit();
    if (buttons & fineModifier())
        return kMouseEventHandled; // the value stays until the mouse moves
    // Goes through the slider's virtual move handler, so the value jumps to the pointer straight
    // away.
    return slider.onMouseMoved(where, buttons);
}

// Without the fine modifier, the anchor follows the value on each move. When fine is first
// pressed, the buttons differ from lastButtons, so the anchor is taken at that moment and kept
// while the same buttons stay held.
void SliderQXLogic::updateZoomAnchor(const CButtonState& buttons)
{
    if (zoomAnchor == slider.getMin() - 1.f)
        zoomAnchor = normalizedValue(slider);
    const bool fine = (buttons & fineModifier()) != 0;
    if (buttons != lastButtons && fine)
    {
        zoomAnchor = normalizedValue(slider);
        lastButtons = buttons;
    }
    else if (!fine)
        zoomAnchor = normalizedValue(slider);
}

bool SliderQXLogic::pointerPosition(const CPoint& where, float& normalized) const
{
    const CCoord travel = slider.getTravel();
    if (!(travel > 0))
        return false; // no travel: the pointer's position says nothing
    // With travel 200, y 60 and handleDelta 10, normalized is 0.25, or 0.75 on a mirrored slider.
    // The result is not clamped here.
    const double along = (slider.isHorizontal() ? where.x : where.y) - handleDelta;
    normalized = static_cast<float>(along) / static_cast<float>(travel);
    if (slider.isMirrored())
        normalized = 1.f - normalized;
    return std::isfinite(normalized);
}

CMouseEventResult SliderQXLogic::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!slider.isEditing())
        return kMouseEventNotHandled;
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    updateZoomAnchor(buttons);
    float n = 0.f;
    if (!pointerPosition(where, n))
        return kMouseEventHandled;
    if (buttons & fineModifier())
        n = zoomAnchor + (n - zoomAnchor) / zoomFactor();
    slider.setValueNormalized(n);
    // Notifies and redraws only when setting the value actually changed it.
    if (slider.isDirty())
    {
        slider.valueChanged();
        slider.invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult SliderQXLogic::onMouseUp()
{
    // Cleared, so that the next gesture compares against no buttons.
    lastButtons = 0;
    slider.endEdit();
    return kMouseEventHandled;
}

CMouseEventResult SliderQXLogic::onMouseCancel()
{
    slider.cancelEdit(startValue);
    lastButtons = 0;
    return kMouseEventHandled;
}

void SliderQXLogic::draw(CDrawContext* context)
{
    // Background first, then the style rectangles, then the handle, so that the handle is drawn on
    // top.
    drawBackground(context);
    if (slider.getDrawStyle() != 0)
        drawStyleRects(context);
    if (slider.getHandle())
        drawHandle(context);
    slider.setDirty(false);
}

void SliderQXLogic::drawBackground(CDrawContext* context)
{
    CBitmap* bitmap = slider.getDrawBackground();
    if (!bitmap)
        return;
    CRect rect(0, 0, slider.getControlWidth(), slider.getControlHeight());
    rect.offset(slider.getViewSize().left, slider.getViewSize().top);
    bitmap->draw(context, rect, slider.getBackOffset(), 1.f);
}

void SliderQXLogic::drawStyleRects(CDrawContext* context)
{
    const int32 drawStyle = slider.getDrawStyle();
    // Aliased drawing keeps the one-pixel frame crisp; anti-aliasing is restored before the value
    // rectangle.
    context->setDrawMode(kAliasing);
    context->setLineStyle(kLineSolid);
    context->setLineWidth(1.0);
    const int32 frameAndBack = drawStyle & (CSlider::kDrawFrame | CSlider::kDrawBack);
    if (frameAndBack)
    {
        context->setFrameColor(slider.getFrameColor());
        context->setFillColor(slider.getBackColor());
        CDrawStyle shape = kDrawFilledAndStroked;
        // With both frame and back bits set, the shape stays filled and stroked.
        if (frameAndBack == CSlider::kDrawFrame)
            shape = kDrawStroked;
        else if (frameAndBack == CSlider::kDrawBack)
            shape = kDrawFilled;
        context->drawRect(slider.getViewSize(), shape);
    }
    context->setDrawMode(kAntiAliasing);
    if (drawStyle & CSlider::kDrawValue)
        drawValueRect(context);
}

void SliderQXLogic::drawValueRect(CDrawContext* context)
{
    const int32 drawStyle = slider.getDrawStyle();
    CRect r = slider.getViewSize();
    // The inset keeps the value fill inside a one-pixel frame.
    if (drawStyle & CSlider::kDrawFrame)
        r.inset(1.0, 1.0);
    float v = slider.getValueNormalized();
    const CCoord width = r.getWidth();
    const CCoord height = r.getHeight();
    const bool inverted = (drawStyle & CSlider::kDrawInverted) != 0;
    // For a horizontal slider at left 0, width 100 and v 0.25, right becomes 25 and left becomes
    // 50. The swap then gives 25..50, filling from the centre toward the value.
    if (drawStyle & CSlider::kDrawValueFromCenter)
    {
        if (inverted)
            v = 1.f - v;
        if (slider.isHorizontal())
        {
            r.right = r.left + v * width;
            r.left = r.left + width / 2;
        }
        else
        {
            r.bottom = r.top + v * height;
            r.top = r.top + height / 2;
        }
        if (r.left > r.right)
            std::swap(r.left, r.right);
        if (r.top > r.bottom)
            std::swap(r.top, r.bottom);
    }
    else if (slider.isHorizontal())
    {
        if (inverted)
            r.left = r.right - v * width;
        else
            r.right = r.left + v * width;
    }
    else if (inverted)
        r.bottom = r.top + v * height;
    else
        r.top = r.bottom - v * height;
    context->setFillColor(slider.getValueColor());
    context->drawRect(r, kDrawFilled);
}

void SliderQXLogic::drawHandle(CDrawContext* context)
{
    // Snapping needs a positive step count; any other count would store a value that is no number.
    if (quantizeValue && quantizeSteps > 0.f && std::isfinite(quantizeSteps))
        value = std::trunc(value * quantizeSteps) / quantizeSteps;
    float v = slider.getValueNormalized();
    if (slider.isMirrored())
        v = 1.f - v;
    // With v 0.5 and travel 200, p is 100. The handle is then clamped between its lower and upper
    // bounds.
    const double p = std::floor(v * slider.getTravel());
    const CPoint& offset = slider.getOffsetHandle();
    const CCoord lower = slider.getHandleLowerBound();
    const CCoord upper = slider.getHandleUpperBound();
    CRect rect;
    if (slider.isHorizontal())
    {
        rect.left = std::max(p + offset.x, lower);
        rect.right = std::min(rect.left + slider.getHandleWidth(), upper);
        rect.top = offset.y;
        rect.bottom = rect.top + slider.getHandleHeight();
    }
    else
    {
        rect.top = std::max(p + offset.y, lower);
        rect.bottom = std::min(rect.top + slider.getHandleHeight(), upper);
        rect.left = offset.x;
        rect.right = rect.left + slider.getHandleWidth();
    }
    // The rectangle is built relative to the view and moved into place only here.
    rect.offset(slider.getViewSize().left, slider.getViewSize().top);
    slider.getHandle()->draw(context, rect, CPoint(), 1.f);
}

} // namespace VSTGUI
