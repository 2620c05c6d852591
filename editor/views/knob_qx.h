#pragma once

#include "editor/toolkit/knob.h"

// A film-strip knob that can snap its value to a grid of steps when drawn, and whose modifier
// keys can be switched to Alt (default value) and Control (fine linear drag). The drag is linear
// or circular as the frame's knob mode says, Alt swapping the two at the press.
namespace VSTGUI
{

class CKnobQX : public CAnimKnob
{
public:
    CKnobQX(const CRect& size, IControlListener* listener, int32 tag, int32 subPixmaps,
            CCoord heightOfOneImage, CBitmap* background, const CPoint& offset, bool quantizeValue);
    ~CKnobQX() override;

    void setQuantizeSteps(float steps) { quantizeSteps = steps; }
    float getQuantizeSteps() const { return quantizeSteps; }
    bool getQuantizeValue() const { return quantizeValue; }
    void setAlternateModifiers(bool state) { alternateModifiers = state; }
    bool getAlternateModifiers() const { return alternateModifiers; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool checkDefaultValue(CButtonState button) override;
    void valueChanged() override;
    CView* newCopy() const override { return new CKnobQX(*this); }

    static constexpr float kDragRange = 200.f; // pixels for the whole range

private:
    uint32 defaultValueModifier() const;
    uint32 fineModifier() const;
    // Pixels for the whole range with or without the fine key.
    float dragRangeFor(const CButtonState& buttons) const;
    void moveLinear(const CPoint& where, const CButtonState& buttons);
    void moveCircular(CPoint& where);

    bool quantizeValue;
    bool alternateModifiers = false;
    float quantizeSteps = 1.f;
    CPoint firstPoint;
    CPoint lastPoint;
    float startValue = 0.f;
    float entryValue = 0.f;
    float dragRange = kDragRange;
    float valuePerPixel = 0.f;
    CButtonState lastButtons;
    bool modeLinear = false;
};

} // namespace VSTGUI
