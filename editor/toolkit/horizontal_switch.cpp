/*
 * A left press starts an edit, and each drag sets the value of the band under the pointer's x.
 * Release ends the edit and cancel restores the value from the press. The wheel steps one position
 * in an edit of its own, and drawing shows the strip image for the current position.
 */
#include "editor/toolkit/horizontal_switch.h"

#include <algorithm>
#include <cmath>

#include "editor/toolkit/draw_context.h"

namespace VSTGUI
{

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, IControlListener* listener, int32 tag,
                                     int32 subPixmaps, CCoord heightOfOneImage, int32 maxPositions,
                                     CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background)
{
    setBackOffset(offset);
    setNumSubPixmaps(subPixmaps);
    setHeightOfOneImage(heightOfOneImage);
    setMaxPositions(maxPositions);
}

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, IControlListener* listener, int32 tag,
                                     CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background)
{
    setBackOffset(offset);
    setHeightOfOneImage(size.getHeight());
    autoComputeHeightOfOneImage();
    // Uses the image count just computed by autoComputeHeightOfOneImage as the number of
    // positions.
    setMaxPositions(subPixmaps);
}

void CHorizontalSwitch::autoComputeHeightOfOneImage()
{
    const CBitmap* bitmap = getBackground();
    // No bitmap or a non-positive (or NaN) image height gives one image; otherwise the count of
    // whole images, at least 1: a 300-high strip of 100-high images gives 3.
    if (!bitmap || !(heightOfOneImage > 0))
        setNumSubPixmaps(1);
    else
        setNumSubPixmaps(std::max(1, static_cast<int32>(bitmap->getHeight() / heightOfOneImage)));
}

int32 CHorizontalSwitch::getPosition() const
{
    if (maxPositions < 2)
        return 0;
    // Rounds to the nearest position: with 3 positions a normalized value of 0.6 gives 1.2, so
    // position 1.
    return static_cast<int32>(std::lround(getValueNormalized() * (maxPositions - 1)));
}

float CHorizontalSwitch::valueOfPosition(int32 position) const
{
    if (maxPositions < 2)
        return vmin;
    return vmin + static_cast<float>(position) / static_cast<float>(maxPositions - 1) * getRange();
}

void CHorizontalSwitch::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getDrawBackground())
    {
        CPoint source = backOffset;
        // With 5 positions and 3 images, position 3 maps to 3 * 2 / 4 = 1.5, rounded to image 2.
        if (heightOfOneImage > 0 && subPixmaps > 1 && maxPositions > 1)
        {
            // Positions spread over the images when they differ in number.
            const double image =
                std::floor(getPosition() * (subPixmaps - 1.0) / (maxPositions - 1.0) + 0.5);
            source.y += image * heightOfOneImage;
        }
        bitmap->draw(context, size, source, getAlphaValue());
    }
    setDirty(false);
}

void CHorizontalSwitch::setPositionFromPoint(const CPoint& where)
{
    const CCoord width = getWidth();
    double slot = 0;
    // Bands are width / maxPositions wide: width 90 with 3 positions gives 30, so x 50 past the
    // left edge is band 1; a zero width or a NaN coordinate ends at band 0.
    if (width > 0)
        slot = std::floor((where.x - size.left) / (width / maxPositions));
    if (!std::isfinite(slot))
        slot = 0;
    // Clamped before the conversion, so a point far outside stays a valid position.
    const auto position = static_cast<int32>(std::clamp(slot, 0.0, maxPositions - 1.0));
    value = valueOfPosition(position);
    // The listener and the redraw happen only when isDirty reports a change.
    if (isDirty())
    {
        valueChanged();
        invalid();
    }
}

CMouseEventResult CHorizontalSwitch::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // Kept for onMouseCancel; the first position is then applied through the same path as a drag.
    startValue = value;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CHorizontalSwitch::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!isEditing())
        return kMouseEventNotHandled;
    if (buttons & kLButton)
        setPositionFromPoint(where);
    return kMouseEventHandled;
}

CMouseEventResult CHorizontalSwitch::onMouseUp(CPoint&, const CButtonState&)
{
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CHorizontalSwitch::onMouseCancel()
{
    cancelEdit(startValue);
    return kMouseEventHandled;
}

bool CHorizontalSwitch::onWheel(const CPoint&, const float& distance, const CButtonState&)
{
    // Rejects non-finite or zero distances and switches with a single position by returning false.
    if (!std::isfinite(distance) || distance == 0.f || maxPositions < 2)
        return false;
    // Any positive distance steps one position right and any negative one left, held within 0 to
    // maxPositions - 1.
    const int32 position = std::clamp(getPosition() + (distance > 0 ? 1 : -1), 0, maxPositions - 1);
    beginEdit();
    value = valueOfPosition(position);
    if (isDirty())
    {
        valueChanged();
        invalid();
    }
    endEdit();
    return true;
}

} // namespace VSTGUI
