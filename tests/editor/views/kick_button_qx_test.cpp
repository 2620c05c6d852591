/*
 * Drives a kick button through left-button presses, drags, releases and cancels, and checks three
 * things: the values its listener receives, the value it holds for drawing, and which of its two
 * images it draws. Each case builds a Button fixture, which wires a RecordingListener to a fresh
 * button of a given kick mode and forwards pointer events with chosen button states. The recorded
 * begin, value and end entries show that each accepted press opens one edit and each release or
 * cancel closes it.
 */
#include <gtest/gtest.h>

#include "editor/control_test_support.h"
#include "editor/recording_draw_context.h"
#include "editor/views/kick_button_qx.h"

using namespace control_test;

namespace
{
// The rect is 64 pixels square, one image of the bitmap, with its right and bottom edges at 74.
const CRect kRect(10, 10, 74, 74); // "pushbutton": 64 x 128, two images

struct Button
{
    explicit Button(int32 mode)
        : button(makeOwned<CKickButtonQX>(
              kRect, &listener, 5, makeOwned<CBitmap>(CResourceDescription("pushbutton.png")),
              CPoint()))
    {
        button->kickMode = mode;
        button->setDirty(false); // as after its first draw
    }
    CMouseEventResult down(CPoint p, uint32 buttons = kLButton)
    {
        return button->onMouseDown(p, CButtonState(buttons));
    }
    CMouseEventResult move(CPoint p) { return button->onMouseMoved(p, CButtonState(kLButton)); }
    CMouseEventResult up(CPoint p) { return button->onMouseUp(p, CButtonState(kLButton)); }

    // Declared before button so it is constructed first, since the button's initializer takes its
    // address.
    RecordingListener listener;
    SharedPointer<CKickButtonQX> button;
};

const CPoint kInside(40, 40);
const CPoint kOutside(200, 200);
} // namespace

// The plain button has no listener or bitmap, yet its one-image height matches the 64-pixel rect;
// it starts in down-up mode at value 0.
TEST(KickButtonQXTest, ConstructionIsPressAndReleaseAtTheMinimum)
{
    Button b(0);
    CKickButtonQX plain(kRect, nullptr, 1, nullptr, CPoint(0, 64));
    EXPECT_EQ(plain.kickMode, CKickButtonQX::kKickModeDownUp);
    EXPECT_EQ(plain.getValue(), 0.f);
    EXPECT_EQ(plain.getHeightOfOneImage(), 64);
    EXPECT_EQ(plain.getBackOffset(), CPoint(0, 64));
    EXPECT_EQ(CKickButtonQX::kKickModeUp, 1);
    EXPECT_EQ(CKickButtonQX::kKickModeDown, 2);
}

// Mode 0 sends press and release, mode 1 only the release, mode 2 only the press, and 3 or -1
// nothing but the edit bounds. Dragging off before the release does not suppress the release
// value, and every case ends at 0 with the edit closed.
TEST(KickButtonQXTest, EachModeSendsItsEdgesInsideOneEdit)
{
    const struct
    {
        int32 mode;
        bool dragOff;
        Events expected;
    } cases[] = {
        {0, false, {"begin", "value 1", "value 0", "end"}},
        {0, true, {"begin", "value 1", "value 0", "end"}},
        {1, false, {"begin", "value 0", "end"}},
        {1, true, {"begin", "value 0", "end"}},
        {2, false, {"begin", "value 1", "end"}},
        {2, true, {"begin", "value 1", "end"}},
        {3, false, {"begin", "end"}},
        {-1, false, {"begin", "end"}},
    };
    for (const auto& c : cases)
    {
        Button b(c.mode);
        EXPECT_EQ(b.down(kInside), kMouseEventHandled);
        if (c.dragOff)
            b.move(kOutside);
        EXPECT_EQ(b.up(c.dragOff ? kOutside : kInside), kMouseEventHandled);
        EXPECT_EQ(b.listener.events, c.expected) << c.mode << " " << c.dragOff;
        EXPECT_EQ(b.button->getValue(), 0.f);
        EXPECT_FALSE(b.button->isEditing());
    }
}

// Moving off and back on swaps the held value between 1 and 0 so the drawn image follows the
// pointer, while the listener hears only the opening begin.
TEST(KickButtonQXTest, LookFollowsThePointerWithoutSending)
{
    Button b(1);
    b.down(kInside);
    EXPECT_EQ(b.button->getValue(), 1.f);
    b.move(kOutside);
    EXPECT_EQ(b.button->getValue(), 0.f);
    b.move(CPoint(74, 74)); // the edges count as inside
    EXPECT_EQ(b.button->getValue(), 1.f);
    EXPECT_EQ(b.listener.events, Events({"begin"}));
}

// With a maximum of 4 the listener still gets 1, while the held value becomes the maximum and
// selects the second image, 64 pixels down.
TEST(KickButtonQXTest, PressSendsOneEvenWithAnotherMaximum)
{
    Button b(0);
    b.button->setMax(4.f);
    b.down(kInside);
    EXPECT_EQ(b.listener.events, Events({"begin", "value 1"}));
    EXPECT_EQ(b.button->getValue(), 4.f); // the pressed image, not sent
    auto context = RecordingDrawContext::create(100, 100);
    b.button->draw(context);
    ASSERT_EQ(context->draws.size(), 1u);
    EXPECT_EQ(context->draws[0].sourceOffset, CPoint(0, 64));
}

// Right, middle and fourth buttons alone are refused with no edit opened, but a left press
// combined with the right button still counts.
TEST(KickButtonQXTest, OnlyALeftPressCounts)
{
    for (uint32 buttons : {uint32(kRButton), uint32(kMButton), uint32(kButton4)})
    {
        Button b(0);
        EXPECT_EQ(b.down(kInside, buttons), kMouseEventNotHandled);
        EXPECT_TRUE(b.listener.events.empty());
        EXPECT_FALSE(b.button->isEditing());
        EXPECT_EQ(b.button->getValue(), 0.f);
    }
    Button b(0);
    EXPECT_EQ(b.down(kInside, kLButton | kRButton), kMouseEventHandled);
    EXPECT_EQ(b.listener.events, Events({"begin", "value 1"}));
}

// Even in mode 2, which sends only the press, a cancel sends the return to 0 before closing the
// edit.
TEST(KickButtonQXTest, CancelReturnsToTheMinimumAndClosesTheEdit)
{
    Button b(2);
    b.down(kInside);
    b.button->onMouseCancel();
    EXPECT_EQ(b.listener.events, Events({"begin", "value 1", "value 0", "end"}));
    EXPECT_FALSE(b.button->isEditing());
}

// After a mode 2 click the value is back at 0, so drawing takes the first image at offset 0.
TEST(KickButtonQXTest, DrawsReleasedAfterAPressOnlyClick)
{
    Button b(2);
    b.down(kInside);
    b.up(kInside);
    auto context = RecordingDrawContext::create(100, 100);
    b.button->draw(context);
    ASSERT_EQ(context->draws.size(), 1u);
    EXPECT_EQ(context->draws[0].sourceOffset, CPoint(0, 0));
}
