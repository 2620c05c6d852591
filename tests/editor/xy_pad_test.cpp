/*
 * Tests the XY pad control, whose single value packs two unit coordinates: the cases fit x rounded
 * to thousandths plus y in thousandths times 1e-7, so (0.25, 0.75) gives 0.25 + 750e-7 = 0.250075.
 * The other tests host a pad in a TestFrame, drive it by mouse, wheel and cancel, and check the
 * listener's begin, value and end events and the drawn pixels.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "control_test_support.h"
#include "editor/toolkit/xy_pad.h"
#include "recording_draw_context.h"

using namespace control_test;

namespace
{
TEST(XYPadTest, PackingExamples)
{
    struct Case
    {
        float x, y, packed;
    };
    // Rounding shows in the small cases: x 0.0004 packs to 0, while 0.0005 on both axes rounds up
    // to 0.001 + 1e-7.
    const Case cases[] = {
        {0.25f, 0.75f, 0.250075f}, {1, 1, 1.0001f}, {0, 0, 0},
        {0.5f, 0.5f, 0.50005f},    {0.0004f, 0, 0}, {0.0005f, 0.0005f, 0.0010001f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CXYPad::calculateValue(c.x, c.y), c.packed) << c.x << "," << c.y;
    float x = -1;
    float y = -1;
    CXYPad::calculateXY(0.250075f, x, y);
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_FLOAT_EQ(y, 0.75f);
}

TEST(XYPadTest, UnpackRecoversEveryGridPoint)
{
    // x comes back exactly; single precision leaves y within one thousandth.
    for (int i = 0; i <= 1000; i += 3)
        for (int j = 0; j <= 1000; j += 7)
        {
            float x = 0;
            float y = 0;
            CXYPad::calculateXY(CXYPad::calculateValue(i / 1000.f, j / 1000.f), x, y);
            ASSERT_EQ(std::lround(x * 1000), i);
            ASSERT_LE(std::abs(std::lround(y * 1000) - j), 1) << i << "," << j;
        }
}

TEST(XYPadTest, RangeIsFixed)
{
    // setMin and setMax have no effect: the range stays 0 to 2 and the value starts at 0.
    CXYPad pad(CRect(0, 0, 10, 10));
    pad.setMin(-5);
    pad.setMax(9);
    EXPECT_EQ(pad.getMin(), 0.f);
    EXPECT_EQ(pad.getMax(), 2.f);
    EXPECT_EQ(pad.getValue(), 0.f);
}

// A 120 x 120 pad at (10, 10) with a 20-pixel handle: centres travel 100 pixels from 20 to 120.
CXYPad* makePad()
{
    auto* pad = new CXYPad(CRect(10, 10, 130, 130));
    pad->setRoundRectRadius(20);
    return pad;
}

TEST(XYPadTest, DragSendsPackedPointsInOneEdit)
{
    struct Case
    {
        CCoord x, y;
        float px, py;
    };
    // Centres run from 20 to 120, so a point maps as (p - 20) / 100: (70, 45) gives (0.5, 0.25),
    // and (0, 200) clamps to (0, 1).
    const Case cases[] = {{20, 20, 0, 0},
                          {70, 45, 0.5f, 0.25f},
                          {120, 120, 1, 1},
                          {0, 200, 0, 1},
                          {95, 30, 0.75f, 0.1f}};
    for (const Case& c : cases)
    {
        auto* pad = makePad();
        TestFrame t(pad);
        EXPECT_EQ(t.down(70, 70), kMouseEventHandled); // the centre
        EXPECT_EQ(t.move(c.x, c.y), kMouseEventHandled);
        EXPECT_EQ(t.up(c.x, c.y), kMouseEventHandled);
        float x = 0;
        float y = 0;
        CXYPad::calculateXY(pad->getValue(), x, y);
        EXPECT_NEAR(x, c.px, 1e-6) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.py, 1e-6) << c.x << "," << c.y;
        // The press at the centre already sends (0.5, 0.5), packed 0.50005; the drag then sends
        // the final point, and one begin and end bracket both.
        const Events expected = {"begin", "value 0.50005", "value " + RecordingListener::text(pad),
                                 "end"};
        EXPECT_EQ(t.listener.events, expected);
    }
}

TEST(XYPadTest, HandleIsDrawnAtThePoint)
{
    auto* pad = makePad();
    pad->setBackColor(kBlackCColor);
    pad->setFontColor(kRedCColor);
    // (0.5, 0.25) puts the handle centre at (70, 45); the other two probes share its column or row
    // but lie away from the handle.
    pad->setValue(CXYPad::calculateValue(0.5f, 0.25f));
    TestFrame t(pad);
    EXPECT_EQ(t.surface()->getPixel(70, 45), kRedCColor);
    EXPECT_NE(t.surface()->getPixel(70, 100), kRedCColor);
    EXPECT_NE(t.surface()->getPixel(30, 45), kRedCColor);
}

TEST(XYPadTest, CancelRestoresAndStopTrackingEndsTheEdit)
{
    auto* pad = makePad();
    TestFrame t(pad);
    t.down(70, 70);
    // Moving to (120, 20) sets (1, 0); cancel must restore the value from before the press and
    // still close the edit.
    t.move(120, 20);
    t.frame->onMouseCancel();
    EXPECT_EQ(pad->getValue(), 0.f);
    EXPECT_EQ(t.listener.events.back(), "end");
    EXPECT_FALSE(pad->isEditing());

    // With stop-tracking on, leaving the pad ends the edit itself and tells the frame that no
    // further moves are needed.
    pad->setStopTrackingOnMouseExit(true);
    t.listener.events.clear();
    t.down(70, 70);
    EXPECT_EQ(t.move(300, 300), kMouseMoveEventHandledButDontNeedMoreEvents);
    EXPECT_FALSE(pad->isEditing());
    EXPECT_EQ(t.listener.events.back(), "end");
}

TEST(XYPadTest, OnlyTheLeftButtonAlonePresses)
{
    TestFrame t(makePad());
    // Left together with middle is refused just like right alone, and neither opens an edit.
    EXPECT_EQ(t.down(70, 70, kLButton | kMButton), kMouseEventNotHandled);
    EXPECT_EQ(t.down(70, 70, kRButton), kMouseEventNotHandled);
    EXPECT_TRUE(t.listener.events.empty());
}

TEST(XYPadTest, WheelMovesYAndShiftX)
{
    auto* pad = makePad();
    pad->setValue(CXYPad::calculateValue(0.5f, 0.5f));
    TestFrame t(pad);
    // From (0.5, 0.5), one step up lowers y by 0.1 and two shifted steps down lower x by 0.2; the
    // two wheel calls produce six listener events in all.
    EXPECT_TRUE(t.wheel(70, 70, 1)); // up
    EXPECT_TRUE(t.wheel(70, 70, -2, kShift));
    float x = 0;
    float y = 0;
    CXYPad::calculateXY(pad->getValue(), x, y);
    EXPECT_NEAR(x, 0.3f, 1e-6);
    EXPECT_NEAR(y, 0.4f, 1e-6);
    EXPECT_EQ(t.listener.events.size(), 6u);
}

TEST(XYPadTest, NoInnerExtentNeverDivides)
{
    // A 20-pixel pad with a 20-pixel handle leaves zero travel, which the press must not divide
    // by.
    auto* pad = new CXYPad(CRect(10, 10, 30, 30));
    pad->setRoundRectRadius(20);
    TestFrame t(pad);
    t.down(20, 20);
    EXPECT_TRUE(std::isfinite(pad->getValue()));
    EXPECT_EQ(pad->getValue(), 0.f);
}

} // namespace
