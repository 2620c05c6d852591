#pragma once

#include "editor/toolkit/color.h"
#include "editor/toolkit/control.h"

// Rotary controls. Angles are in radians, clockwise from the positive x axis (y grows downward):
// by default the arc starts at the lower left (135 degrees) and sweeps 270 degrees through the
// top to the lower right. A drag follows the frame's knob mode: circular (the value under the
// pointer's angle) or linear (200 pixels right or up cover the range; the zoom modifier
// multiplies that by the zoom factor). The default-value modifier click resets the value; the
// wheel and the arrow keys step it by the wheel increment.
namespace VSTGUI
{

class CKnob : public CControl
{
public:
    CKnob(const CRect& size, IControlListener* listener, int32 tag, CBitmap* background,
          CBitmap* handle = nullptr, const CPoint& offset = CPoint(), int32 drawStyle = 0);
    CKnob(const CKnob& other);

    virtual void setStartAngle(float angle);
    float getStartAngle() const { return startAngle; }
    // Angles of zero or below leave the range as it is.
    virtual void setRangeAngle(float angle);
    float getRangeAngle() const { return rangeAngle; }
    // Factors of zero or below leave the factor as it is.
    virtual void setZoomFactor(float factor);
    float getZoomFactor() const { return zoomFactor; }
    void setHandleBitmap(CBitmap* bitmap) { handleBitmap = bitmap; }
    CBitmap* getHandleBitmap() const { return handleBitmap; }
    void setColorHandle(const CColor& color) { colorHandle = color; }
    const CColor& getColorHandle() const { return colorHandle; }
    void setInsetValue(CCoord val) { inset = val; }
    CCoord getInsetValue() const { return inset; }

    // The value for a point relative to the view's top-left corner; a point in the gap of the
    // arc gives the nearer end.
    virtual float valueFromPoint(CPoint& point) const;
    // The point on the arc (relative to the top-left corner) for the value, at the inset.
    virtual void valueToPoint(CPoint& point) const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    int32 onKeyDown(VstKeyCode& keyCode) override;
    CView* newCopy() const override { return new CKnob(*this); }

    static constexpr float kLinearDragRange = 200.f;

protected:
    // Sets the value in an edit of its own and tells the listener when it changed.
    void stepValue(float newValue);

    CPoint offset;
    int32 drawStyle;
    SharedPointer<CBitmap> handleBitmap;
    CColor colorHandle = kWhiteCColor;
    CCoord inset = 3;
    float startAngle;
    float rangeAngle;
    float zoomFactor = 1.5f;

private:
    float linearValue(const CPoint& where, const CButtonState& buttons);

    CPoint firstPoint;
    CPoint lastPoint;
    float startValue = 0.f;
    float entryValue = 0.f;
    float range = kLinearDragRange;
    float coef = 0.f;
    CButtonState oldButton;
    bool modeLinear = false;
};

// A knob drawn as one image of a vertical film strip of `subPixmaps` images.
class CAnimKnob : public CKnob, public IMultiBitmapControl
{
public:
    CAnimKnob(const CRect& size, IControlListener* listener, int32 tag, int32 subPixmaps,
              CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());
    // One image per view height of the background.
    CAnimKnob(const CRect& size, IControlListener* listener, int32 tag, CBitmap* background,
              const CPoint& offset = CPoint());
    CAnimKnob(const CAnimKnob& other) = default;

    void setInverseBitmap(bool state) { inverseBitmap = state; }
    bool getInverseBitmap() const { return inverseBitmap; }
    void autoComputeHeightOfOneImage() override;

    void draw(CDrawContext* context) override;
    CView* newCopy() const override { return new CAnimKnob(*this); }

protected:
    bool inverseBitmap = false;
};

} // namespace VSTGUI
