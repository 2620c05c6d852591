#pragma once

#include "editor/toolkit/param_display.h"

// A pad holding one point (x, y) of the unit square, y 0 at the top, packed into its value:
// x to three decimals plus y to three decimals times 0.0001, so the range is fixed at 0..2.
// The handle is a circle whose diameter is the round-rect radius; x and y 0..1 put its centre
// between half a diameter inside the left and right (top and bottom) edges.
namespace VSTGUI
{

class CXYPad : public CParamDisplay
{
public:
    explicit CXYPad(const CRect& size = CRect());
    CXYPad(const CXYPad& other) = default;

    static float calculateValue(float x, float y);
    static void calculateXY(float value, float& x, float& y);
    // Clamps a point to the unit square.
    static void boundValues(float& x, float& y);

    // The range stays 0..2.
    void setMin(float) override {}
    void setMax(float) override {}

    void setStopTrackingOnMouseExit(bool state) { stopTrackingOnMouseExit = state; }
    bool getStopTrackingOnMouseExit() const { return stopTrackingOnMouseExit; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    // The wheel moves y (x with the zoom modifier) by the wheel increment; the arrow keys too.
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    int32 onKeyDown(VstKeyCode& keyCode) override;
    CView* newCopy() const override { return new CXYPad(*this); }

    static constexpr float kMaxValue = 2.f;

protected:
    // The pad coordinates of a point (x and y in 0..1 over the handle's travel, unclamped); an
    // axis without travel gives 0.
    void pointToPad(const CPoint& where, float& x, float& y) const;
    // The handle's square for the value.
    CRect handleRect() const;
    void movePoint(float dx, float dy);

    float mouseStartValue = 0.f;
    bool stopTrackingOnMouseExit = false;
};

} // namespace VSTGUI
