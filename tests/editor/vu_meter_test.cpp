/*
 * Checks how CVuMeter splits its rectangle into a lit part drawn from the on bitmap and a dark
 * part drawn from the off bitmap, rounded to whole LEDs. It also checks how the old value falls
 * back toward a lower value on each paint, that a meter without an on bitmap draws nothing, and
 * that resizing moves the drawn rectangles. drawMeter records one draw call and returns the off
 * rectangle from the first draw and the on rectangle from the second.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "control_test_support.h"
#include "editor/toolkit/vu_meter.h"
#include "recording_draw_context.h"

using namespace control_test;

namespace
{
// LED count passed to every meter; litPixels rounds to fifths because of it.
constexpr int kLeds = 5;

// Each call makes a separate bitmap from the same image, so the on and off bitmaps have identical
// sizes.
SharedPointer<CBitmap> ledBitmap()
{
    return makeOwned<CBitmap>(CResourceDescription("vuledoff.png")); // 17 x 85
}

// Whole LEDs of `extent` pixels for a lit fraction, rounded as the meter rounds them.
CCoord litPixels(float fraction, CCoord extent)
{
    // Rounds to the nearest LED, then to the nearest pixel: for fraction 0.38 and extent 85, 5 *
    // 0.38 + 0.5 = 2.4 truncates to 2 LEDs, 0.4 of 85 is 34, and 34.5 truncates to 34.
    const float leds = std::trunc(kLeds * fraction + 0.5f) / kLeds;
    return std::trunc(extent * leds + 0.5);
}

// Rectangles and source offsets of the meter's two draws: off is the first draw and on is the
// second.
struct Drawn
{
    CRect off, on;
    CPoint offSource, onSource;
};

Drawn drawMeter(CVuMeter& meter)
{
    // A 200 x 200 surface holds every meter rectangle used here, including the resized one.
    auto context = RecordingDrawContext::create(200, 200);
    meter.draw(context);
    Drawn drawn;
    // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
    // value; the guard keeps the indexing in range and returns default rectangles on failure.
    EXPECT_EQ(context->draws.size(), 2u);
    if (context->draws.size() == 2)
        drawn = {context->draws[0].surfaceRect, context->draws[1].surfaceRect,
                 context->draws[0].sourceOffset, context->draws[1].sourceOffset};
    return drawn;
}

TEST(VuMeterTest, VerticalMeterLightsFromTheBottomOnWholeLeds)
{
    for (float level : {0.f, 0.3f, 0.5f, 0.62f, 1.f})
    {
        auto meter = makeOwned<CVuMeter>(CRect(0, 0, 17, 85), ledBitmap(), ledBitmap(), kLeds);
        meter->setValue(level);
        // The old value is set too, so the meter draws exactly this level and has no fall left to
        // animate.
        meter->setOldValue(level);
        const CCoord t = litPixels(1.f - level, 85); // the dark part on top
        const Drawn d = drawMeter(*meter);
        // For level 0.62, t is 34, so the lit part spans y 34..85 and the on bitmap is read from
        // that same offset, which keeps lit pixels aligned with the image.
        EXPECT_EQ(d.on, CRect(0, t, 17, 85)) << level;
        EXPECT_EQ(d.onSource, CPoint(0, t)) << level;
        EXPECT_EQ(d.off, CRect(0, 0, 17, t)) << level;
        EXPECT_EQ(d.offSource, CPoint(0, 0));
    }
}

TEST(VuMeterTest, HorizontalMeterLightsFromTheLeft)
{
    for (float level : {0.f, 0.45f, 1.f})
    {
        auto meter =
            makeOwned<CVuMeter>(CRect(10, 0, 27, 85), ledBitmap(), ledBitmap(), kLeds, kHorizontal);
        meter->setValue(level);
        meter->setOldValue(level);
        // For level 0.45 and width 17: 2.25 + 0.5 truncates to 2 LEDs, 0.4 * 17 = 6.8 rounds to 7,
        // so on is x 10..17 and off is x 17..27, with the off bitmap read from offset 7.
        const CCoord t = litPixels(level, 17);
        const Drawn d = drawMeter(*meter);
        EXPECT_EQ(d.on, CRect(10, 0, 10 + t, 85)) << level;
        EXPECT_EQ(d.off, CRect(10 + t, 0, 27, 85)) << level;
        EXPECT_EQ(d.offSource, CPoint(t, 0)) << level;
    }
}

TEST(VuMeterTest, FallingValueDecaysByTheStepAndKeepsInvalidatingOnIdle)
{
    auto* meter = new CVuMeter(CRect(0, 0, 17, 85), ledBitmap(), ledBitmap(), kLeds);
    meter->setValue(1);
    TestFrame t(meter);
    // Attaching to the test frame leaves the old value equal to the value just set.
    EXPECT_EQ(meter->getOldValue(), 1.f);
    meter->setValue(0);
    int paints = 0;
    float expected = 1.f;
    // Paints until the meter reports nothing to draw; the cap of 100 stops an endless loop if the
    // decay never settles.
    while (t.paint() && paints < 100)
    {
        ++paints;
        expected = std::max(0.f, expected - 0.1f);
        // Shifting both sides by 1 makes the ULP tolerance of EXPECT_FLOAT_EQ relative to 1, so
        // accumulated 0.1 steps still compare equal near zero.
        EXPECT_FLOAT_EQ(meter->getOldValue() + 1, expected + 1) << paints;
    }
    // Ten steps of 0.1 take 1 to 0; one more paint is allowed when float rounding leaves a small
    // residue above zero.
    EXPECT_GE(paints, 10);
    EXPECT_LE(paints, 11);
    EXPECT_EQ(meter->getOldValue(), 0.f);
    EXPECT_FALSE(t.paint()); // at rest: nothing more to draw
}

TEST(VuMeterTest, NoOnBitmapDrawsNothing)
{
    // Only the on bitmap is null, yet even the dark part is not drawn.
    auto meter = makeOwned<CVuMeter>(CRect(0, 0, 17, 85), nullptr, ledBitmap(), kLeds);
    auto context = RecordingDrawContext::create(20, 90);
    meter->draw(context);
    EXPECT_TRUE(context->draws.empty());
}

TEST(VuMeterTest, ResizingMovesBothRectangles)
{
    auto meter = makeOwned<CVuMeter>(CRect(0, 0, 17, 85), ledBitmap(), ledBitmap(), kLeds);
    // Resized before the value is set; at level 1 the lit part must cover the whole new rectangle.
    meter->setViewSize(CRect(5, 5, 22, 90));
    meter->setValue(1);
    meter->setOldValue(1);
    EXPECT_EQ(drawMeter(*meter).on, CRect(5, 5, 22, 90));
}

} // namespace
