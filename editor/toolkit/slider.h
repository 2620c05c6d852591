#pragma once

#include "editor/toolkit/color.h"
#include "editor/toolkit/control.h"

// A slider: a handle that travels `travel` pixels along one axis over a background. The style
// decides the axis (kHorizontal or kVertical) and the direction: kRight (horizontal) and kBottom
// (vertical) mirror the value, so it grows to the left or upward. The handle offset places the
// handle's travel inside the view. Dragging with the zoom modifier moves the value by
// 1 / zoom factor of the pointer's movement; the default-value modifier click resets it.
namespace VSTGUI
{

class CSlider : public CControl
{
public:
    enum Mode : int32
    {
        kTouchMode = 0,         // only a press on the handle drags
        kRelativeTouchMode = 1, // a press anywhere drags; the handle keeps its distance
        kFreeClickMode = 2      // the handle jumps under the pointer
    };
    enum DrawStyle : int32
    {
        kDrawFrame = 1 << 0,
        kDrawBack = 1 << 1,
        kDrawValue = 1 << 2,
        kDrawValueFromCenter = 1 << 3,
        kDrawInverted = 1 << 4
    };

    // The handle travels from iMinPos to iMaxPos (parent coordinates) along the axis.
    CSlider(const CRect& size, IControlListener* listener, int32 tag, int32 iMinPos, int32 iMaxPos,
            CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(),
            int32 style = kLeft | kHorizontal);
    // The handle travels `rangeHandle` pixels from the handle offset.
    CSlider(const CRect& size, IControlListener* listener, int32 tag, const CPoint& offsetHandle,
            int32 rangeHandle, CBitmap* handle, CBitmap* background,
            const CPoint& offset = CPoint(), int32 style = kLeft | kHorizontal);
    CSlider(const CSlider& other);

    virtual void setMode(int32 newMode) { mode = newMode; }
    int32 getMode() const { return mode; }
    virtual void setStyle(int32 newStyle) { style = newStyle; }
    int32 getStyle() const { return style; }
    bool isHorizontal() const { return (style & kHorizontal) != 0; }
    // kRight on a horizontal slider or kBottom on a vertical one.
    bool isMirrored() const { return (style & (kRight | kBottom)) != 0; }
    virtual void setDrawStyle(int32 newStyle) { drawStyle = newStyle; }
    int32 getDrawStyle() const { return drawStyle; }
    void setFrameColor(const CColor& color) { frameColor = color; }
    const CColor& getFrameColor() const { return frameColor; }
    void setBackColor(const CColor& color) { backColor = color; }
    const CColor& getBackColor() const { return backColor; }
    void setValueColor(const CColor& color) { valueColor = color; }
    const CColor& getValueColor() const { return valueColor; }
    // Factors of zero or below leave the factor as it is.
    virtual void setZoomFactor(float factor);
    float getZoomFactor() const { return zoomFactor; }

    virtual void setHandle(CBitmap* bitmap);
    CBitmap* getHandle() const { return handle; }
    CCoord getHandleWidth() const { return widthOfHandle; }
    CCoord getHandleHeight() const { return heightOfHandle; }
    // The handle offset moves the handle's travel and its bounds.
    virtual void setOffsetHandle(const CPoint& offsetHandle);
    const CPoint& getOffsetHandle() const { return offsetHandle; }
    CCoord getTravel() const { return rangeHandle; }
    // The handle's lowest and highest edge along the axis, relative to the view.
    CCoord getHandleLowerBound() const { return minPos; }
    CCoord getHandleUpperBound() const { return maxPos; }
    CCoord getControlWidth() const { return widthOfSlider; }
    CCoord getControlHeight() const { return heightOfSlider; }

    // The drag reference along the axis for a pointer position; in the touch modes also the
    // handle's rectangle (view coordinates).
    virtual float calculateDelta(const CPoint& where, CRect* handleRect = nullptr) const;
    // The handle's rectangle in parent coordinates for the current value.
    CRect getHandleRect() const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    int32 onKeyDown(VstKeyCode& keyCode) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    CView* newCopy() const override { return new CSlider(*this); }

protected:
    void drawValueRect(CDrawContext* context);
    void drawHandle(CDrawContext* context);
    // The pointer's normalised position along the travel (0 for no travel).
    float normalizedFromPoint(const CPoint& where) const;
    void updateBounds();
    void stepValue(float step);

    CPoint offsetHandle;
    SharedPointer<CBitmap> handle;
    CCoord rangeHandle = 0;
    CCoord handleMin = 0; // the handle's first position along the axis, relative to the view
    CCoord minPos = 0;
    CCoord maxPos = 0;
    CCoord widthOfHandle = 1;
    CCoord heightOfHandle = 1;
    CCoord widthOfSlider;
    CCoord heightOfSlider;
    int32 style;
    int32 mode = kFreeClickMode;
    int32 drawStyle = 0;
    CColor frameColor = kGreyCColor;
    CColor backColor = kBlackCColor;
    CColor valueColor = kWhiteCColor;
    float zoomFactor = 10.f;

private:
    double delta = 0;
    float zoomAnchor = 0.f;
    bool anchorTaken = false;
    float startVal = 0.f;
    CButtonState oldButton;
};

class CHorizontalSlider : public CSlider
{
public:
    CHorizontalSlider(const CRect& size, IControlListener* listener, int32 tag, int32 iMinPos,
                      int32 iMaxPos, CBitmap* handle, CBitmap* background,
                      const CPoint& offset = CPoint(), int32 style = kLeft);
    CHorizontalSlider(const CRect& size, IControlListener* listener, int32 tag,
                      const CPoint& offsetHandle, int32 rangeHandle, CBitmap* handle,
                      CBitmap* background, const CPoint& offset = CPoint(), int32 style = kLeft);
    CHorizontalSlider(const CHorizontalSlider& other) = default;
    CView* newCopy() const override { return new CHorizontalSlider(*this); }
};

class CVerticalSlider : public CSlider
{
public:
    CVerticalSlider(const CRect& size, IControlListener* listener, int32 tag, int32 iMinPos,
                    int32 iMaxPos, CBitmap* handle, CBitmap* background,
                    const CPoint& offset = CPoint(), int32 style = kBottom);
    CVerticalSlider(const CRect& size, IControlListener* listener, int32 tag,
                    const CPoint& offsetHandle, int32 rangeHandle, CBitmap* handle,
                    CBitmap* background, const CPoint& offset = CPoint(), int32 style = kBottom);
    CVerticalSlider(const CVerticalSlider& other) = default;
    CView* newCopy() const override { return new CVerticalSlider(*this); }
};

} // namespace VSTGUI
