/*
 * Implements a control that picks from a list, and the popup that shows the list. COptionMenu
 * stores the titles and uses its control value as the current index, with the range kept at
 * 0..count-1. popup() places an OptionMenuPopup in frame coordinates and makes it the frame's
 * modal view. The popup holds a shared reference to the menu, while the menu holds only a raw
 * pointer to the popup, which popupClosed clears. A pick goes back through pickEntry.
 */
#include "editor/toolkit/option_menu.h"

#include <algorithm>
#include <cmath>

#include "editor/toolkit/draw_context.h"
#include "editor/toolkit/frame.h"

namespace VSTGUI
{

namespace
{
constexpr CCoord kTextInset = 4;
constexpr CCoord kCheckSize = 6;

// The popup list: lives in the frame's overlay, in frame coordinates, until an entry is picked
// or a press lands outside it.
class OptionMenuPopup : public CView
{
public:
    OptionMenuPopup(const CRect& size, COptionMenu* menu) : CView(size), menu(menu)
    {
        // Keyboard navigation starts on the current entry.
        hovered = menu->getCurrentIndex();
    }
    ~OptionMenuPopup() override
    {
        // Reports the close only if removed() has not already done so and cleared menu.
        if (menu)
            menu->popupClosed();
    }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    int32 onKeyDown(VstKeyCode& keyCode) override;
    bool removed(CView* parent) override;
    CView* newCopy() const override { return nullptr; }

private:
    int32 rowAt(const CPoint& where) const;
    void pick(int32 index);
    void close();

