#pragma once

#include "editor/toolkit/xy_pad.h"

// The framework's XY pad in two kinds: "TrackPad" (the whole unit square, the library pad's
// moves and drawing) and "Joystick" (the point kept inside a fixed diamond, painted as a diamond
// with a centre cross and the handle). y is 0 at the top for every value the pad stores.
namespace VSTGUI
{

class CXYPadQX : public CXYPad
{
public:
    explicit CXYPadQX(const CRect& size);
    ~CXYPadQX() override;

    // 1 when (x, y) lies inside the polygon (even-odd rule, ray towards growing x), else 0.
    static int pointInPolygon(int count, const float* xs, const float* ys, float x, float y);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    void setValue(float val) override;

    bool isTracking() const { return tracking; }
    float getLastValidX() const { return lastValidX; }
    float getLastValidY() const { return lastValidY; }

    // The "Joystick" kind; set by the pad's creator right after construction.
    bool joystickMode = false;

private:
    CMouseEventResult joystickMove(CPoint& where, const CButtonState& buttons);
    // Pad coordinates of a mouse point; false when the pad has no inner extent to map onto.
    bool mapPoint(const CPoint& where, float& x, float& y) const;
    bool insideRegion(float x, float y) const;
    void drawJoystick(CDrawContext* context);

    bool tracking = false;
    float polygonX[4] = {0.f, 0.5f, 1.f, 0.5f};
    float polygonY[4] = {0.5f, 0.f, 0.5f, 1.f};
    float lastValidX = 0.f;
    float lastValidY = 0.f;
};

} // namespace VSTGUI
