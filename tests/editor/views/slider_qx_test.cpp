/*
 * Drives the horizontal and vertical QX sliders through presses, drags, modifier keys, cancels,
 * drawing and copying, and checks the values and the listener events that result. Fixture builds a
 * slider with a RecordingListener, sets the default and current value to 0.5, and clears the dirty
 * flag and the recorded events, so each test sees only what its own calls cause. Horizontal and
 * Vertical fix the geometry so that the handle has 100 pixels of travel, which makes ten pixels
 * move the value by 0.1. Drawing goes through recording contexts that report where the handle
 * bitmap landed or which shapes were drawn.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "editor/control_test_support.h"
#include "editor/recording_draw_context.h"
#include "editor/views/horizontal_slider_qx.h"
#include "editor/views/shape_recording_context.h"
#include "editor/views/vertical_slider_qx.h"

using namespace control_test;

namespace
{
// A horizontal slider whose 32 x 15 handle travels 100 pixels from x 0.
SharedPointer<CBitmap> handleBitmap()
{
    // Each call builds a new bitmap object for the same resource.
    return makeOwned<CBitmap>(CResourceDescription("vshandle.png"));
}

// Slider is either QX slider class. Both take the same constructor arguments: tag 4, then 0 and
// 100, the optional handle, no background, a zero offset and the style.
template <class Slider>
struct Fixture
{
    Fixture(const CRect& rect, bool withHandle, int32 style)
        : slider(makeOwned<Slider>(rect, &listener, 4, 0, 100,
                                   withHandle ? handleBitmap().get() : nullptr, nullptr, CPoint(),
                                   style))
    {
        // The default is set before the first value so that reset cases have 0.5 to return to.
        slider->setDefaultValue(0.5f);
        show(0.5f);
    }
    // Sets a value as if it had been drawn since.
    void show(float value)
    {
        // Clearing the dirty flag and the event list after the value is set means later draws and
        // assertions see only what follows.
        slider->setValue(value);
        slider->setDirty(false);
        listener.events.clear();
    }
    // Buttons default to a left press. Tests OR in modifier bits such as kShift to choose fine or
    // reset behaviour.
    CMouseEventResult down(CCoord x, CCoord y, uint32 buttons = kLButton)
    {
        CPoint p(x, y);
        return slider->onMouseDown(p, CButtonState(buttons));
    }
    CMouseEventResult move(CCoord x, CCoord y, uint32 buttons = kLButton)
    {
        CPoint p(x, y);
        return slider->onMouseMoved(p, CButtonState(buttons));
    }
    // The release position does not matter to these tests, so the origin is passed.
    CMouseEventResult up()
    {
        CPoint p;
        return slider->onMouseUp(p, CButtonState(kLButton));
    }

    RecordingListener listener;
    SharedPointer<Slider> slider;
};

struct Horizontal : Fixture<CHorizontalSliderQX>
{
    // The defaults give a free-click slider with a handle that runs from the left, on a 132 x 20
    // view.
    explicit Horizontal(int32 mode = CSlider::kFreeClickMode, bool withHandle = true,
                        int32 style = kLeft)
        : Fixture(CRect(0, 0, 132, 20), withHandle, style)
    {
        // The mode is set after construction because the Fixture constructor takes none.
        slider->setMode(mode);
    }
};

struct Vertical : Fixture<CVerticalSliderQX>
{
    // Vertical mirrors Horizontal on a 20 x 132 view. The style decides which end holds the
    // minimum.
    explicit Vertical(int32 style, int32 mode = CSlider::kFreeClickMode)
        : Fixture(CRect(0, 0, 20, 132), true, style)
    {
        slider->setMode(mode);
    }
};

// Free click puts the handle's centre, less a pixel, under the mouse: x - (16 - 1) of 100.
float freeClickValue(CCoord x)
{
    // For x = 20 this gives (20 - 15) / 100 = 0.05, the value the free-click cases expect.
    return static_cast<float>((x - 15) / 100);
}

// Draws into a fresh recording context and expects exactly one bitmap draw, the handle. It answers
// where that draw landed, or an empty rectangle when nothing was drawn, so the caller's comparison
// fails instead of reading past the end.
CRect drawnHandle(CSlider& slider)
{
    auto context = RecordingDrawContext::create(200, 200);
    slider.draw(context);
    EXPECT_EQ(context->draws.size(), 1u);
    return context->draws.empty() ? CRect() : context->draws.back().surfaceRect;
}

// Answers the shapes in draw order. Tests take the last one as the value bar.
std::vector<ShapeRecordingContext::Shape> drawnShapes(CSlider& slider)
{
    auto context = ShapeRecordingContext::create(200, 200);
    slider.draw(context);
    return context->shapes;
}
} // namespace

// A fresh slider has quantizing off with one step, the standard modifiers, a zoom of 10 and 100
// pixels of travel.
TEST(SliderQXTest, ConstructionKeepsTheBaseSettingsAndStartsPlain)
{
    Horizontal h;
    EXPECT_FALSE(h.slider->getQuantizeValue());
    EXPECT_EQ(h.slider->getQuantizeSteps(), 1.f);
    EXPECT_FALSE(h.slider->getAlternateModifiers());
    EXPECT_EQ(h.slider->getTravel(), 100);
    EXPECT_TRUE(h.slider->isHorizontal());
    EXPECT_EQ(h.slider->getZoomFactor(), 10.f);
    Vertical v(kBottom);
    EXPECT_FALSE(v.slider->isHorizontal());
}

// Touch mode needs the press inside the handle, and its right edge at 82 counts as outside.
// Relative touch takes any press without moving the value. Free click jumps only when the press
// lands off the handle, so a press at 20 gives 0.05.
TEST(SliderQXTest, ClickByModeInsideAndOutsideTheHandle)
{
    // The handle sits at 50..82 for the value 0.5.
    const struct
    {
        int32 mode;
        CCoord x;
        CMouseEventResult result;
        float value;
        Events events;
    } cases[] = {
        {CSlider::kTouchMode, 60, kMouseEventHandled, 0.5f, {"begin"}},
        {CSlider::kTouchMode, 20, kMouseEventNotHandled, 0.5f, {}},
        {CSlider::kTouchMode, 82, kMouseEventNotHandled, 0.5f, {}}, // the right edge is outside
        {CSlider::kRelativeTouchMode, 60, kMouseEventHandled, 0.5f, {"begin"}},
        {CSlider::kRelativeTouchMode, 20, kMouseEventHandled, 0.5f, {"begin"}},
        {CSlider::kFreeClickMode,
         20,
         kMouseEventHandled,
         freeClickValue(20),
         {"begin", "value 0.05"}},
        {CSlider::kFreeClickMode, 65, kMouseEventHandled, 0.5f, {"begin"}},
    };
    for (const auto& c : cases)
    {
        Horizontal h(c.mode);
        EXPECT_EQ(h.down(c.x, 5), c.result) << c.mode << " " << c.x;
        EXPECT_FLOAT_EQ(h.slider->getValue(), c.value) << c.mode << " " << c.x;
        EXPECT_EQ(h.listener.events, c.events) << c.mode << " " << c.x;
        // An unhandled press opens no drag, so there is nothing to move or release.
        if (c.result != kMouseEventHandled)
            continue;
        h.move(c.x + 10, 5); // every drag keeps the grab distance
        // A 10-pixel move over 100 pixels of travel adds 0.1 whatever the press did. In free
        // click, for example, 0.05 becomes 0.15.
        EXPECT_NEAR(h.slider->getValue(), c.value + 0.1f, 1e-6) << c.mode << " " << c.x;
        h.up();
        // The release closes the edit the press opened, and the listener sees that last.
        EXPECT_EQ(h.listener.events.back(), "end");
    }
}

// Control resets and Shift fines normally; with alternate modifiers set, Alt resets and Control
// fines. The table shows that a reset happens only when its key is pressed alone, while the fine
// key still fines with the other key added.
TEST(SliderQXTest, ResetAndFineKeysByModifierSet)
{
    enum Outcome
    {
        kReset,
        kFine,  // the press waits for a move
        kPlain, // the press moves the handle
    };
    const struct
    {
        bool alternate;
        uint32 modifiers;
        Outcome outcome;
    } cases[] = {
        {false, kControl, kReset},         {false, kShift, kFine},           {false, kAlt, kPlain},
        {false, kControl | kShift, kFine}, {false, kControl | kAlt, kPlain}, {true, kAlt, kReset},
        {true, kControl, kFine},           {true, kControl | kShift, kFine}, {true, kShift, kPlain},
        {true, kAlt | kShift, kPlain},
    };
    for (const auto& c : cases)
    {
        Horizontal h;
        h.slider->setAlternateModifiers(c.alternate);
        // Starting at 0.2, away from the 0.5 default, makes a reset visible as a value event. A
        // press at 95 is off the handle at 20..52, so a plain free click jumps to 0.8.
        h.show(0.2f);
        const CMouseEventResult result = h.down(95, 5, kLButton | c.modifiers);
        const std::string what = std::to_string(c.alternate) + " " + std::to_string(c.modifiers);
        switch (c.outcome)
        {
            case kReset:
                // A reset completes within the press: it sends begin, the default value and end
                // together, and asks for no move or up events.
                EXPECT_EQ(result, kMouseDownEventHandledButDontNeedMovedOrUpEvents) << what;
                EXPECT_EQ(h.listener.events, Events({"begin", "value 0.5", "end"})) << what;
                break;
            case kFine:
                EXPECT_EQ(result, kMouseEventHandled) << what;
                EXPECT_EQ(h.listener.events, Events({"begin"})) << what;
                EXPECT_FLOAT_EQ(h.slider->getValue(), 0.2f) << what;
                break;
            case kPlain:
                EXPECT_EQ(result, kMouseEventHandled) << what;
                EXPECT_FLOAT_EQ(h.slider->getValue(), freeClickValue(95)) << what;
                break;
        }
    }
}

// At 0.5 the value already equals the default, so the reset sends nothing and opens no edit. The
// press still answers as finished.
TEST(SliderQXTest, ResetAtTheDefaultSendsNothing)
{
    Horizontal h;
    EXPECT_EQ(h.down(95, 5, kLButton | kControl), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(h.listener.events.empty());
    EXPECT_FALSE(h.slider->isEditing());
}

// In relative touch a reset must land on the handle. At 0.2 the handle spans 20..52, so a Control
// press at 80 is a plain relative grab and leaves the value alone.
TEST(SliderQXTest, RelativeTouchResetsOnlyOnTheHandleEvenWithoutABitmap)
{
    Horizontal beside(CSlider::kRelativeTouchMode);
    beside.show(0.2f); // handle at 20..52
    EXPECT_EQ(beside.down(80, 5, kLButton | kControl), kMouseEventHandled);
    EXPECT_FLOAT_EQ(beside.slider->getValue(), 0.2f);

    // Without a bitmap the handle is one pixel square, and the press at (20, 0) must hit it for
    // the reset to reach the 0.5 default.
    Horizontal bare(CSlider::kRelativeTouchMode, false); // a 1 x 1 handle
    bare.show(0.2f);
    EXPECT_EQ(bare.down(20, 0, kLButton | kControl),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(bare.slider->getValue(), 0.5f);
}

TEST(SliderQXTest, NoLeftButtonOrNoEditIsNotHandled)
{
    Horizontal h;
    // A right-button press is refused, and a move with no press behind it is not handled either.
    EXPECT_EQ(h.down(60, 5, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(h.move(60, 5), kMouseEventNotHandled);
    h.down(65, 5);
    EXPECT_EQ(h.move(90, 5, 0), kMouseEventHandled); // no button: nothing changes
    EXPECT_FLOAT_EQ(h.slider->getValue(), 0.5f);
    EXPECT_EQ(h.down(65, 5, kLButton | kRButton), kMouseEventHandled); // the left bit counts
}

// Shift divides movement by the zoom of 10. A 100-pixel move to the right adds 0.1 instead of 1,
// and a 100-pixel move to the left of the press takes 0.1 off.
TEST(SliderQXTest, FineDragMovesATenthOverTheWholeTravel)
{
    Horizontal h;
    EXPECT_EQ(h.down(65, 5, kLButton | kShift), kMouseEventHandled);
    EXPECT_FLOAT_EQ(h.slider->getValue(), 0.5f);
    h.move(165, 5, kLButton | kShift);
    EXPECT_NEAR(h.slider->getValue(), 0.6f, 1e-6);
    h.move(-35, 5, kLButton | kShift);
    EXPECT_NEAR(h.slider->getValue(), 0.4f, 1e-6);
}

// Pressing the fine key mid-drag continues from the current value, and releasing it puts the value
// back where the plain mouse position gives it. Ten shifted pixels add 0.01 to reach 0.61, and
// after the release at 85 the value is 0.5 + 20 / 100 = 0.7.
TEST(SliderQXTest, FineKeyMidDragContinuesAndItsReleaseReturnsToTheMouse)
{
    Horizontal h;
    h.down(65, 5);
    h.move(75, 5);
    EXPECT_NEAR(h.slider->getValue(), 0.6f, 1e-6);
    h.move(75, 5, kLButton | kShift); // the key pressed: no jump
    EXPECT_NEAR(h.slider->getValue(), 0.6f, 1e-6);
    h.move(85, 5, kLButton | kShift);
    EXPECT_NEAR(h.slider->getValue(), 0.61f, 1e-6);
    h.move(85, 5); // the key released: the unscaled mouse position
    EXPECT_NEAR(h.slider->getValue(), 0.7f, 1e-6);
}

TEST(SliderQXTest, GuardsAgainstNoTravelAndNoZoom)
{
    // Equal positions of 10 and 10 leave no travel, so a 10-pixel drag must leave 0.3 untouched.
    auto noTravel =
        makeOwned<CHorizontalSliderQX>(CRect(0, 0, 40, 20), nullptr, 1, 10, 10, nullptr, nullptr);
    noTravel->setValue(0.3f);
    CPoint p(25, 5);
    noTravel->onMouseDown(p, CButtonState(kLButton));
    p = CPoint(35, 5);
    noTravel->onMouseMoved(p, CButtonState(kLButton));
    EXPECT_FLOAT_EQ(noTravel->getValue(), 0.3f);

    // Writes the protected zoomFactor directly to put a zero or negative zoom in place.
    struct ZeroZoomSlider : CHorizontalSliderQX
    {
        using CHorizontalSliderQX::CHorizontalSliderQX;
        void forceZoom(float factor) { zoomFactor = factor; }
    };
    // Either bad factor must leave fine drags at full speed, so 20 shifted pixels from 0.5 give
    // 0.7.
    for (float zoom : {0.f, -1.f})
    {
        auto slider = makeOwned<ZeroZoomSlider>(CRect(0, 0, 132, 20), nullptr, 1, 0, 100,
                                                handleBitmap(), nullptr);
        slider->forceZoom(zoom);
        slider->setValue(0.5f);
        CPoint where(65, 5);
        slider->onMouseDown(where, CButtonState(kLButton | kShift));
        where = CPoint(85, 5);
        slider->onMouseMoved(where, CButtonState(kLButton | kShift));
        EXPECT_NEAR(slider->getValue(), 0.7f, 1e-6) << zoom; // as with a factor of 1
    }
}

// With kBottom, the value 1 puts the handle at the top edge and an upward drag raises the value.
// kTop does the opposite, with the handle top at 100 for the value 1. kRight mirrors free click,
// so a press at 20 gives 1 - 0.05 = 0.95.
TEST(SliderQXTest, DirectionBitsMirrorValueAndHandle)
{
    const struct
    {
        int32 style;
        CCoord handleTopAtOne;
        bool upRaises;
    } cases[] = {{kBottom, 0, true}, {kTop, 100, false}};
    for (const auto& c : cases)
    {
        Vertical v(c.style);
        v.show(1.f);
        EXPECT_EQ(drawnHandle(*v.slider), CRect(0, c.handleTopAtOne, 32, c.handleTopAtOne + 15))
            << c.style;
        v.show(0.5f);
        // The press at y 80 and the move up to y 30 make a 50-pixel drag, enough to tell the
        // direction from the sign of the change.
        v.down(10, 80);
        const float low = v.slider->getValue();
        v.move(10, 30);
        EXPECT_EQ(v.slider->getValue() > low, c.upRaises) << c.style;
        v.up();
    }
    Horizontal right(CSlider::kFreeClickMode, true, kRight);
    right.down(20, 5);
    EXPECT_NEAR(right.slider->getValue(), 1.f - freeClickValue(20), 1e-6);
}

// The value bar spans the whole 100-pixel extent, not the 80 pixels between the positions. Drawn
// from the centre, 0.25 fills 25..50 and 0.75 fills 50..75, and inverted flips the bar about 50.
// Otherwise the bar grows from the minimum end, which is the bottom for vertical, and a frame
// shrinks it by one pixel on each side.
TEST(SliderQXTest, ValueRectangleFromTheCentreAndInsideTheFrame)
{
    const struct
    {
        bool horizontal;
        int32 drawStyle;
        float value;
        CRect filled;
    } cases[] = {
        {true, CSlider::kDrawValue | CSlider::kDrawValueFromCenter, 0.25f, CRect(25, 0, 50, 20)},
        {true, CSlider::kDrawValue | CSlider::kDrawValueFromCenter, 0.75f, CRect(50, 0, 75, 20)},
        {false, CSlider::kDrawValue | CSlider::kDrawValueFromCenter, 0.75f, CRect(0, 50, 20, 75)},
        {true, CSlider::kDrawValue | CSlider::kDrawValueFromCenter | CSlider::kDrawInverted, 0.25f,
         CRect(50, 0, 75, 20)},
        {true, CSlider::kDrawValue, 0.25f, CRect(0, 0, 25, 20)},
        {true, CSlider::kDrawValue | CSlider::kDrawInverted, 0.25f, CRect(75, 0, 100, 20)},
        {false, CSlider::kDrawValue, 0.25f, CRect(0, 75, 20, 100)},
        {false, CSlider::kDrawValue | CSlider::kDrawInverted, 0.25f, CRect(0, 0, 20, 25)},
        {true, CSlider::kDrawValue | CSlider::kDrawFrame, 1.f, CRect(1, 1, 99, 19)},
    };
    for (const auto& c : cases)
    {
        CSlider* made = nullptr;
        if (c.horizontal)
            made =
                new CHorizontalSliderQX(CRect(0, 0, 100, 20), nullptr, 1, 0, 80, nullptr, nullptr);
        else
            made = new CVerticalSliderQX(CRect(0, 0, 20, 100), nullptr, 1, 0, 80, nullptr, nullptr);
        // The adopting pointer releases the slider at the end of each iteration, since it was
        // created with a raw new.
        auto slider = SharedPointer<CSlider>::adopt(made);
        slider->setDrawStyle(c.drawStyle);
        slider->setValueColor(CColor(9, 9, 9, 255));
        slider->setValue(c.value);
        const auto shapes = drawnShapes(*slider);
        ASSERT_FALSE(shapes.empty());
        // The value bar is drawn last, after any frame or back.
        const auto& value = shapes.back();
        EXPECT_EQ(value.rect, c.filled) << c.drawStyle << " " << c.value;
        EXPECT_EQ(value.style, kDrawFilled);
        EXPECT_EQ(value.fill, CColor(9, 9, 9, 255));
        EXPECT_EQ(value.drawMode, kAntiAliasing);
    }
}

// Frame and back share one rectangle over the whole view: stroked, filled or both, with a solid
// one-pixel line and no anti-aliasing.
TEST(SliderQXTest, FrameAndBackAreOnePixelAliasedRectangles)
{
    const struct
    {
        int32 drawStyle;
        CDrawStyle shape;
    } cases[] = {{CSlider::kDrawFrame, kDrawStroked},
                 {CSlider::kDrawBack, kDrawFilled},
                 {CSlider::kDrawFrame | CSlider::kDrawBack, kDrawFilledAndStroked}};
    for (const auto& c : cases)
    {
        auto slider = makeOwned<CHorizontalSliderQX>(CRect(5, 5, 105, 25), nullptr, 1, 5, 85,
                                                     nullptr, nullptr);
        slider->setDrawStyle(c.drawStyle);
        slider->setFrameColor(CColor(1, 1, 1, 255));
        slider->setBackColor(CColor(2, 2, 2, 255));
        const auto shapes = drawnShapes(*slider);
        // With no value style and no handle set, the frame or back is the only shape drawn.
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0].rect, CRect(5, 5, 105, 25));
        EXPECT_EQ(shapes[0].style, c.shape);
        EXPECT_EQ(shapes[0].lineWidth, 1);
        EXPECT_EQ(shapes[0].lineStyle, kLineSolid);
        EXPECT_EQ(shapes[0].drawMode, kAliasing);
        EXPECT_EQ(shapes[0].frame, CColor(1, 1, 1, 255));
        EXPECT_EQ(shapes[0].fill, CColor(2, 2, 2, 255));
    }
}

// Quantizing snaps the value down to a step only when a handle is drawn. For example, 0.6 with 4
// steps becomes floor(2.4) / 4 = 0.5, and 0.99 with one step becomes 0. No handle or zero steps
// leave the value as set, and the snap sends no events.
TEST(SliderQXTest, SnapsOnlyWhenItDrawsAHandle)
{
    const struct
    {
        bool withHandle;
        float steps, value, after;
    } cases[] = {
        {true, 4.f, 0.6f, 0.5f},  {true, 4.f, 1.f, 1.f},   {true, 1.f, 0.99f, 0.f},
        {false, 4.f, 0.6f, 0.6f}, {true, 0.f, 0.6f, 0.6f}, // no steps: nothing to snap to
    };
    for (const auto& c : cases)
    {
        Horizontal h(CSlider::kFreeClickMode, c.withHandle);
        h.slider->setQuantizeValue(true);
        h.slider->setQuantizeSteps(c.steps);
        h.show(c.value);
        auto context = RecordingDrawContext::create(200, 200);
        h.slider->draw(context);
        EXPECT_FLOAT_EQ(h.slider->getValue(), c.after) << c.withHandle << " " << c.steps;
        if (c.withHandle)
        {
            ASSERT_EQ(context->draws.size(), 1u);
            // The handle is drawn at the floored pixel of the snapped value, so 0.5 puts it at
            // 50..82.
            const CCoord left = std::floor(c.after * 100);
            EXPECT_EQ(context->draws[0].surfaceRect, CRect(left, 0, left + 32, 15));
        }
        EXPECT_TRUE(h.listener.events.empty());
    }
}

// Cancel restores the value held before the press, not the value after the free-click jump. The
// press goes to 0.05, the 60-pixel drag gives 0.65, and the cancel sends 0.5 and then end.
TEST(SliderQXTest, CancelPutsBackTheValueOfThePress)
{
    Horizontal h;
    h.down(20, 5);
    h.move(80, 5);
    EXPECT_EQ(h.slider->onMouseCancel(), kMouseEventHandled);
    EXPECT_FLOAT_EQ(h.slider->getValue(), 0.5f);
    EXPECT_EQ(h.listener.events, Events({"begin", "value 0.05", "value 0.65", "value 0.5", "end"}));
    EXPECT_FALSE(h.slider->isEditing());
    EXPECT_EQ(h.slider->onMouseCancel(), kMouseEventHandled); // nothing open: nothing happens
    // The second cancel leaves the count at five events.
    EXPECT_EQ(h.listener.events.size(), 5u);
}

// newCopy keeps the concrete class, the quantize settings, the modifier choice and the same handle
// bitmap object.
TEST(SliderQXTest, CopiesKeepTheirClassAndSettings)
{
    Horizontal h;
    h.slider->setQuantizeValue(true);
    h.slider->setQuantizeSteps(4.f);
    h.slider->setAlternateModifiers(true);
    auto hc = SharedPointer<CView>::adopt(h.slider->newCopy());
    auto* horizontal = dynamic_cast<CHorizontalSliderQX*>(hc.get());
    ASSERT_NE(horizontal, nullptr);
    EXPECT_TRUE(horizontal->getQuantizeValue());
    EXPECT_EQ(horizontal->getQuantizeSteps(), 4.f);
    EXPECT_TRUE(horizontal->getAlternateModifiers());
    EXPECT_EQ(horizontal->getHandle(), h.slider->getHandle());

    Vertical v(kBottom);
    v.slider->setQuantizeSteps(8.f);
    v.slider->setAlternateModifiers(true);
    auto vc = SharedPointer<CView>::adopt(v.slider->newCopy());
    auto* vertical = dynamic_cast<CVerticalSliderQX*>(vc.get());
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->getQuantizeSteps(), 8.f);
    EXPECT_TRUE(vertical->getAlternateModifiers());
    // Quantizing was never switched on for the vertical slider, so its copy keeps it off.
    EXPECT_FALSE(vertical->getQuantizeValue());
}
