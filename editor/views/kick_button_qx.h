#pragma once

#include "editor/toolkit/buttons.h"

// A momentary button whose mode chooses which edge of a click reaches the listener: the press
// (1.0), the release (the minimum) or both. Every click is one edit, open from press to release.
namespace VSTGUI
{

class CKickButtonQX : public CKickButton
{
public:
    enum KickMode : int32
    {
        kKickModeDownUp = 0,
        kKickModeUp = 1,
        kKickModeDown = 2
    };

    CKickButtonQX(const CRect& size, IControlListener* listener, int32 tag, CBitmap* background,
                  const CPoint& offset = CPoint());
    ~CKickButtonQX() override;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;

    // Set by the button's creator right after construction.
    int32 kickMode = kKickModeDownUp;
};

} // namespace VSTGUI
