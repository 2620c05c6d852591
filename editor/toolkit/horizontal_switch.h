#pragma once

#include "editor/toolkit/control.h"

// A switch of `maxPositions` positions side by side: the pointer's horizontal position picks
// one, and the background strip shows the matching image. Position i of n holds the value
// min + i / (n - 1) * range.
namespace VSTGUI
{

class CHorizontalSwitch : public CControl, public IMultiBitmapControl
{
public:
    CHorizontalSwitch(const CRect& size, IControlListener* listener, int32 tag, int32 subPixmaps,
                      CCoord heightOfOneImage, int32 maxPositions, CBitmap* background,
                      const CPoint& offset = CPoint());
    // One image per view height of the background, as many positions as images.
    CHorizontalSwitch(const CRect& size, IControlListener* listener, int32 tag, CBitmap* background,
                      const CPoint& offset = CPoint());
    CHorizontalSwitch(const CHorizontalSwitch& other) = default;

    // Positions below 1 count as 1.
    void setMaxPositions(int32 positions) { maxPositions = positions < 1 ? 1 : positions; }
    int32 getMaxPositions() const { return maxPositions; }
    // The position the value stands for.
    int32 getPosition() const;
    void autoComputeHeightOfOneImage() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    CView* newCopy() const override { return new CHorizontalSwitch(*this); }

private:
    float valueOfPosition(int32 position) const;
    void setPositionFromPoint(const CPoint& where);

    int32 maxPositions;
    float startValue = 0.f;
};

} // namespace VSTGUI
