/*
 * Drives a momentary button. A left press sets the value to 1 and opens an edit, and the release
 * sets the minimum and closes the edit. The kick mode chooses which of the two edges calls
 * valueChanged.
 */
#include "editor/views/kick_button_qx.h"

namespace VSTGUI
{

CKickButtonQX::CKickButtonQX(const CRect& size, IControlListener* listener, int32 tag,
                             CBitmap* background, const CPoint& offset)
    : CKickButton(size, listener, tag, background, offset)
{
}

CKickButtonQX::~CKickButtonQX() = default;

// The press's result comes from the base class's move handling at the press point.
CMouseEventResult CKickButtonQX::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    value = 1.f; // one, not the maximum
    beginEdit();
    if (kickMode == kKickModeDownUp || kickMode == kKickModeDown)
    {
        if (value != 0.f)
            valueChanged();
        if (isDirty())
            invalid();
    }
    return CKickButton::onMouseMoved(where, buttons);
}

// The value falls back to the minimum in every mode; only the listener call depends on the mode.
CMouseEventResult CKickButtonQX::onMouseUp(CPoint&, const CButtonState&)
{
    value = getMin();
    if (kickMode == kKickModeDownUp || kickMode == kKickModeUp)
        valueChanged();
    if (isDirty())
        invalid();
    endEdit();
    return kMouseEventHandled;
}

} // namespace VSTGUI
