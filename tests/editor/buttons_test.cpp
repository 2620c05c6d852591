/*
 * Tests the toggle, kick and horizontal switch controls inside a TestFrame. It sends pointer, key
 * and wheel events and compares the begin/value/end events that the recording listener receives.
 * Which image a control shows is read from the source offset of the last bitmap draw.
 */
#include <gtest/gtest.h>

#include "control_test_support.h"
#include "editor/toolkit/buttons.h"
#include "editor/toolkit/horizontal_switch.h"
#include "recording_draw_context.h"

using namespace control_test;

namespace
{
// The shared pointer owns the new bitmap from the start.
SharedPointer<CBitmap> bitmap(const char* name)
{
    return makeOwned<CBitmap>(CResourceDescription(name));
}

// Draws the control into a recording context and returns where in its bitmap the last draw read
// from; (-1, -1) means nothing was drawn, as with no bitmap.
CPoint drawnOffset(CControl& control)
{
    auto context = RecordingDrawContext::create(200, 200);
    control.draw(context);
    return context->draws.empty() ? CPoint(-1, -1) : context->draws.back().sourceOffset;
}

// medtoggleswitch.png is 42x84 with two images, so the ON value draws from y 42. Each left press
// sends its own begin/value/end, while a right press is not handled.
TEST(OnOffButtonTest, EachLeftPressTogglesInAnEditOfItsOwn)
{
    auto* button =
        new COnOffButton(CRect(10, 10, 52, 52), nullptr, 3, bitmap("medtoggleswitch.png"));
    TestFrame t(button);
    EXPECT_EQ(drawnOffset(*button), CPoint(0, 0));
    EXPECT_EQ(t.down(20, 20), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(button->getValue(), 1.f);
    EXPECT_TRUE(t.paint());
    EXPECT_EQ(drawnOffset(*button), CPoint(0, 42)); // the lower image
    EXPECT_EQ(t.down(20, 20), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(t.down(20, 20, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(t.listener.events, Events({"begin", "value 1", "end", "begin", "value 0", "end"}));
}

TEST(OnOffButtonTest, SpaceTogglesWithTheFocus)
{
    auto* button = new COnOffButton(CRect(10, 10, 52, 52), nullptr, 3, nullptr);
    button->setWantsFocus(true);
    TestFrame t(button);
    ASSERT_TRUE(t.frame->setFocusView(button));
    // With the focus, space toggles, but return is not taken.
    EXPECT_TRUE(t.key(VKEY_SPACE));
    EXPECT_FALSE(t.key(VKEY_RETURN));
    EXPECT_EQ(t.listener.events, Events({"begin", "value 1", "end"}));
}

// Pointer moves made while pressed, whether the press is cancelled instead of released, the
// expected events, and the final image offset.
struct KickCase
{
    std::vector<std::pair<CCoord, CCoord>> moves;
    bool cancel;
    Events expected;
    CPoint lastDrawnOffset;
};

TEST(KickButtonTest, PressSendsMaximumReleaseSendsMinimum)
{
    // A move out to (100, 100) shows the released look without sending anything, so a cancel
    // afterwards sends only end. A plain cancel sends value 0 before end.
    const KickCase cases[] = {
        {{}, false, {"begin", "value 1", "value 0", "end"}, CPoint(0, 0)},
        {{{100, 100}, {30, 30}}, false, {"begin", "value 1", "value 0", "end"}, CPoint(0, 0)},
        {{{100, 100}}, true, {"begin", "value 1", "end"}, CPoint(0, 0)}, // already released look
        {{}, true, {"begin", "value 1", "value 0", "end"}, CPoint(0, 0)},
    };
    for (const KickCase& c : cases)
    {
        auto* button = new CKickButton(CRect(10, 10, 74, 74), nullptr, 9, bitmap("pushbutton.png"));
        TestFrame t(button);
        EXPECT_EQ(t.down(20, 20), kMouseEventHandled);
        EXPECT_EQ(button->getValue(), 1.f);
        EXPECT_TRUE(t.paint());
        // pushbutton.png has two 64-row images, so the pressed look draws from y 64.
        EXPECT_EQ(drawnOffset(*button), CPoint(0, 64)); // pressed look
        for (auto [x, y] : c.moves)
            EXPECT_EQ(t.move(x, y), kMouseEventHandled);
        if (c.cancel)
            t.frame->onMouseCancel();
        else
            EXPECT_EQ(t.up(20, 20), kMouseEventHandled);
        EXPECT_EQ(t.listener.events, c.expected);
        EXPECT_EQ(drawnOffset(*button), c.lastDrawnOffset);
        // Every case must leave the button out of its edit.
        EXPECT_FALSE(button->isEditing());
    }
}

TEST(KickButtonTest, LookFollowsThePointerEdgesIncluded)
{
    auto* button = new CKickButton(CRect(10, 10, 74, 74), nullptr, 9, bitmap("pushbutton.png"));
    TestFrame t(button);
    t.down(20, 20);
    const std::pair<CPoint, float> moves[] = {
        {CPoint(74, 74), 1.f}, {CPoint(75, 74), 0.f}, {CPoint(10, 10), 1.f}, {CPoint(9, 40), 0.f}};
    for (const auto& [where, expected] : moves)
    {
        t.move(where.x, where.y);
        EXPECT_EQ(button->getValue(), expected) << where.x << "," << where.y;
    }
    EXPECT_EQ(t.listener.events, Events({"begin", "value 1"})); // moves send nothing
}

// Without a bitmap, a right press is not handled, needs no repaint and sends no events.
TEST(KickButtonTest, RightButtonIsNotAPress)
{
    TestFrame t(new CKickButton(CRect(10, 10, 74, 74), nullptr, 9, nullptr));
    EXPECT_EQ(t.down(20, 20, kRButton), kMouseEventNotHandled);
    EXPECT_FALSE(t.paint());
    EXPECT_TRUE(t.listener.events.empty());
}

TEST(HorizontalSwitchTest, PointerPicksThePositionAndItsImage)
{
    struct Case
    {
        CCoord x;
        float value;
        CCoord imageOffset;
    };
    // 92 pixels, four positions of 23 pixels, range 0..3.
    const Case cases[] = {{0, 0, 0},    {22.9, 0, 0},  {23, 1, 64}, {50, 2, 128},
                          {91, 3, 192}, {150, 3, 192}, {-20, 0, 0}};
    for (const Case& c : cases)
    {
        auto* control =
            new CHorizontalSwitch(CRect(0, 0, 92, 64), nullptr, 1, 4, 64, 4, bitmap("channel.png"));
        // The maximum is raised before the value is set so that value 1 is in range.
        control->setMax(3);
        control->setValue(1);
        TestFrame t(control);
        // 40 / 23 falls in position 1, the current value, so the press alone changes nothing.
        t.down(40, 10); // position 1: no change
        t.move(c.x, 10);
        t.up(c.x, 10);
        EXPECT_EQ(control->getValue(), c.value) << c.x;
        EXPECT_EQ(drawnOffset(*control).y, c.imageOffset) << c.x;
        Events expected = {"begin"};
        // A value event appears only when the final position differs from the starting 1.
        if (c.value != 1)
            expected.push_back("value " + RecordingListener::text(control));
        expected.push_back("end");
        EXPECT_EQ(t.listener.events, expected) << c.x;
    }
}

TEST(HorizontalSwitchTest, CancelRestoresAndWheelSteps)
{
    auto* control = new CHorizontalSwitch(CRect(0, 0, 92, 64), nullptr, 1, 4, 64, 4, nullptr);
    control->setMax(3);
    TestFrame t(control);
    // The press at 80 selects 3; the cancel restores 0 and sends that as its own value before end.
    t.down(80, 10);
    t.frame->onMouseCancel();
    EXPECT_EQ(control->getValue(), 0.f);
    // Each wheel step raises the value by one in a separate begin/value/end edit.
    EXPECT_TRUE(t.wheel(10, 10, 1));
    EXPECT_TRUE(t.wheel(10, 10, 1));
    EXPECT_EQ(control->getValue(), 2.f);
    EXPECT_EQ(t.listener.events, Events({"begin", "value 3", "value 0", "end", "begin", "value 1",
                                         "end", "begin", "value 2", "end"}));
}

} // namespace
