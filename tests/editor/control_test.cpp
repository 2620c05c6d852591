/*
 * Tests the base control's value clamping and normalising, nested edits with listener fan-out, the
 * default-value click, and dirty tracking. It also checks that a frame drops mouse capture and
 * focus when a control's edit is cancelled or the control is removed. PlainControl is the smallest
 * concrete control: a left press opens an edit and never closes it, so only the frame's cancel and
 * removal paths can end it. Events are read through RecordingListener, and TestFrame drives the
 * control through the frame's platform entry points.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "control_test_support.h"

using namespace control_test;

namespace
{
// Only left presses are handled. Every other press is left for the frame to treat as unhandled.
class PlainControl : public CControl
{
public:
    explicit PlainControl(const CRect& size = CRect(10, 10, 50, 50)) : CControl(size) {}
    CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override
    {
        if (!buttons.isLeftButton())
            return kMouseEventNotHandled;
        beginEdit();
        return kMouseEventHandled;
    }
    // The copy constructor carries over the settings, and the edit state is checked at 769.
    CView* newCopy() const override { return new PlainControl(*this); }
};

struct ClampCase
{
    float min, max, set, expected, normalized;
};

// Normalising maps value to (value - min) / (max - min). For example, min -2, max 2 and value 1
// give 3 / 4 = 0.75, and 12.5 in 10 to 20 gives 0.25. NaN falls to min, infinity clamps to max.
TEST(ControlTest, SetValueClampsAndNormalises)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ClampCase cases[] = {
        {0, 1, 0.25f, 0.25f, 0.25f},
        {0, 1, -3, 0, 0},
        {0, 1, 7, 1, 1},
        {-2, 2, 1, 1, 0.75f},
        {10, 20, 12.5f, 12.5f, 0.25f},
        {0, 1, nan, 0, 0},
        {5, 5, 9, 5, 0}, // an empty range never divides
        {0, 1, std::numeric_limits<float>::infinity(), 1, 1},
    };
    for (const ClampCase& c : cases)
    {
        PlainControl control;
        control.setMin(c.min);
        control.setMax(c.max);
        control.setValue(c.set);
        EXPECT_EQ(control.getValue(), c.expected) << c.set;
        EXPECT_FLOAT_EQ(control.getValueNormalized(), c.normalized) << c.set;
        EXPECT_TRUE(std::isfinite(control.getValueNormalized()));
    }
}

// The value is min plus the clamped fraction times the range. For example, 0.1 gives 10 + 0.1 × 10
// = 11, and -1 clamps to 0, giving 10.
TEST(ControlTest, SetValueNormalizedClampsToTheUnitRange)
{
    const float cases[][2] = {{0.5f, 15}, {-1, 10}, {2, 20}, {0.1f, 11}};
    for (const auto& c : cases)
    {
        PlainControl control;
        control.setMin(10);
        control.setMax(20);
        control.setValueNormalized(c[0]);
        EXPECT_FLOAT_EQ(control.getValue(), c[1]) << c[0];
    }
}

// Edits nest. Only the outer begin and the matching outer end are reported, and the inner end
// leaves the control still editing. A sub-listener registered twice still hears each event once.
TEST(ControlTest, NestedEditsReachListenerAndSubListenersOnce)
{
    PlainControl control;
    RecordingListener listener;
    RecordingListener sub;
    control.setListener(&listener);
    control.registerControlListener(&sub);
    control.registerControlListener(&sub); // registered once only
    control.beginEdit();
    control.beginEdit();
    control.setValue(0.75f);
    control.valueChanged();
    control.endEdit();
    EXPECT_TRUE(control.isEditing());
    control.endEdit();
    control.endEdit(); // an unmatched end is ignored
    EXPECT_FALSE(control.isEditing());
    const Events expected = {"begin", "value 0.75", "end"};
    EXPECT_EQ(listener.events, expected);
    EXPECT_EQ(sub.events, expected);
    control.unregisterControlListener(&sub);
    // After unregistering, only the main listener gets this fourth event.
    control.valueChanged();
    EXPECT_EQ(sub.events.size(), 3u);
    EXPECT_EQ(listener.events.size(), 4u);
}

// The reset needs the left button and the control modifier with nothing else added, though a
// double-click flag is allowed. A reset is sent as one begin, value and end.
TEST(ControlTest, DefaultValueClickNeedsLeftAloneAndExactlyTheModifier)
{
    struct Case
    {
        uint32 buttons;
        bool reset;
    };
    const Case cases[] = {
        {kLButton | kControl, true},
        {kLButton | kControl | kDoubleClick, true}, // a double click is no button
        {kLButton, false},
        {kLButton | kControl | kShift, false},
        {kLButton | kAlt, false},
        {kRButton | kControl, false},
        {kLButton | kRButton | kControl, false},
        {kLButton | kButton4 | kControl, false},
    };
    for (const Case& c : cases)
    {
        PlainControl control;
        RecordingListener listener;
        control.setListener(&listener);
        control.setDefaultValue(0.3f);
        control.setValue(0.9f);
        EXPECT_EQ(control.checkDefaultValue(CButtonState(c.buttons)), c.reset) << c.buttons;
        EXPECT_EQ(listener.events, c.reset ? Events({"begin", "value 0.3", "end"}) : Events())
            << c.buttons;
    }
}

// A click on a control already at its default still counts as handled, but nothing is sent.
TEST(ControlTest, DefaultValueClickOnTheDefaultSendsNothing)
{
    PlainControl control;
    RecordingListener listener;
    control.setListener(&listener);
    control.setValue(control.getDefaultValue());
    EXPECT_TRUE(control.checkDefaultValue(CButtonState(kLButton | kControl)));
    EXPECT_TRUE(listener.events.empty());
}

TEST(ControlTest, DirtyUntilCleanedAtTheNewValue)
{
    PlainControl control;
    // Setting a new value marks the control dirty while the old value stays at 0. Cleaning the
    // control is what moves the old value up to 0.4.
    control.setDirty(false);
    EXPECT_FALSE(control.isDirty());
    control.setValue(0.4f);
    EXPECT_TRUE(control.isDirty());
    EXPECT_EQ(control.getOldValue(), 0.f);
    control.setDirty(false);
    EXPECT_FALSE(control.isDirty());
    EXPECT_EQ(control.getOldValue(), 0.4f);
}

// The cancel closes the open edit with an end and drops the mouse capture.
TEST(ControlTest, CancelClosesTheDragEdit)
{
    TestFrame t(new PlainControl);
    EXPECT_EQ(t.down(20, 20), kMouseEventHandled);
    t.frame->onMouseCancel();
    EXPECT_EQ(t.listener.events, Events({"begin", "end"}));
    EXPECT_EQ(t.up(20, 20), kMouseEventNotHandled); // the capture is gone
}

// After removal the frame must hold no pointer to the destroyed control. The move, up and key
// events that follow are each answered as unhandled.
TEST(ControlTest, RemovedWhileHoldingMouseAndFocusLeavesNothingBehind)
{
    auto* control = new PlainControl;
    TestFrame t(control);
    control->setWantsFocus(true);
    ASSERT_TRUE(t.frame->setFocusView(control));
    ASSERT_EQ(t.down(20, 20), kMouseEventHandled);
    t.frame->removeView(control); // destroys it
    EXPECT_EQ(t.frame->getFocusView(), nullptr);
    EXPECT_EQ(t.frame->getMouseDownView(), nullptr);
    EXPECT_EQ(t.move(30, 30), kMouseEventNotHandled);
    EXPECT_EQ(t.up(30, 30), kMouseEventNotHandled);
    EXPECT_FALSE(t.key(VKEY_UP));
}

// This is the same check with the control one container deeper, where the whole page is removed.
// The frame is built by hand here, so it is closed by hand at the end.
TEST(ControlTest, DestroyedInsideANestedContainerWhileHoldingTheMouse)
{
    auto* page = new CViewContainer(CRect(0, 0, 100, 100));
    auto* control = new PlainControl;
    page->addView(control);
    CFrame* frame = new CFrame(CRect(0, 0, 200, 200), nullptr);
    frame->addView(page);
    frame->open(nullptr);
    CPoint where(20, 20);
    ASSERT_EQ(frame->platformOnMouseDown(where, CButtonState(kLButton)), kMouseEventHandled);
    ASSERT_TRUE(frame->setFocusView(control));
    frame->removeView(page);
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_EQ(frame->platformOnMouseUp(where, CButtonState(kLButton)), kMouseEventNotHandled);
    frame->close();
}

// A control that was never added to the frame is refused focus.
TEST(ControlTest, FocusGoesOnlyToAViewOfTheOpenTree)
{
    TestFrame t(new PlainControl);
    auto loose = makeOwned<PlainControl>();
    EXPECT_FALSE(t.frame->setFocusView(loose));
    EXPECT_EQ(t.frame->getFocusView(), nullptr);
}

// The copy is taken while the original is still editing. endEdit at the end closes that edit on
// the original.
TEST(ControlTest, CopyKeepsSettingsButNotTheEdit)
{
    PlainControl control;
    control.setMin(-1);
    control.setMax(3);
    control.setValue(2);
    control.setDefaultValue(1);
    control.setTag(42);
    control.setWheelInc(0.25f);
    control.beginEdit();
    auto copy = SharedPointer<CView>::adopt(control.newCopy());
    auto* c = dynamic_cast<CControl*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getValue(), 2);
    EXPECT_EQ(c->getMin(), -1);
    EXPECT_EQ(c->getMax(), 3);
    EXPECT_EQ(c->getDefaultValue(), 1);
    EXPECT_EQ(c->getTag(), 42);
    EXPECT_EQ(c->getWheelInc(), 0.25f);
    EXPECT_FALSE(c->isEditing());
    control.endEdit();
}

} // namespace
