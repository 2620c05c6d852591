/*
 * Mixes the shared slider logic into a toolkit slider base as a template. The per-slider settings
 * and the drag state live here as members. Each drawing and mouse override builds a short-lived
 * SliderQXLogic bound to those members by reference and forwards the call to it. The logic object
 * keeps nothing itself, so whatever must survive from mouse-down through the moves to mouse-up is
 * stored in these members.
 */
#pragma once

#include "editor/toolkit/slider.h"
#include "editor/views/slider_qx_logic.h"

// The framework's slider over either toolkit slider: its own modifier keys, fine drag and snapped
// handle come from SliderQXLogic. Self is the slider class built on it (its copies are of that
// class), and DefaultStyle the style when none is given.
namespace VSTGUI
{

template <class Slider, class Self, int32 DefaultStyle>
class CSliderQX : public Slider
{
public:
    CSliderQX(const CRect& size, IControlListener* listener, int32 tag, int32 iMinPos,
              int32 iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(),
              int32 style = DefaultStyle)
        : Slider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset, style)
    {
    }

    // The cast requires the object to really be a Self, so Self must derive from this template.
    CView* newCopy() const override { return new Self(static_cast<const Self&>(*this)); }

    void setQuantizeValue(bool state) { quantizeValue = state; }
    bool getQuantizeValue() const { return quantizeValue; }
    void setQuantizeSteps(float steps) { quantizeSteps = steps; }
    float getQuantizeSteps() const { return quantizeSteps; }
    void setAlternateModifiers(bool state) { alternateModifiers = state; }
    bool getAlternateModifiers() const { return alternateModifiers; }

    void draw(CDrawContext* context) override { logic().draw(context); }
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        return logic().onMouseDown(where, buttons);
    }
    // Position and buttons are ignored here; the logic only clears the remembered buttons and ends
    // the edit.
    CMouseEventResult onMouseUp(CPoint&, const CButtonState&) override
    {
        return logic().onMouseUp();
    }
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override
    {
        return logic().onMouseMoved(where, buttons);
    }
    CMouseEventResult onMouseCancel() override { return logic().onMouseCancel(); }
    bool checkDefaultValue(CButtonState button) override
    {
        return logic().checkDefaultValue(button);
    }

private:
    // The returned object holds references into this slider, so it is used only inside the calling
    // override.
    SliderQXLogic logic()
    {
        return SliderQXLogic(*this, this->value, quantizeValue, quantizeSteps, alternateModifiers,
                             handleDelta, zoomAnchor, startValue, lastButtons);
    }

    bool quantizeValue = false;
    float quantizeSteps = 1.f;
    bool alternateModifiers = false;
    // The pointer's offset from the handle, taken at mouse-down and subtracted from each later
    // pointer position.
    double handleDelta = 0;
    float zoomAnchor = 0.f;
    float startValue = 0.f;
    // The button state the fine-drag anchor was last taken under, compared on each move.
    CButtonState lastButtons;
};

} // namespace VSTGUI
