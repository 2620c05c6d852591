/*
 * Tests CXYPadQX, a pad whose one float value packs an x and a y position, both in its track-pad
 * kind and in joystick mode, where points must lie inside a diamond. The Pad fixture builds a pad
 * with a recording listener attached, and tests drive it by calling press, move and release in
 * that order. padPoint turns fractions of the handle's 100-pixel travel into pad pixels. pack and
 * unpack work out the packing on their own, so expected values are computed rather than copied.
 * The drawing tests read the recorded shapes back to check the diamond, the cross and the handle
 * geometry.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "editor/control_test_support.h"
#include "editor/views/shape_recording_context.h"
#include "editor/views/xy_pad_qx.h"

using namespace control_test;

namespace
{
// A 110 x 110 pad at (10, 20) with a handle of diameter 10: the handle's centre travels 100
// pixels from 15 to 115 across and from 25 to 125 down.
const CRect kPadRect(10, 20, 120, 130);
constexpr CCoord kHandle = 10;

// Maps fractions of the travel to a pixel. For example, (0.5, 0.25) gives (10 + 5 + 50, 20 + 5 +
// 25) = (65, 50), which is the handle centre the drawing tests expect inside CRect(60, 45, 70,
// 55). Fractions outside 0..1 give points beyond the travel, and the clamping case relies on that.
CPoint padPoint(double x, double y)
{
    return CPoint(kPadRect.left + kHandle / 2 + x * 100, kPadRect.top + kHandle / 2 + y * 100);
}

// The packing, written again: x to three decimals, then y to three decimals times 1e-4.
float pack(float x, float y)
{
    // Rounds each coordinate to the nearest thousandth: (0.25, 0.75) gives 250 * 0.001 + 750 *
    // 1e-7 = 0.250075, and (1, 1) gives 1.0001. The tests compare its result with EXPECT_EQ, so it
    // must yield the very float the pad stores.
    return std::floor(x * 1000.f + 0.5f) * 0.001f + std::floor(y * 1000.f + 0.5f) * 1e-7f;
}

// What a pad controller writes to its two parameters.
void unpack(float v, float& x, float& y)
{
    // Rounding to thousandths recovers x because y adds at most 1000 * 1e-7 = 1e-4, which is below
    // half of 0.001.
    x = std::floor(v * 1000.f + 0.5f) * 0.001f;
    // The remainder is y's share. For example, 0.250075 - 0.25 = 0.000075, times 1e7 gives 750,
    // which rounds to 750 and becomes 0.75.
    y = std::floor((v - x) * 10000000.f + 0.5f) * 0.001f;
}

// Each case gets a fresh pad that is not dirty, with its listener attached. down, move and up
// default to the left button and forward to the pad's mouse handlers.
struct Pad
{
    explicit Pad(bool joystick) : pad(makeOwned<CXYPadQX>(kPadRect))
    {
        pad->joystickMode = joystick;
        pad->setRoundRectRadius(kHandle);
        pad->setListener(&listener);
        pad->setDirty(false); // as after its first draw
    }
    CMouseEventResult down(CPoint p, uint32 buttons = kLButton)
    {
        return pad->onMouseDown(p, CButtonState(buttons));
    }
    CMouseEventResult move(CPoint p, uint32 buttons = kLButton)
    {
        return pad->onMouseMoved(p, CButtonState(buttons));
    }
    // Release defaults to the origin point; no test that releases depends on where the release
    // happens.
    CMouseEventResult up(CPoint p = CPoint(), uint32 buttons = kLButton)
    {
        return pad->onMouseUp(p, CButtonState(buttons));
    }

    // Declared before pad, so it is destroyed after the pad, which holds its address from
    // setListener.
    RecordingListener listener;
    SharedPointer<CXYPadQX> pad;
};

// The diamond's vertices in unit coordinates, in the order left, top, right, bottom, as the
// drawing test also shows them.
const float kDiamondX[4] = {0.f, 0.5f, 1.f, 0.5f};
const float kDiamondY[4] = {0.5f, 0.f, 0.5f, 1.f};
} // namespace

TEST(XYPadQXTest, NewPadHoldsTheOriginInTheTrackPadKind)
{
    CXYPadQX pad(kPadRect);
    EXPECT_EQ(pad.getValue(), 0.f);
    EXPECT_FALSE(pad.joystickMode);
    EXPECT_FALSE(pad.isTracking());
    EXPECT_EQ(pad.getLastValidX(), 0.f);
    EXPECT_EQ(pad.getLastValidY(), 0.f);
    EXPECT_EQ(pad.getMax(), 2.f);
}

TEST(XYPadQXTest, PointInPolygonOnTheDiamond)
{
    const struct
    {
        float x, y;
        int inside;
    } cases[] = {
        {0.5f, 0.5f, 1},  {0.f, 0.5f, 1},    {0.25f, 0.25f, 1}, {0.25f, 0.75f, 1},
        {0.5f, 0.f, 0},   {1.f, 0.5f, 0},    {0.5f, 1.f, 0},    {0.f, 0.f, 0},
        {1.f, 1.f, 0},    {0.75f, 0.25f, 0}, {0.75f, 0.75f, 0}, {0.74f, 0.25f, 1},
        {-0.1f, 0.5f, 0}, {0.5f, 1.2f, 0},   {NAN, 0.5f, 0},    {INFINITY, 0.5f, 0},
    };
    // The expected results split the boundary. The left vertex (0, 0.5) counts as inside, while
    // the top, right and bottom vertices do not. (0.74, 0.25) is inside but (0.75, 0.25), on the
    // upper-right edge, is not. NaN and infinity must both be refused.
    for (const auto& c : cases)
        EXPECT_EQ(CXYPadQX::pointInPolygon(4, kDiamondX, kDiamondY, c.x, c.y), c.inside)
            << c.x << ", " << c.y;
}

TEST(XYPadQXTest, DragPacksThePointIntoTheValue)
{
    const struct
    {
        bool joystick;
        double x, y;
        float value;
    } cases[] = {
        {false, 0.25, 0.75, 0.250075f}, {false, 1.0, 1.0, 1.0001f},
        {false, 1.5, -0.5, 1.f}, // clamped to the square
        {true, 0.3, 0.6, 0.30006f},     {true, 0.5, 0.5, 0.50005f},
    };
    for (const auto& c : cases)
    {
        Pad p(c.joystick);
        EXPECT_EQ(p.down(padPoint(c.x, c.y)), kMouseEventHandled);
        // The near check compares with the decimal in the table. The exact check below compares
        // with the packing computed independently.
        EXPECT_NEAR(p.pad->getValue(), c.value, 1e-6) << c.joystick << " " << c.x << "," << c.y;
        // Clamps only the sides the cases go past: x above 1 and y below 0, so (1.5, -0.5) becomes
        // pack(1, 0) = 1.
        EXPECT_EQ(p.pad->getValue(), pack(std::min(1.0, c.x), std::max(0.0, c.y)));
    }
}

TEST(XYPadQXTest, JoystickKeepsTheLastAcceptedPointOutsideTheDiamond)
{
    Pad p(true);
    p.down(padPoint(0.0, 0.0)); // outside before anything was accepted: (0, 0), refused
    EXPECT_EQ(p.pad->getValue(), 0.f);
    p.move(padPoint(0.4, 0.4));
    const float inside = pack(0.4f, 0.4f);
    EXPECT_EQ(p.pad->getValue(), inside);
    p.move(padPoint(0.9, 0.1)); // out: the handle stays
    EXPECT_EQ(p.pad->getValue(), inside);
    EXPECT_FLOAT_EQ(p.pad->getLastValidX(), 0.4f);
    p.move(padPoint(0.5, 0.6)); // back in: it moves again
    EXPECT_EQ(p.pad->getValue(), pack(0.5f, 0.6f));
    p.up();
    // Only accepted points reach the listener. The refused press and the outside move add no value
    // event, so 0.40004 is pack(0.4, 0.4) and 0.50006 is pack(0.5, 0.6).
    EXPECT_EQ(p.listener.events, Events({"begin", "value 0.40004", "value 0.50006", "end"}));
}

TEST(XYPadQXTest, JoystickRefusesAPointThatPackingPutsOnTheRightEdge)
{
    Pad p(true);
    p.down(padPoint(0.5, 0.5));
    const float before = p.pad->getValue();
    p.move(padPoint(0.7496, 0.2497)); // inside before packing, (0.75, 0.25) after
    // The last valid coordinates keep the raw mouse point, but the diamond test is expected to run
    // on the packed point. After rounding that point is (0.75, 0.25), which the pointInPolygon
    // cases show as outside, so the value stays as it was.
    EXPECT_NEAR(p.pad->getLastValidX(), 0.7496f, 1e-5);
    EXPECT_NEAR(p.pad->getLastValidY(), 0.2497f, 1e-5);
    EXPECT_EQ(p.pad->getValue(), before);
}

TEST(XYPadQXTest, JoystickSetValueRefusesPointsOutsideTheDiamond)
{
    CXYPadQX pad(kPadRect);
    pad.joystickMode = true;
    pad.setValue(pack(0.5f, 0.5f));
    EXPECT_EQ(pad.getValue(), pack(0.5f, 0.5f));
    // pack(0, 0) is the top-left corner, which is outside the diamond, so even zero is refused
    // once a point inside is held.
    for (float outside : {pack(0.75f, 0.75f), pack(1.f, 1.f), pack(0.f, 0.f), NAN, INFINITY})
    {
        pad.setValue(outside);
        EXPECT_EQ(pad.getValue(), pack(0.5f, 0.5f)) << outside;
    }
}

TEST(XYPadQXTest, JoystickPressOutsideProposesTheLastMovedPointNotAnOutsideValue)
{
    Pad p(true);
    p.down(padPoint(0.3, 0.6));
    p.up();
    p.pad->setValue(pack(0.5f, 0.5f)); // from a parameter
    p.down(padPoint(0.95, 0.05));      // outside: the point the last move accepted
    // The press outside proposes the point the last drag accepted, (0.3, 0.6), and not the
    // parameter's (0.5, 0.5) or the outside point.
    EXPECT_EQ(p.pad->getValue(), pack(0.3f, 0.6f));
    p.up();
}

TEST(XYPadQXTest, JoystickStopsTrackingWhenTheMouseLeaves)
{
    Pad p(true);
    p.pad->setStopTrackingOnMouseExit(true);
    p.down(padPoint(0.5, 0.5));
    const float inside = p.pad->getValue();
    // The point (300, 300) is far outside the 10..120 by 20..130 rect; with stopping on exit
    // turned on, the move closes the edit and asks for no more moves.
    EXPECT_EQ(p.move(CPoint(300, 300)), kMouseMoveEventHandledButDontNeedMoreEvents);
    EXPECT_FALSE(p.pad->isEditing());
    EXPECT_TRUE(p.pad->isTracking()); // until the next release
    EXPECT_EQ(p.pad->getValue(), inside);
    p.up();
    EXPECT_FALSE(p.pad->isTracking());
}

TEST(XYPadQXTest, JoystickMoveTellsTheListenerButNotTheSubListeners)
{
    Pad p(true);
    RecordingListener sub;
    // A sub-listener is expected to see only the gesture's begin and end, while the value change
    // goes to the main listener alone.
    p.pad->registerControlListener(&sub);
    p.down(padPoint(0.5, 0.5));
    p.up();
    EXPECT_EQ(p.listener.events.size(), 3u); // begin, value, end
    EXPECT_EQ(sub.events, Events({"begin", "end"}));
}

TEST(XYPadQXTest, OnlyTheLeftButtonAlonePresses)
{
    for (bool joystick : {false, true})
    {
        // Any button other than the left, or the left together with another button, must be
        // refused with no listener event. Modifier keys such as shift and alt do not count as
        // buttons.
        for (uint32 buttons : {uint32(kRButton), uint32(kMButton), uint32(kLButton | kRButton),
                               uint32(kLButton | kButton4)})
        {
            Pad p(joystick);
            EXPECT_EQ(p.down(padPoint(0.5, 0.5), buttons), kMouseEventNotHandled) << buttons;
            EXPECT_FALSE(p.pad->isTracking());
            EXPECT_FALSE(p.pad->isEditing());
            EXPECT_TRUE(p.listener.events.empty());
        }
        Pad p(joystick);
        EXPECT_EQ(p.down(padPoint(0.5, 0.5), kLButton | kShift | kAlt), kMouseEventHandled);
        EXPECT_TRUE(p.pad->isTracking());
    }
}

TEST(XYPadQXTest, ReleaseAlwaysClearsTracking)
{
    Pad p(true);
    EXPECT_EQ(p.up(), kMouseEventHandled); // no press before it
    EXPECT_FALSE(p.pad->isTracking());
    p.down(padPoint(0.5, 0.5));
    EXPECT_TRUE(p.pad->isTracking());
    // A release reporting a different button still ends both tracking and the edit.
    EXPECT_EQ(p.up(CPoint(), kRButton), kMouseEventHandled);
    EXPECT_FALSE(p.pad->isTracking());
    EXPECT_FALSE(p.pad->isEditing());
}

TEST(XYPadQXTest, PressOpensAtMostOneEdit)
{
    Pad p(false);
    // An edit already opened from outside is not doubled by the press: the count stays at 1, and
    // the release closes it completely.
    p.pad->beginEdit();
    p.down(padPoint(0.5, 0.5));
    EXPECT_EQ(p.pad->getEditing(), 1);
    p.up();
    EXPECT_FALSE(p.pad->isEditing());
}

TEST(XYPadQXTest, TrackPadClampsOutsideValuesButStoresDragValuesUnchanged)
{
    Pad p(false);
    p.pad->setValue(1.5f); // x 1.5 -> 1
    EXPECT_EQ(p.pad->getValue(), pack(1.f, 0.f));
    p.down(padPoint(0.5, 0.5));
    p.pad->setValue(1.5f); // during a drag: unchanged
    EXPECT_EQ(p.pad->getValue(), 1.5f);
    p.up();
}

TEST(XYPadQXTest, PadParameterPadRoundTripKeepsValueHandleAndRegion)
{
    for (bool joystick : {false, true})
    {
        // All three points satisfy |x - 0.5| + |y - 0.5| <= 0.4, so they lie inside the diamond
        // and joystick mode accepts them as well.
        for (const CPoint& point : {padPoint(0.3, 0.6), padPoint(0.1, 0.5), padPoint(0.6, 0.3)})
        {
            Pad p(joystick);
            p.down(point);
            p.up();
            const float placed = p.pad->getValue();
            auto before = ShapeRecordingContext::create(200, 200);
            p.pad->draw(before);
            float x = 0.f;
            float y = 0.f;
            unpack(placed, x, y); // the two parameters
            Pad reopened(joystick);
            reopened.pad->setValue(pack(x, y)); // set back from the parameters
            EXPECT_EQ(reopened.pad->getValue(), placed) << joystick;
            auto after = ShapeRecordingContext::create(200, 200);
            reopened.pad->draw(after);
            ASSERT_FALSE(after->shapes.empty());
            // The last shape drawn is the handle, so equal rects show that the restored value puts
            // the handle on the same pixels.
            EXPECT_EQ(after->shapes.back().rect, before->shapes.back().rect) << "the handle";
        }
    }
}

TEST(XYPadQXTest, ZeroExtentNeverStoresANonNumber)
{
    for (bool joystick : {false, true})
    {
        auto pad = makeOwned<CXYPadQX>(CRect(0, 0, 10, 10));
        pad->joystickMode = joystick;
        pad->setRoundRectRadius(10); // no travel for the handle
        CPoint where(5, 5);
        // With zero travel, turning a pixel into a fraction has nothing to divide by. The pad must
        // still store finite values, and setValue(NAN) must not store NaN.
        pad->onMouseDown(where, CButtonState(kLButton));
        EXPECT_TRUE(std::isfinite(pad->getValue())) << joystick;
        EXPECT_TRUE(std::isfinite(pad->getLastValidX()));
        pad->setValue(NAN);
        EXPECT_TRUE(std::isfinite(pad->getValue()));
    }
}

TEST(XYPadQXTest, JoystickPaintsDiamondCrossAndHandle)
{
    CXYPadQX pad(kPadRect);
    pad.joystickMode = true;
    pad.setRoundRectRadius(kHandle);
    // The back colour fills the diamond, the frame colour strokes it, and the font colour fills
    // the handle.
    pad.setBackColor(CColor(1, 2, 3, 255));
    pad.setFrameColor(CColor(4, 5, 6, 255));
    pad.setFontColor(CColor(7, 8, 9, 255));
    pad.setValue(pack(0.5f, 0.25f));
    auto context = ShapeRecordingContext::create(200, 200);
    pad.draw(context);
    ASSERT_EQ(context->shapes.size(), 4u);
    const auto& diamond = context->shapes[0];
    EXPECT_EQ(diamond.kind, "polygon");
    // The vertices sit at the rect's edges and midpoints: (10 + 120) / 2 = 65 and (20 + 130) / 2 =
    // 75, and the path closes back on the left vertex.
    EXPECT_EQ(diamond.points,
              (std::vector<CPoint>{{10, 75}, {65, 20}, {120, 75}, {65, 130}, {10, 75}}));
    EXPECT_EQ(diamond.style, kDrawFilledAndStroked);
    EXPECT_EQ(diamond.lineWidth, 2);
    EXPECT_EQ(diamond.fill, CColor(1, 2, 3, 255));
    EXPECT_EQ(diamond.frame, CColor(4, 5, 6, 255));
    // Next come the vertical and horizontal lines of the cross through the centre, drawn at width
    // 1.
    EXPECT_EQ(context->shapes[1].points, (std::vector<CPoint>{{65, 20}, {65, 130}}));
    EXPECT_EQ(context->shapes[2].points, (std::vector<CPoint>{{10, 75}, {120, 75}}));
    EXPECT_EQ(context->shapes[2].lineWidth, 1);
    const auto& handle = context->shapes[3];
    EXPECT_EQ(handle.kind, "ellipse");
    EXPECT_EQ(handle.style, kDrawFilled);
    EXPECT_EQ(handle.fill, CColor(7, 8, 9, 255));
    EXPECT_EQ(handle.drawMode, kAntiAliasing);
    EXPECT_EQ(handle.rect, CRect(60, 45, 70, 55)); // 0.5 and 0.25 of the 100-pixel travel
}

TEST(XYPadQXTest, TrackPadPaintsAsTheLibraryPad)
{
    CXYPadQX pad(kPadRect);
    pad.setRoundRectRadius(kHandle);
    pad.setValue(pack(0.5f, 0.25f));
    auto context = ShapeRecordingContext::create(200, 200);
    pad.draw(context);
    ASSERT_FALSE(context->shapes.empty());
    // In the track-pad kind only the handle is checked. It lands on the same pixels as in joystick
    // mode for the same value.
    EXPECT_EQ(context->shapes.back().kind, "ellipse");
    EXPECT_EQ(context->shapes.back().rect, CRect(60, 45, 70, 55));
}
