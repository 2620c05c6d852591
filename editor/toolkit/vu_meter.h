#pragma once

#include "editor/toolkit/control.h"

// A meter of `nbLed` LEDs: the lit part of the on-bitmap over the rest of the off-bitmap,
// lit from the left (kHorizontal) or from the bottom (kVertical). A falling value is held and
// lowered by the decrease step at each draw; while the shown value has not reached the value,
// the meter invalidates itself at every idle call.
namespace VSTGUI
{

class CVuMeter : public CControl
{
public:
    CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32 nbLed,
             int32 style = kVertical);
    CVuMeter(const CVuMeter& other) = default;

    // The on-bitmap is the view's background (an analog meter's film strip).
    CBitmap* getOnBitmap() const { return getBackground(); }
    void setOnBitmap(CBitmap* bitmap) { setBackground(bitmap); }
    CBitmap* getOffBitmap() const { return offBitmap; }
    void setOffBitmap(CBitmap* bitmap) { offBitmap = bitmap; }
    void setNbLed(int32 count) { nbLed = count; }
    int32 getNbLed() const { return nbLed; }
    void setStyle(int32 newStyle) { style = newStyle; }
    int32 getStyle() const { return style; }
    void setDecreaseStepValue(float step) { decreaseValue = step; }
    float getDecreaseStepValue() const { return decreaseValue; }

    void draw(CDrawContext* context) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void onIdle() override;
    // Cleaning the view keeps the held value: the decay lives in the old value.
    void setDirty(bool state = true) override { CView::setDirty(state); }
    CView* newCopy() const override { return new CVuMeter(*this); }

protected:
    // Pixels of `extent` that cover `fraction` of it, rounded to whole LEDs.
    CCoord ledExtent(float fraction, CCoord extent) const;

    SharedPointer<CBitmap> offBitmap;
    int32 nbLed;
    int32 style;
    float decreaseValue = 0.1f;
    CRect rectOn;
    CRect rectOff;
};

} // namespace VSTGUI
