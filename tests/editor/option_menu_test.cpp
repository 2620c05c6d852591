/*
 * Checks COptionMenu's entries and range, and its popup. A press opens a popup view as the frame's
 * modal view; a second press, the arrow keys or Return then pick an entry, while a press outside
 * or Escape dismisses it. makeMenu builds a four-entry menu, and TestFrame records the begin,
 * value and end events of each pick.
 */
#include <gtest/gtest.h>

#include "control_test_support.h"
#include "editor/toolkit/option_menu.h"

using namespace control_test;

namespace
{
COptionMenu* makeMenu(const CRect& size = CRect(20, 20, 120, 40))
{
    auto* menu = new COptionMenu(size, nullptr, 11);
    for (const char* entry : {"Off", "Low", "Mid", "High"})
        menu->addEntry(entry);
    return menu;
}

TEST(OptionMenuTest, EntriesSetTheRange)
{
    auto menu = SharedPointer<COptionMenu>::adopt(makeMenu());
    EXPECT_EQ(menu->getNbEntries(), 4);
    // The range max is the entry count less one: 4 - 1 = 3.
    EXPECT_EQ(menu->getMax(), 3.f);
    // Inserting at 0 returns that index and shifts Off to index 1; with five entries, index 4 is
    // valid and 5 is refused, leaving the current index unchanged.
    EXPECT_EQ(menu->addEntry("First", 0), 0);
    EXPECT_EQ(menu->getEntry(1)->getString(), "Off");
    EXPECT_EQ(menu->getEntry(9), nullptr);
    EXPECT_TRUE(menu->setCurrent(4));
    EXPECT_FALSE(menu->setCurrent(5));
    EXPECT_EQ(menu->getCurrentIndex(), 4);
    menu->removeAllEntry();
    // Clearing the entries resets the value to 0.
    EXPECT_EQ(menu->getValue(), 0.f);
}

TEST(OptionMenuTest, PickFromThePopupInTheOverlay)
{
    struct Case
    {
        CCoord x, y; // the second press
        int index;
        Events expected;
    };
    // The popup opens below the menu: rows of 18 pixels from y 40.
    const Case cases[] = {
        {30, 45, 0, {"begin", "value 0", "end"}},
        {30, 80, 2, {"begin", "value 2", "end"}},
        {119, 111, 3, {"begin", "value 3", "end"}},
        {150, 150, 1, {}}, // outside: dismissed
    };
    // Rows are picked by (y - 40) / 18 rounded down: y 45 gives 0, y 80 gives 2 and y 111 gives 3,
    // with x 119 still inside the 120 right edge. A press outside closes the popup, keeps index 1
    // and sends no events.
    for (const Case& c : cases)
    {
        auto* menu = makeMenu();
        menu->setCurrent(1);
        TestFrame t(menu);
        // Opening the popup needs no move or up events, and the popup spans four 18-pixel rows.
        EXPECT_EQ(t.down(30, 30), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        ASSERT_TRUE(menu->isPopupOpen());
        EXPECT_EQ(t.frame->getModalView(), menu->getPopupView());
        EXPECT_EQ(t.frame->getModalView()->getViewSize(), CRect(20, 40, 120, 40 + 4 * 18));
        EXPECT_TRUE(t.paint());
        t.down(c.x, c.y);
        t.up(c.x, c.y);
        EXPECT_FALSE(menu->isPopupOpen());
        EXPECT_EQ(t.frame->getModalView(), nullptr);
        EXPECT_EQ(menu->getCurrentIndex(), c.index);
        EXPECT_EQ(t.listener.events, c.expected);
    }
}

TEST(OptionMenuTest, PopupWithoutRoomBelowOpensAbove)
{
    auto* menu = makeMenu(CRect(20, 170, 120, 190));
    TestFrame t(menu);
    t.down(30, 180);
    ASSERT_TRUE(menu->isPopupOpen());
    // The 72-pixel popup is placed so it ends at the menu's top: 170 - 72 = 98.
    EXPECT_EQ(menu->getPopupView()->getViewSize(), CRect(20, 170 - 72, 120, 170));
}

TEST(OptionMenuTest, KeysPickInThePopup)
{
    auto* menu = makeMenu();
    TestFrame t(menu);
    t.down(30, 30);
    // From index 0, two Downs and Return pick index 2; in the second opening, Up then Escape
    // change nothing, so only one edit is recorded.
    EXPECT_TRUE(t.key(VKEY_DOWN));
    EXPECT_TRUE(t.key(VKEY_DOWN));
    EXPECT_TRUE(t.key(VKEY_RETURN));
    EXPECT_EQ(menu->getCurrentIndex(), 2);
    t.down(30, 30);
    EXPECT_TRUE(t.key(VKEY_UP));
    EXPECT_TRUE(t.key(VKEY_ESCAPE));
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_EQ(t.listener.events, Events({"begin", "value 2", "end"}));
}

TEST(OptionMenuTest, MenuRemovedWhileOpenTakesItsPopup)
{
    auto* menu = makeMenu();
    TestFrame t(menu);
    t.down(30, 30);
    ASSERT_NE(t.frame->getModalView(), nullptr);
    // Removing the menu also drops its popup from the modal slot, so a press where the popup was
    // goes unhandled.
    t.frame->removeView(menu);
    EXPECT_EQ(t.frame->getModalView(), nullptr);
    EXPECT_EQ(t.down(30, 50), kMouseEventNotHandled);
}

TEST(OptionMenuTest, EmptyMenuOpensNothing)
{
    auto* menu = new COptionMenu(CRect(20, 20, 120, 40), nullptr, 1);
    TestFrame t(menu);
    t.down(30, 30);
    // With no entries, nothing opens.
    EXPECT_EQ(t.frame->getModalView(), nullptr);
}

} // namespace
