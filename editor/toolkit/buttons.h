#pragma once

#include "editor/toolkit/control.h"

// Buttons drawn from a vertical strip of two images: released on top, pressed below.
namespace VSTGUI
{

// Toggles between minimum and maximum at each left press, in an edit of its own.
class COnOffButton : public CControl
{
public:
    COnOffButton(const CRect& size, IControlListener* listener = nullptr, int32 tag = -1,
                 CBitmap* background = nullptr, int32 style = 0);
    COnOffButton(const COnOffButton& other) = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    // Space toggles as a click does.
    int32 onKeyDown(VstKeyCode& keyCode) override;
    CView* newCopy() const override { return new COnOffButton(*this); }

    int32 getStyle() const { return style; }
    void setStyle(int32 newStyle) { style = newStyle; }

private:
    void toggle();

    int32 style;
};

// A momentary button: the edit opens at the press with the maximum sent, the button looks
// pressed while the pointer is over it, and the release sends the minimum and closes the edit.
class CKickButton : public CControl, public IMultiBitmapControl
{
public:
    CKickButton(const CRect& size, IControlListener* listener, int32 tag, CBitmap* background,
                const CPoint& offset = CPoint());
    CKickButton(const CRect& size, IControlListener* listener, int32 tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint());
    CKickButton(const CKickButton& other) = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    // While an edit is open: the maximum over the view (edges included), the minimum elsewhere.
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // Back to the minimum, told when that changed the value, and the edit closed.
    CMouseEventResult onMouseCancel() override;
    void autoComputeHeightOfOneImage() override;
    CView* newCopy() const override { return new CKickButton(*this); }
};

} // namespace VSTGUI