    SharedPointer<COptionMenu> menu;
    int32 hovered;
};

int32 OptionMenuPopup::rowAt(const CPoint& where) const
{
    // Finds the row under a point, or -1 outside the popup: with top 100 and y 140, floor(40/18)
    // gives row 2.
    if (!size.pointInside(where))
        return -1;
    return static_cast<int32>(std::floor((where.y - size.top) / COptionMenu::kRowHeight));
}

void OptionMenuPopup::pick(int32 index)
{
    // Closing takes the popup out of the frame, and removed() then drops its menu reference. The
    // menu is copied first so it is still reachable for the pick.
    SharedPointer<COptionMenu> owner = menu;
    close();
    if (owner && index >= 0 && index < owner->getNbEntries())
        owner->pickEntry(index);
}

void OptionMenuPopup::close()
{
    // Does nothing unless this popup is still the modal view, so a second close is harmless.
    if (CFrame* frame = getFrame(); frame && frame->getModalView() == this)
        frame->setModalView(nullptr);
}

bool OptionMenuPopup::removed(CView* parent)
{
    if (menu)
        menu->popupClosed();
    // Cleared so the destructor does not report the close a second time.
    menu = nullptr;
    return CView::removed(parent);
}

CMouseEventResult OptionMenuPopup::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const int32 row = rowAt(where);
    // A press outside the list, or with another button, dismisses it without picking.
    if (row < 0 || !buttons.isLeftButton())
    {
        close();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    pick(row);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult OptionMenuPopup::onMouseMoved(CPoint& where, const CButtonState&)
{
    const int32 row = rowAt(where);
    // Leaving the list keeps the last hovered row, and a redraw is requested only when the row
    // changes.
    if (row >= 0 && row != hovered)
    {
        hovered = row;
        invalid();
    }
    return kMouseEventHandled;
}

int32 OptionMenuPopup::onKeyDown(VstKeyCode& keyCode)
{
    if (!menu)
        return -1;
    const int32 count = menu->getNbEntries();
    switch (keyCode.virt)
    {
        case VKEY_UP:
            // The arrow keys clamp at the first and last entry instead of wrapping.
            hovered = std::max(0, hovered - 1);
            break;
        case VKEY_DOWN:
            hovered = std::min(count - 1, hovered + 1);
            break;
        case VKEY_RETURN:
        case VKEY_ENTER:
            pick(hovered);
            return 1;
        case VKEY_ESCAPE:
            close();
            return 1;
        default:
            return -1;
    }
    invalid();
    return 1;
}

void OptionMenuPopup::draw(CDrawContext* context)
{
    if (!menu)
        return;
    context->setFillColor(menu->getBackColor());
    context->drawRect(size, kDrawFilled);
    context->setFont(menu->getFont());
    const int32 current = menu->getCurrentIndex();
    const bool checks = (menu->getStyle() & kCheckStyle) != 0;
    for (int32 i = 0; i < menu->getNbEntries(); ++i)
    {
        CRect row(size.left, size.top + i * COptionMenu::kRowHeight, size.right,
                  size.top + (i + 1) * COptionMenu::kRowHeight);
        // The hovered row is drawn inverted: filled with the font colour, with its text in the
        // background colour.
        if (i == hovered)
        {
            context->setFillColor(menu->getFontColor());
            context->drawRect(row, kDrawFilled);
        }
        context->setFontColor(i == hovered ? menu->getBackColor() : menu->getFontColor());
        CRect textRect = row;
        // With the check style, text starts 4 + 6 + 4 = 14 units from the row's left edge instead
        // of 4.
        textRect.left += kTextInset + (checks ? kCheckSize + kTextInset : 0);
        context->drawString(*menu->getEntry(i), textRect, kLeftText, true);
        if (checks && i == current)
        {
            context->setFillColor(i == hovered ? menu->getBackColor() : menu->getFontColor());
            // The dot spans 4 to 10 units in, centred at 7, which leaves a gap before the text.
            const CPoint c(row.left + kTextInset + kCheckSize / 2, row.getCenter().y);
            context->drawEllipse(CRect(c.x - kCheckSize / 2, c.y - kCheckSize / 2,
                                       c.x + kCheckSize / 2, c.y + kCheckSize / 2),
                                 kDrawFilled);
        }
    }
    // The outline is stroked last so that the hovered row's fill cannot cover it.
    context->setFrameColor(menu->getFrameColor());
    context->setLineWidth(1);
    context->drawRect(size, kDrawStroked);
    setDirty(false);
}
} // namespace

COptionMenu::COptionMenu(const CRect& size, IControlListener* listener, int32 tag,
                         CBitmap* background, CBitmap* bgWhenClick, int32 style)
    : CParamDisplay(size, background, style)
    , bgWhenClick(bgWhenClick)
{
    setListener(listener);
    setTag(tag);
    updateRange();
}

// The copy gets the entries and the pressed bitmap but no popup, since popupView starts null.
COptionMenu::COptionMenu(const COptionMenu& other)
    : CParamDisplay(other)
    , entries(other.entries)
    , bgWhenClick(other.bgWhenClick)
{
}

void COptionMenu::updateRange()
{
    setMin(0.f);
    // Three entries give the range 0..2, and an empty list gives 0..0.
    setMax(entries.empty() ? 0.f : static_cast<float>(entries.size() - 1));
    // Removing entries can leave the value above the new maximum, which is why bounceValue runs
    // after the range changes.
    bounceValue();
}

int32 COptionMenu::addEntry(const UTF8String& title, int32 index)
{
    // Any index outside the list, -1 included, appends: with 3 entries, index 5 returns 3. An
    // insert leaves the value unchanged, so the current index may then name a different title.
    if (index < 0 || index >= getNbEntries())
    {
        entries.push_back(title);
        index = getNbEntries() - 1;
    }
    else
    {
        entries.insert(entries.begin() + index, title);
    }
    updateRange();
    return index;
}

bool COptionMenu::removeEntry(int32 index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    entries.erase(entries.begin() + index);
    updateRange();
    return true;
}

void COptionMenu::removeAllEntry()
{
    entries.clear();
    updateRange();
}

const UTF8String* COptionMenu::getEntry(int32 index) const
{
    if (index < 0 || index >= getNbEntries())
        return nullptr;
    return &entries[static_cast<size_t>(index)];
}

int32 COptionMenu::getCurrentIndex() const
{
    // Rounds the float value to the nearest index, so 1.6 reads as 2.
    return static_cast<int32>(std::lround(getValue()));
}

bool COptionMenu::setCurrent(int32 index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    // Unlike pickEntry, this begins no edit and does not notify the listener.
    setValue(static_cast<float>(index));
    invalid();
    return true;
}

void COptionMenu::pickEntry(int32 index)
{
    if (index < 0 || index >= getNbEntries())
        return;
    remember(); // a listener may remove the menu
    beginEdit();
    setValue(static_cast<float>(index));
    valueChanged();
    invalid();
    endEdit();
    forget();
}

CRect COptionMenu::popupRect() const
{
    CPoint origin(size.left, size.bottom);
    localToFrame(origin);
    // For example, a 20-high menu at frame y 380..400 with 5 entries wants 400..490. In a 450-high
    // frame it moves up by 110 to 290..380. getFrame() must not be null here; popup() checks that.
    const CCoord height = getNbEntries() * kRowHeight;
    CRect rect(origin.x, origin.y, origin.x + size.getWidth(), origin.y + height);
    const CRect frameSize = getFrame()->getViewSize();
    if (rect.bottom > frameSize.getHeight()) // no room below: open above the menu
        rect.offset(0, -(height + size.getHeight()));
    if (rect.top < 0)
        rect.offset(0, -rect.top);
    // Overflow on the right shifts the popup left, but never past x 0: left 350 and right 450 in a
    // 400-wide frame shift by max(-350, -50) = -50.
    if (rect.right > frameSize.getWidth())
        rect.offset(std::max(-rect.left, frameSize.getWidth() - rect.right), 0);
    return rect;
}

bool COptionMenu::popup()
{
    CFrame* frame = getFrame();
    // Refuses while a popup is open, so each menu has at most one.
    if (!frame || entries.empty() || popupView)
        return false;
    auto* view = new OptionMenuPopup(popupRect(), this);
    popupView = view;
    const bool shown = frame->setModalView(view);
    view->forget(); // the frame holds the popup
    return shown;
}

void COptionMenu::draw(CDrawContext* context)
{
    if (!(style & kNoDrawStyle))
    {
        drawBack(context);
        // While the popup is open, the pressed bitmap is drawn over the background.
        if (popupView && bgWhenClick)
            bgWhenClick->draw(context, size, CPoint(), getAlphaValue());
        // An empty list has no current entry, so no title is drawn.
        if (const UTF8String* title = getEntry(getCurrentIndex()))
            drawPlatformText(context, *title);
    }
    setDirty(false);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // The press is claimed even when popup() refuses to open.
    popup();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COptionMenu::removed(CView* parent)
{
    // A menu that leaves the tree takes its popup with it.
    if (CFrame* frame = getFrame(); frame && popupView && frame->getModalView() == popupView)
        frame->setModalView(nullptr);
    // Cleared in every case, so a popup that is no longer modal stops being referenced too.
    popupView = nullptr;
    return CParamDisplay::removed(parent);
}

} // namespace VSTGUI
