/*
 * Implements a row or column of equal segments, one of them selected. layoutSegments splits the
 * view evenly and runs after any change to the segments, the style or the size. It also drops the
 * cached fitted font, which fittedFont rebuilds on the next draw. The control value maps linearly
 * onto segment indices. Mouse presses and arrow keys select through selectByUser, which wraps the
 * change in an edit and notifies the listener.
 */
#include "editor/toolkit/segment_button.h"

#include <algorithm>
#include <cmath>

#include "editor/toolkit/draw_context.h"

namespace VSTGUI
{

CSegmentButton::CSegmentButton(const CRect& size, IControlListener* listener, int32 tag)
    : CControl(size, listener, tag)
    , gradient(makeOwned<CGradient>(CColor(220, 220, 220), CColor(180, 180, 180)))
    , gradientHighlighted(makeOwned<CGradient>(CColor(90, 90, 90), CColor(50, 50, 50)))
    , font(getBuiltInFont(kNormalFontName))
{
    // Lets the button take keyboard focus so that onKeyDown receives arrow keys.
    setWantsFocus(true);
}

void CSegmentButton::addSegment(const Segment& segment, int32 index)
{
    const int32 count = static_cast<int32>(segments.size());
    // Any index outside the list, -1 included, appends.
    if (index < 0 || index >= count)
        segments.push_back(segment);
    else
        segments.insert(segments.begin() + index, segment);
    layoutSegments();
}

bool CSegmentButton::removeSegment(int32 index)
{
    if (index < 0 || index >= static_cast<int32>(segments.size()))
        return false;
    segments.erase(segments.begin() + index);
    layoutSegments();
    return true;
}

void CSegmentButton::removeAllSegments()
{
    segments.clear();
    layoutSegments();
}

void CSegmentButton::setStyle(Style newStyle)
{
    style = newStyle;
    layoutSegments();
}

void CSegmentButton::setFont(CFontDesc* newFont)
{
    if (newFont)
        font = newFont;
    // Cleared even when the new font is null, which forces a refit on the next draw.
    fitted = nullptr;
}

void CSegmentButton::setViewSize(const CRect& rect, bool invalidate)
{
    CControl::setViewSize(rect, invalidate);
    layoutSegments();
}

void CSegmentButton::layoutSegments()
{
    fitted = nullptr;
    // An empty list skips the loop, so the division by a zero count never runs.
    const auto count = static_cast<CCoord>(segments.size());
    for (size_t i = 0; i < segments.size(); ++i)
    {
        CRect& rect = segments[i].rect;
        rect = size;
        if (style == Style::kHorizontal)
        {
            // For example, a 300-wide view with 3 segments gives 100 each, and segment 1 spans
            // left+100 to left+200. Each rect otherwise keeps the full view's extent.
            const CCoord width = size.getWidth() / count;
            rect.left = size.left + width * i;
            rect.right = rect.left + width;
        }
        else
        {
            const CCoord height = size.getHeight() / count;
            rect.top = size.top + height * i;
            rect.bottom = rect.top + height;
        }
    }
}

CFontDesc* CSegmentButton::fittedFont(CDrawContext* context)
{
    constexpr CCoord kPadding = 4;
    constexpr CCoord kSmallestSize = 7;
    if (fitted)
        return fitted;
    fitted = font;
    if (segments.empty())
        return fitted;
    context->setFont(font);
    CCoord widest = 0;
    for (const Segment& segment : segments)
        widest = std::max(widest, context->getStringWidth(segment.name));
    // All segments share one width, so the first segment's width less 4 units is the room every
    // label has.
    const CCoord room = segments.front().rect.getWidth() - kPadding;
    if (widest > room && room > 0)
    {
        // The size shrinks in proportion: size 12, room 60 and a widest label of 90 give
        // floor(12*60/90) = 8. It never goes below 7.
        const CCoord scaled = std::floor(font->getSize() * room / widest);
        fitted = makeOwned<CFontDesc>(font->getName(), std::max(kSmallestSize, scaled),
                                      font->getStyle());
    }
    return fitted;
}

float CSegmentButton::valueOfSegment(int32 index) const
{
    const auto count = static_cast<int32>(segments.size());
    // Spreads indices evenly over the range: with min 0, range 1 and 5 segments, index 2 gives
    // 0.5. With fewer than two segments, every index maps to the minimum.
    if (count < 2)
        return vmin;
    return vmin + static_cast<float>(index) / static_cast<float>(count - 1) * getRange();
}

int32 CSegmentButton::getSelectedSegment() const
{
    const auto count = static_cast<int32>(segments.size());
    if (count < 2)
        return count == 1 ? 0 : -1;
    // The inverse of valueOfSegment, rounded: normalized 0.6 with 5 segments gives lround(2.4) =
    // 2. An empty list gives -1 and a single segment gives 0.
    return static_cast<int32>(std::lround(getValueNormalized() * (count - 1)));
}

void CSegmentButton::setSelectedSegment(int32 index)
{
    if (index < 0 || index >= static_cast<int32>(segments.size()))
        return;
    setValue(valueOfSegment(index));
    // Repaints only if setValue marked the control dirty.
    if (isDirty())
        invalid();
}

void CSegmentButton::selectByUser(int32 index)
{
    // An out-of-range or already selected index does nothing, so an arrow key at either end
    // changes nothing even though onKeyDown answers 1.
    if (index < 0 || index >= static_cast<int32>(segments.size()) || index == getSelectedSegment())
        return;
    remember(); // a listener may remove the button
    beginEdit();
    setSelectedSegment(index);
    valueChanged();
    endEdit();
    forget();
}

CMouseEventResult CSegmentButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    for (size_t i = 0; i < segments.size(); ++i)
    {
        if (segments[i].rect.pointInside(where))
        {
            selectByUser(static_cast<int32>(i));
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
    }
    return kMouseEventNotHandled;
}

int32 CSegmentButton::onKeyDown(VstKeyCode& keyCode)
{
    const int32 selected = getSelectedSegment();
    switch (keyCode.virt)
    {
        case VKEY_LEFT:
        case VKEY_UP:
            selectByUser(selected - 1);
            return 1;
        case VKEY_RIGHT:
        case VKEY_DOWN:
            selectByUser(selected + 1);
            return 1;
        default:
            return -1;
    }
}

void CSegmentButton::draw(CDrawContext* context)
{
    const int32 selected = getSelectedSegment();
    context->setDrawMode(kAntiAliasing);
    context->setFont(fittedFont(context));
    for (size_t i = 0; i < segments.size(); ++i)
    {
        const Segment& segment = segments[i];
        const bool highlighted = static_cast<int32>(i) == selected;
        // Each gradient runs from the segment's top to its bottom, and the selected segment uses
        // the highlighted gradient.
        if (CGradient* fill = highlighted ? gradientHighlighted.get() : gradient.get())
            context->fillLinearGradient(segment.rect, *fill, segment.rect.getTopLeft(),
                                        CPoint(segment.rect.left, segment.rect.bottom));
        context->setFontColor(highlighted ? textColorHighlighted : textColor);
        context->drawString(segment.name, segment.rect, textAlignment, true);
    }
    if (frameWidth > 0)
    {
        context->setFrameColor(frameColor);
        context->setLineWidth(frameWidth);
        // Draws a divider at the leading edge of every segment after the first, then the outline.
        for (size_t i = 1; i < segments.size(); ++i)
        {
            const CRect& rect = segments[i].rect;
            if (style == Style::kHorizontal)
                context->drawLine(CPoint(rect.left, rect.top), CPoint(rect.left, rect.bottom));
            else
                context->drawLine(CPoint(rect.left, rect.top), CPoint(rect.right, rect.top));
        }
        context->drawRoundRect(size, roundRadius, kDrawStroked);
    }
    setDirty(false);
}

} // namespace VSTGUI
