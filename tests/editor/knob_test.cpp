/*
 * Drives CAnimKnob through a recording draw context and a TestFrame: which film-strip image a
 * value draws, how linear and circular drags turn pointer motion into values, and how modifiers,
 * wheel, arrow keys, focus and cancel behave. Interactive tests put a fresh knob in a TestFrame,
 * with a KnobModeEditor choosing linear or circular mode where needed. They then read back the
 * value and the begin, value and end events its listener recorded.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "control_test_support.h"
#include "editor/toolkit/knob.h"
#include "recording_draw_context.h"

using namespace control_test;

namespace
{
// 63 images of 64 pixels each, so image n starts at source y n * 64.
constexpr int kFrames = 63;
constexpr CCoord kImageHeight = 64;

CAnimKnob* makeKnob(const CRect& size = CRect(0, 0, 100, 100))
{
    auto bitmap = makeOwned<CBitmap>(CResourceDescription("knobs.png"));
    return new CAnimKnob(size, nullptr, 7, kFrames, kImageHeight, bitmap);
}

TEST(KnobTest, DrawsTheFilmStripImageOfTheValue)
{
    struct Case
    {
        float min, max, value;
        bool inverse;
        int frame; // round(normalised * 62), mirrored when inverse
    };
    // Worked frames: 0.504 * 62 = 31.248 rounds to 31 and 0.51 * 62 = 31.62 rounds to 32; -1..1 at
    // 0 is normalised 0.5, giving 31; inverse 0.2 gives 62 - round(12.4) = 50.
    const Case cases[] = {
        {0, 1, 0, false, 0},       {0, 1, 1, false, 62},     {0, 1, 0.5f, false, 31},
        {0, 1, 0.504f, false, 31}, {0, 1, 0.51f, false, 32}, {-1, 1, 0, false, 31},
        {0, 1, 0.2f, true, 50},    {0, 10, 10, true, 0},
    };
    for (const Case& c : cases)
    {
        auto knob = SharedPointer<CAnimKnob>::adopt(makeKnob(CRect(10, 20, 74, 84)));
        knob->setMin(c.min);
        knob->setMax(c.max);
        knob->setValue(c.value);
        knob->setInverseBitmap(c.inverse);
        auto context = RecordingDrawContext::create(100, 100);
        knob->draw(context);
        // Exactly one bitmap draw, whose destination is the knob's own rectangle, and drawing
        // clears the dirty flag.
        ASSERT_EQ(context->draws.size(), 1u);
        EXPECT_EQ(context->draws[0].resource, "knobs.png");
        EXPECT_EQ(context->draws[0].sourceOffset.y, c.frame * kImageHeight) << c.value;
        EXPECT_EQ(context->draws[0].surfaceRect, CRect(10, 20, 74, 84));
        EXPECT_FALSE(knob->isDirty());
    }
}

TEST(KnobTest, ImageHeightOfZeroShowsTheFirstImage)
{
    auto bitmap = makeOwned<CBitmap>(CResourceDescription("knobs.png"));
    // An image height of 0 makes every value use the first image: value 1, which would otherwise
    // be image 62, still draws from offset (0, 0).
    auto knob = makeOwned<CAnimKnob>(CRect(0, 0, 64, 64), nullptr, 0, kFrames, 0.0, bitmap);
    knob->setValue(1);
    auto context = RecordingDrawContext::create(64, 64);
    knob->draw(context);
    ASSERT_EQ(context->draws.size(), 1u);
    EXPECT_EQ(context->draws[0].sourceOffset, CPoint());
}

struct LinearCase
{
    CCoord dx, dy; // right and up
    uint32 modifiers;
    float expected;
};

TEST(KnobTest, LinearDragCoversTheRangeIn200PixelsOr300WithTheFineKey)
{
    // 200 pixels span the range, so 20 right or 20 up adds 0.1, and right and up add together, so
    // 10 + 10 also gives 0.6. With Shift, 300 pixels span it, so 30 adds 0.1, and 500 pixels clamp
    // at 1 or 0.
    const LinearCase cases[] = {
        {20, 0, 0, 0.6f}, {0, 20, 0, 0.6f},  {-40, 0, 0, 0.3f}, {30, 0, kShift, 0.6f},
        {500, 0, 0, 1.f}, {0, -500, 0, 0.f}, {10, 10, 0, 0.6f}, {-30, 0, kShift, 0.4f},
    };
    for (const LinearCase& c : cases)
    {
        KnobModeEditor editor(kLinearMode);
        CAnimKnob* knob = makeKnob();
        knob->setValue(0.5f);
        TestFrame t(knob, CRect(0, 0, 200, 200), &editor);
        ASSERT_EQ(t.down(50, 50, kLButton | c.modifiers), kMouseEventHandled);
        EXPECT_EQ(t.move(50 + c.dx, 50 - c.dy, kLButton | c.modifiers), kMouseEventHandled);
        EXPECT_NEAR(knob->getValue(), c.expected, 1e-6) << c.dx << "," << c.dy;
        t.up(50 + c.dx, 50 - c.dy, kLButton | c.modifiers);
        // A single move makes a single value event between begin and end.
        ASSERT_EQ(t.listener.events.size(), 3u);
        EXPECT_EQ(t.listener.events.front(), "begin");
        EXPECT_EQ(t.listener.events.back(), "end");
        EXPECT_TRUE(t.paint()); // the new value was drawn
    }
}

TEST(KnobTest, FineKeyPressedMidDragDoesNotJump)
{
    KnobModeEditor editor(kLinearMode);
    CAnimKnob* knob = makeKnob();
    knob->setValue(0.5f);
    TestFrame t(knob, CRect(0, 0, 200, 200), &editor);
    t.down(50, 50);
    t.move(70, 50);
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-6);
    // The move that brings the key still counts at the old rate; the next ones at the new.
    t.move(71, 50, kLButton | kShift);
    EXPECT_NEAR(knob->getValue(), 0.6f + 1.f / 200, 1e-6);
    t.move(72, 50, kLButton | kShift);
    EXPECT_NEAR(knob->getValue(), 0.6f + 1.f / 200 + 1.f / 300, 1e-6);
    // The move that drops the key still counts at the fine rate, adding 1/300.
    t.move(73, 50);
    EXPECT_NEAR(knob->getValue(), 0.6f + 1.f / 200 + 2.f / 300, 1e-6);
}

TEST(KnobTest, AltSwapsCircularAndLinear)
{
    KnobModeEditor editor(kCircularMode);
    CAnimKnob* knob = makeKnob();
    knob->setValue(0.5f);
    TestFrame t(knob, CRect(0, 0, 200, 200), &editor);
    t.down(50, 50, kLButton | kAlt);
    t.move(90, 50, kLButton | kAlt);
    // Alt turns the circular editor mode into linear: 40 pixels right at 200 per range add 0.2.
    EXPECT_NEAR(knob->getValue(), 0.7f, 1e-6);
}

TEST(KnobTest, CircularDragFollowsTheAngle)
{
    struct Case
    {
        CCoord x, y;
        float expected; // (angle from 135 degrees clockwise) / 270
    };
    const Case cases[] = {
        {50, 10, 0.5f},        // straight up: 135 of 270 degrees
        {90, 50, 225.f / 270}, // right
        {10, 50, 45.f / 270},  // left
        {10, 90, 0.f},         // lower left: the arc's start
        {90, 90, 1.f},         // lower right: the arc's end
    };
    for (const Case& c : cases)
    {
        CAnimKnob* knob = makeKnob();
        knob->setValue(0.5f);
        // Without a mode editor the drag follows the angle around (50, 50), the knob's centre.
        TestFrame t(knob);
        t.down(50, 10); // on the value 0.5
        t.move(c.x, c.y);
        EXPECT_NEAR(knob->getValue(), c.expected, 1e-5) << c.x << "," << c.y;
        t.up(c.x, c.y);
    }
}

TEST(KnobTest, CircularDragSticksAtTheEndInsteadOfWrapping)
{
    CAnimKnob* knob = makeKnob();
    knob->setValue(0.9f);
    TestFrame t(knob);
    t.down(90, 60);
    t.move(90, 89); // near the end
    t.move(70, 99); // into the gap beside the end
    EXPECT_EQ(knob->getValue(), 1.f);
    // (10, 90) maps to 0, a jump of the whole range from the last accepted 1, so it is refused;
    // (90, 50) maps to 0.833, only 0.167 away, and is taken.
    t.move(10, 90); // across to the start: stays at the end
    EXPECT_EQ(knob->getValue(), 1.f);
    t.move(90, 50); // back within half the range of the last accepted value
    EXPECT_NEAR(knob->getValue(), 225.f / 270, 1e-5);
}

TEST(KnobTest, DefaultClickIsConsumed)
{
    CAnimKnob* knob = makeKnob();
    knob->setDefaultValue(0.25f);
    knob->setValue(0.8f);
    TestFrame t(knob);
    // Control with the left button sets the default 0.25 as one complete edit at press time, and
    // the return code tells the frame to send no move or up.
    EXPECT_EQ(t.down(50, 50, kLButton | kControl),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(t.listener.events, Events({"begin", "value 0.25", "end"}));
    // Because no drag began, the following move and up go unhandled.
    EXPECT_EQ(t.move(60, 60), kMouseEventNotHandled);
    EXPECT_EQ(t.up(60, 60), kMouseEventNotHandled);
}

TEST(KnobTest, OnlyTheLeftButtonAlonePresses)
{
    // Right, middle, and the left button combined with another button are each refused before any
    // edit begins.
    for (uint32 buttons :
         {uint32(kRButton), uint32(kMButton), kLButton | kRButton, kLButton | kButton5})
    {
        TestFrame t(makeKnob());
        EXPECT_EQ(t.down(50, 50, buttons), kMouseEventNotHandled) << buttons;
        EXPECT_TRUE(t.listener.events.empty());
    }
}

TEST(KnobTest, WheelAndArrowKeysStepInAnEditOfTheirOwn)
{
    struct Case
    {
        bool wheel;
        float distanceOrDirection;
        uint32 modifiers;
        float expected;
    };
    // A wheel unit or arrow step is 0.1 of the range, negative distances and Down or Left step
    // down, and Shift divides the step by the zoom factor 1.5. Wheel cases pass kShift while key
    // cases pass MODIFIER_SHIFT, because each path takes its own modifier constants.
    const Case cases[] = {
        {true, 1, 0, 0.6f},
        {true, -2, 0, 0.3f},
        {true, 1, kShift, 0.5f + 0.1f / 1.5f},
        {false, VKEY_UP, 0, 0.6f},
        {false, VKEY_RIGHT, 0, 0.6f},
        {false, VKEY_DOWN, 0, 0.4f},
        {false, VKEY_LEFT, 0, 0.4f},
        {false, VKEY_UP, MODIFIER_SHIFT, 0.5f + 0.1f / 1.5f},
    };
    for (const Case& c : cases)
    {
        CAnimKnob* knob = makeKnob();
        knob->setValue(0.5f);
        TestFrame t(knob);
        if (c.wheel)
        {
            EXPECT_TRUE(t.wheel(50, 50, c.distanceOrDirection, c.modifiers));
        }
        else
        {
            // Arrow keys reach only the focused view, so focus is set first.
            ASSERT_TRUE(t.frame->setFocusView(knob));
            EXPECT_TRUE(
                t.key(static_cast<uint8>(c.distanceOrDirection), static_cast<uint8>(c.modifiers)));
        }
        EXPECT_NEAR(knob->getValue(), c.expected, 1e-6);
        // Each wheel turn or key press is its own begin, value and end edit.
        ASSERT_EQ(t.listener.events.size(), 3u);
        EXPECT_EQ(t.listener.events[0], "begin");
        EXPECT_EQ(t.listener.events[2], "end");
        EXPECT_TRUE(t.paint());
    }
}

TEST(KnobTest, PressGivesTheKnobTheArrowKeys)
{
    CAnimKnob* knob = makeKnob();
    knob->setValue(0.5f);
    TestFrame t(knob);
    // Before any press the knob lacks focus, so the key goes unhandled.
    EXPECT_FALSE(t.key(VKEY_UP));
    t.down(50, 50);
    t.up(50, 50);
    // A press and release give the knob focus.
    EXPECT_EQ(t.frame->getFocusView(), knob);
    EXPECT_TRUE(t.key(VKEY_UP));
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-6);
    t.down(150, 150); // elsewhere: the knob loses the keys
    EXPECT_EQ(t.frame->getFocusView(), nullptr);
}

TEST(KnobTest, CancelledLinearDragRestoresThePressValue)
{
    KnobModeEditor editor(kLinearMode);
    CAnimKnob* knob = makeKnob();
    knob->setValue(0.5f);
    TestFrame t(knob, CRect(0, 0, 200, 200), &editor);
    t.down(50, 50);
    t.move(90, 50);
    t.paint();
    t.frame->onMouseCancel();
    EXPECT_EQ(knob->getValue(), 0.5f);
    // Cancel sends the press value as one more value event before end, so listeners see 0.7 and
    // then 0.5.
    EXPECT_EQ(t.listener.events, Events({"begin", "value 0.7", "value 0.5", "end"}));
}

TEST(KnobTest, ZoomAndRangeOfZeroOrBelowAreRefused)
{
    auto knob = SharedPointer<CAnimKnob>::adopt(makeKnob());
    for (float bad : {0.f, -1.f, NAN})
    {
        // Zero, negative and NaN are each ignored, so the zoom factor keeps 1.5 and the range
        // angle stays positive.
        knob->setZoomFactor(bad);
        knob->setRangeAngle(bad);
    }
    EXPECT_EQ(knob->getZoomFactor(), 1.5f);
    EXPECT_GT(knob->getRangeAngle(), 0.f);
}

TEST(KnobTest, MoveToTheSamePointSendsNothing)
{
    KnobModeEditor editor(kLinearMode);
    CAnimKnob* knob = makeKnob();
    TestFrame t(knob, CRect(0, 0, 200, 200), &editor);
    t.down(50, 50);
    t.move(60, 50);
    t.move(60, 50);
    // The repeated move to (60, 50) changes nothing and sends nothing, and no end comes because
    // the drag is still open.
    EXPECT_EQ(t.listener.events.size(), 2u); // begin and one value
}

} // namespace
