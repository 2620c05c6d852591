#pragma once

#include "editor/toolkit/slider.h"
#include "editor/views/slider_qx_logic.h"

// The framework's vertical slider: the mouse y drives the value. Its own modifier keys, fine drag and
// snapped handle come from SliderQXLogic.
namespace VSTGUI
{

class CVerticalSliderQX : public CVerticalSlider
{
public:
    CVerticalSliderQX(const CRect& size, IControlListener* listener, int32 tag, int32 iMinPos,
                      int32 iMaxPos, CBitmap* handle, CBitmap* background,
                      const CPoint& offset = CPoint(), int32 style = kBottom);
    CVerticalSliderQX(const CVerticalSliderQX& other) = default;
    ~CVerticalSliderQX() override;

    void setQuantizeValue(bool state) { quantizeValue = state; }
    bool getQuantizeValue() const { return quantizeValue; }
    void setQuantizeSteps(float steps) { quantizeSteps = steps; }
    float getQuantizeSteps() const { return quantizeSteps; }
    void setAlternateModifiers(bool state) { alternateModifiers = state; }
    bool getAlternateModifiers() const { return alternateModifiers; }

    CView* newCopy() const override { return new CVerticalSliderQX(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool checkDefaultValue(CButtonState button) override;

private:
    SliderQXLogic logic();

    bool quantizeValue = false;
    bool alternateModifiers = false;
    float quantizeSteps = 1.f;
    double handleDelta = 0;
    float zoomAnchor = 0.f;
    float startValue = 0.f;
    CButtonState lastButtons;
};

} // namespace VSTGUI
