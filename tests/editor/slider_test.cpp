/*
 * Checks CVerticalSlider and CHorizontalSlider: how free-click, touch and relative-touch modes
 * turn pointer positions into values, fine dragging by the zoom factor, default clicks, cancel,
 * and wheel and key steps. It also covers where the handle is drawn for each direction bit, what
 * each draw style paints, a zero travel, and copying. makeVertical builds the shared vertical
 * slider at value 0.5, and TestFrame records the begin, value and end events.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "control_test_support.h"
#include "editor/toolkit/slider.h"
#include "recording_draw_context.h"

using namespace control_test;

namespace
{
// A 32 x 95 vertical slider whose 15-pixel handle travels 80 pixels; the value grows upward.
CVerticalSlider* makeVertical(int32 mode, int32 style = kBottom)
{
    auto handle = makeOwned<CBitmap>(CResourceDescription("vshandle.png"));
    auto back = makeOwned<CBitmap>(CResourceDescription("vsbackground_gold.png"));
    auto* slider = new CVerticalSlider(CRect(0, 0, 32, 95), nullptr, 5, CPoint(0, 0), 80, handle,
                                       back, CPoint(), style);
    slider->setMode(mode);
    slider->setValue(0.5f);
    return slider;
}

TEST(SliderTest, FreeClickPutsTheHandleCentreLessOnePixelUnderThePointer)
{
    // Value = 1 - (y - 6.5) / 80: the handle centre is 7.5 pixels below its top, less one.
    const std::pair<CCoord, float> cases[] = {{46.5, 0.5f},  {6.5, 1.f}, {86.5, 0.f},
                                              {26.5, 0.75f}, {-50, 1.f}, {200, 0.f}};
    // From the formula, 46.5 gives 1 - 40/80 = 0.5 and 26.5 gives 0.75, while -50 and 200 clamp to
    // 1 and 0.
    for (const auto& [y, expected] : cases)
    {
        auto* slider = makeVertical(CSlider::kFreeClickMode);
        TestFrame t(slider);
        // The press at y 40 already moves the value to 1 - 33.5/80 = 0.58125, so the event count
        // is only bounded below; the last value event must match the final value.
        EXPECT_EQ(t.down(10, 40), kMouseEventHandled);
        EXPECT_EQ(t.move(10, y), kMouseEventHandled);
        EXPECT_EQ(t.up(10, y), kMouseEventHandled);
        EXPECT_FLOAT_EQ(slider->getValue(), expected) << y;
        ASSERT_GE(t.listener.events.size(), 2u);
        EXPECT_EQ(t.listener.events.front(), "begin");
        EXPECT_EQ(t.listener.events.back(), "end");
        EXPECT_EQ(t.listener.events[t.listener.events.size() - 2],
                  "value " + RecordingListener::text(slider));
    }
}

TEST(SliderTest, TouchModeDragsOnlyFromTheHandle)
{
    auto* slider = makeVertical(CSlider::kTouchMode);
    TestFrame t(slider);
    // Value 0.5: the handle spans y 40..55.
    EXPECT_EQ(t.down(10, 20), kMouseEventNotHandled);
    EXPECT_TRUE(t.listener.events.empty());
    EXPECT_EQ(t.down(10, 45), kMouseEventHandled);
    EXPECT_EQ(slider->getValue(), 0.5f); // grabbing does not move it
    // 20 pixels up is 20/80 = 0.25 of the range.
    t.move(10, 25);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.75f);
    t.up(10, 25);
    EXPECT_EQ(t.listener.events, Events({"begin", "value 0.75", "end"}));
}

TEST(SliderTest, RelativeTouchKeepsTheHandleDistance)
{
    auto* slider = makeVertical(CSlider::kRelativeTouchMode);
    TestFrame t(slider);
    // The handle keeps its 30-pixel distance from the pointer, so moving 20 up adds 0.25.
    EXPECT_EQ(t.down(10, 10), kMouseEventHandled); // 30 pixels above the handle
    EXPECT_EQ(slider->getValue(), 0.5f);
    t.move(10, -10);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.75f);
}

TEST(SliderTest, FineDragScalesByTheZoomFactorAroundTheAnchor)
{
    auto* slider = makeVertical(CSlider::kFreeClickMode);
    TestFrame t(slider);
    // With the fine key the move is divided by the zoom factor 10, so 40 pixels, half the range,
    // adds 0.05.
    EXPECT_EQ(t.down(10, 46.5, kLButton | kShift), kMouseEventHandled);
    EXPECT_EQ(slider->getValue(), 0.5f); // the fine key waits for the first move
    t.move(10, 6.5, kLButton | kShift);  // the whole way up: a tenth of it
    EXPECT_FLOAT_EQ(slider->getValue(), 0.55f);
    t.move(10, 6.5); // the key released: back to the unscaled position
    EXPECT_FLOAT_EQ(slider->getValue(), 1.f);
}

TEST(SliderTest, DefaultClickResetsAndWantsNoMoreEvents)
{
    auto* slider = makeVertical(CSlider::kFreeClickMode);
    slider->setDefaultValue(0.2f);
    TestFrame t(slider);
    EXPECT_EQ(t.down(10, 40, kLButton | kControl),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(t.listener.events, Events({"begin", "value 0.2", "end"}));
    EXPECT_EQ(t.down(10, 40, kLButton | kControl | kShift), kMouseEventHandled); // not a reset
}

TEST(SliderTest, CancelRestoresTheValueOfThePress)
{
    auto* slider = makeVertical(CSlider::kFreeClickMode);
    TestFrame t(slider);
    t.down(10, 6.5);
    t.paint();
    t.frame->onMouseCancel();
    // The press at 6.5 set the value to 1; cancel sends the press value 0.5 as one more value
    // event before end.
    EXPECT_EQ(slider->getValue(), 0.5f);
    EXPECT_EQ(t.listener.events, Events({"begin", "value 1", "value 0.5", "end"}));
}

TEST(SliderTest, WheelAndKeysStep)
{
    auto* slider = makeVertical(CSlider::kFreeClickMode);
    TestFrame t(slider);
    // A wheel unit is 0.1, with Shift 0.1 / 10 = 0.01, and Down steps back 0.1; three edits of
    // begin, value and end make nine events.
    EXPECT_TRUE(t.wheel(10, 40, 1));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.6f);
    EXPECT_TRUE(t.wheel(10, 40, 1, kShift));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.61f);
    ASSERT_TRUE(t.frame->setFocusView(slider));
    EXPECT_TRUE(t.key(VKEY_DOWN));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.51f);
    EXPECT_EQ(t.listener.events.size(), 9u);
}

TEST(SliderTest, HandleFollowsTheDirectionBits)
{
    struct Case
    {
        int32 style;
        float value;
        CCoord handleTop;
    };
    // With kBottom the handle top is 80 * (1 - value); with kTop it is 80 * value, so 0.25 puts it
    // at 20.
    const Case cases[] = {{kBottom, 1, 0}, {kBottom, 0, 80}, {kBottom, 0.5f, 40},
                          {kTop, 1, 80},   {kTop, 0, 0},     {kTop, 0.25f, 20}};
    for (const Case& c : cases)
    {
        auto slider =
            SharedPointer<CVerticalSlider>::adopt(makeVertical(CSlider::kFreeClickMode, c.style));
        slider->setValue(c.value);
        auto context = RecordingDrawContext::create(100, 100);
        slider->draw(context);
        // The background is drawn first, then the handle, with the offset applied.
        ASSERT_EQ(context->draws.size(), 2u);
        EXPECT_EQ(context->draws[0].resource, "vsbackground_gold.png");
        EXPECT_EQ(context->draws[1].resource, "vshandle.png");
        EXPECT_EQ(context->draws[1].surfaceRect, CRect(0, c.handleTop, 32, c.handleTop + 15))
            << c.style << " " << c.value;
    }
}

TEST(SliderTest, DrawStylesPaintFrameBackAndValue)
{
    struct Case
    {
        int32 drawStyle;
        float value;
        std::vector<std::pair<int, bool>> lit; // x probed at y 10: value colour or not
    };
    // On a 100-pixel slider without bitmaps, white marks the value. At 0.25 it lights from the
    // left up to about x 25, inverted lights from the right, and from-centre lights between 50 and
    // the value either way. The red frame keeps x 0 and 99 unlit even at value 1.
    const Case cases[] = {
        {CSlider::kDrawValue | CSlider::kDrawBack,
         0.25f,
         {{2, true}, {24, true}, {26, false}, {90, false}}},
        {CSlider::kDrawValue | CSlider::kDrawInverted,
         0.25f,
         {{70, false}, {76, true}, {98, true}}},
        {CSlider::kDrawValue | CSlider::kDrawValueFromCenter,
         0.75f,
         {{40, false}, {51, true}, {74, true}, {80, false}}},
        {CSlider::kDrawValue | CSlider::kDrawValueFromCenter,
         0.25f,
         {{20, false}, {26, true}, {49, true}, {60, false}}},
        {CSlider::kDrawValue | CSlider::kDrawFrame,
         1.f,
         {{0, false}, {1, true}, {98, true}, {99, false}}},
    };
    for (const Case& c : cases)
    {
        // Travel 99 with no handle or background bitmaps, so only the colours draw.
        auto* slider =
            new CHorizontalSlider(CRect(0, 0, 100, 20), nullptr, 1, CPoint(), 99, nullptr, nullptr);
        slider->setDrawStyle(c.drawStyle);
        slider->setValueColor(kWhiteCColor);
        slider->setBackColor(kBlueCColor);
        slider->setFrameColor(kRedCColor);
        slider->setValue(c.value);
        TestFrame t(slider);
        for (const auto& [x, lit] : c.lit)
            EXPECT_EQ(t.surface()->getPixel(x, 10) == kWhiteCColor, lit)
                << c.drawStyle << " at " << x;
    }
}

TEST(SliderTest, NoTravelNeverDivides)
{
    auto* slider =
        new CHorizontalSlider(CRect(0, 0, 100, 20), nullptr, 1, CPoint(), 0, nullptr, nullptr);
    // Zero is refused, leaving the default 10.
    slider->setZoomFactor(0); // refused
    TestFrame t(slider);
    t.down(50, 10);
    t.move(70, 10, kLButton | kShift);
    // With zero travel, the fine drag must still leave a finite value.
    EXPECT_TRUE(std::isfinite(slider->getValue()));
    EXPECT_EQ(slider->getZoomFactor(), 10.f);
}

TEST(SliderTest, CopyKeepsTheSettings)
{
    auto slider = SharedPointer<CVerticalSlider>::adopt(makeVertical(CSlider::kTouchMode, kTop));
    slider->setDrawStyle(CSlider::kDrawFrame);
    slider->setZoomFactor(4);
    // The copy shares the handle bitmap pointer and keeps the travel of 80.
    auto copy = SharedPointer<CView>::adopt(slider->newCopy());
    auto* c = dynamic_cast<CVerticalSlider*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getMode(), CSlider::kTouchMode);
    // The vertical slider adds kVertical to the kTop style it was given.
    EXPECT_EQ(c->getStyle(), kTop | kVertical);
    EXPECT_EQ(c->getDrawStyle(), CSlider::kDrawFrame);
    EXPECT_EQ(c->getZoomFactor(), 4.f);
    EXPECT_EQ(c->getHandle(), slider->getHandle());
    EXPECT_EQ(c->getTravel(), 80);
}

} // namespace
