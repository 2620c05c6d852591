/*
 * Both buttons pick their image by moving the source y down one image when the value is at the
 * maximum. After drawing they call setDirty(false), so CControl's dirty test compares against the
 * value that was drawn. COnOffButton toggles inside one complete edit. CKickButton keeps an edit
 * open from mouse down until up or cancel.
 */
#include "editor/toolkit/buttons.h"

#include "editor/toolkit/draw_context.h"

namespace VSTGUI
{

namespace
{
// The view rectangle with its right and bottom edges counted in.
bool insideClosed(const CRect& rect, const CPoint& where)
{
    return where.x >= rect.left && where.x <= rect.right && where.y >= rect.top &&
           where.y <= rect.bottom;
}
} // namespace

COnOffButton::COnOffButton(const CRect& size, IControlListener* listener, int32 tag,
                           CBitmap* background, int32 style)
    : CControl(size, listener, tag, background)
    , style(style)
{
}

void COnOffButton::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getDrawBackground())
    {
        CPoint source = backOffset;
        // The whole view height is used as the image height here, not heightOfOneImage.
        if (value == vmax)
            source.y += getHeight();
        bitmap->draw(context, size, source, getAlphaValue());
    }
    setDirty(false);
}

void COnOffButton::toggle()
{
    // The extra reference keeps the button alive through the listener calls; the final forget may
    // delete it.
    remember(); // a listener may remove the button
    beginEdit();
    // Any value other than the maximum toggles to the maximum.
    value = value == vmax ? vmin : vmax;
    invalid();
    valueChanged();
    endEdit();
    forget();
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    toggle();
    // The toggle is complete on press, so no move or up events are needed.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

int32 COnOffButton::onKeyDown(VstKeyCode& keyCode)
{
    // -1 means not handled, 1 means handled; any modifier makes the key unhandled.
    if (keyCode.virt != VKEY_SPACE || keyCode.modifier != 0)
        return -1;
    toggle();
    return 1;
}

CKickButton::CKickButton(const CRect& size, IControlListener* listener, int32 tag,
                         CBitmap* background, const CPoint& offset)
    : CKickButton(size, listener, tag, size.getHeight(), background, offset)
{
}

CKickButton::CKickButton(const CRect& size, IControlListener* listener, int32 tag,
                         CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background)
{
    setBackOffset(offset);
    setHeightOfOneImage(heightOfOneImage);
    // Two images: released on top, pressed below.
    setNumSubPixmaps(2);
    value = vmin;
}

void CKickButton::autoComputeHeightOfOneImage()
{
    setHeightOfOneImage(getHeight());
    setNumSubPixmaps(2);
}

void CKickButton::draw(CDrawContext* context)
{
    // The value is clamped first so that the comparison with vmax holds for out-of-range values.
    bounceValue();
    if (CBitmap* bitmap = getDrawBackground())
    {
        CPoint source = backOffset;
        if (value == vmax)
            source.y += heightOfOneImage;
        bitmap->draw(context, size, source, 1.f);
    }
    setDirty(false);
}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Only the left bit is tested, so presses with other buttons also held still count.
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    beginEdit();
    value = vmax;
    valueChanged();
    if (isDirty())
        invalid();
    // The press point sets the initial look through the move logic.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const CButtonState&)
{
    if (!isEditing())
        return kMouseEventNotHandled;
    // A pointer exactly on the right or bottom edge still counts as over the button.
    value = insideClosed(size, where) ? vmax : vmin;
    if (isDirty())
        invalid();
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint&, const CButtonState&)
{
    // An up without an open edit is still reported as handled.
    if (!isEditing())
        return kMouseEventHandled;
    value = vmin;
    // The release always sends the minimum, even after the pointer has left the view.
    valueChanged();
    if (isDirty())
        invalid();
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseCancel()
{
    if (isEditing())
    {
        value = vmin;
        if (isDirty())
        {
            valueChanged();
            invalid();
        }
        endEdit();
    }
    return kMouseEventHandled;
}

} // namespace VSTGUI
