#pragma once

#include "editor/toolkit/slider.h"

// The logic both framework sliders share, decided at run time from the slider's style bits:
// modifier keys chosen per slider (Alt resets and Control drags finely instead of the toolkit's
// keys), fine drags around an anchor by the slider's own zoom factor, and a handle drawn on a
// value snapped to 1 / quantizeSteps. It works on the slider's own members, by reference.
namespace VSTGUI
{

class SliderQXLogic
{
public:
    SliderQXLogic(CSlider& slider, float& value, const bool& quantizeValue,
                  const float& quantizeSteps, const bool& alternateModifiers, double& handleDelta,
                  float& zoomAnchor, float& startValue, CButtonState& lastButtons);

    bool checkDefaultValue(const CButtonState& buttons);
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    CMouseEventResult onMouseUp();
    CMouseEventResult onMouseCancel();
    void draw(CDrawContext* context);

private:
    uint32 defaultValueModifier() const;
    uint32 fineModifier() const;
    float zoomFactor() const;
    // The anchor the fine drag scales around, as step 4 of a move takes it.
    void updateZoomAnchor(const CButtonState& buttons);
    // The pointer's normalised position along the travel; false when there is no travel.
    bool pointerPosition(const CPoint& where, float& normalized) const;
    void drawBackground(CDrawContext* context);
    void drawStyleRects(CDrawContext* context);
    void drawValueRect(CDrawContext* context);
    void drawHandle(CDrawContext* context);

    CSlider& slider;
    float& value;
    const bool& quantizeValue;
    const float& quantizeSteps;
    const bool& alternateModifiers;
    double& handleDelta;
    float& zoomAnchor;
    float& startValue;
    CButtonState& lastButtons;
};

} // namespace VSTGUI
