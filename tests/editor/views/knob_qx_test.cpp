/*
 * Exercises an image-strip knob in two ways: how its value selects and snaps an image when drawn,
 * and how presses, drags and cancels inside a test frame become begin, value and end events.
 * newKnob builds a 63-image knob whose default is 0.5, and imageOffset restates the offset rule so
 * drawn offsets can be compared against it. KnobInFrame places a knob in a TestFrame whose editor
 * answers a chosen knob mode, then forwards pointer events at given coordinates and button states.
 * The drag cases cover the linear rate of 200 pixels per range, the fine rate of 300, the circular
 * arc and its sticky ends.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "editor/control_test_support.h"
#include "editor/recording_draw_context.h"
#include "editor/views/knob_qx.h"

using namespace control_test;

namespace
{
// "knobs": 63 images of 64 pixels.
constexpr int32 kImages = 63;
constexpr CCoord kImage = 64;
const CRect kRect(0, 0, 64, 64); // centre (32, 32)

// Returns a raw pointer; tests either adopt it into a SharedPointer or pass it to KnobInFrame.
CKnobQX* newKnob(bool quantize = false)
{
    auto* knob =
        new CKnobQX(kRect, nullptr, 9, kImages, kImage,
                    makeOwned<CBitmap>(CResourceDescription("knobs.png")), CPoint(), quantize);
    knob->setDefaultValue(0.5f);
    return knob;
}

// The image offset for a value, written again from the rule.
CCoord imageOffset(double v)
{
    // Rounds the position down to a whole image: for 0.6, 64 * 62 * 0.6 = 2380.8 floors to 2380,
    // and removing 2380 mod 64 = 12 gives 2368, the 38th image; a value of 1 gives 3968, the last
    // one.
    const double y = std::floor(kImage * (kImages - 1) * v);
    return y - std::fmod(y, kImage);
}

CCoord drawnOffset(CKnobQX& knob)
{
    auto context = RecordingDrawContext::create(100, 100);
    knob.draw(context);
    EXPECT_EQ(context->draws.size(), 1u);
    // Yields -1 when nothing was drawn, so a missing draw also fails the offset comparison.
    return context->draws.empty() ? -1 : context->draws[0].sourceOffset.y;
}

// A knob in a frame whose editor answers a knob mode.
struct KnobInFrame
{
    // The default argument makes a new knob for each fixture; editor is declared before frame, so
    // its address is valid when frame is built.
    explicit KnobInFrame(int32 mode, CKnobQX* knob = newKnob())
        : editor(mode)
        , knob(knob)
        , frame(knob, CRect(0, 0, 400, 400), &editor)
    {
        // Clears whatever the listener recorded during setup, so tests compare only the events of
        // their own calls.
        frame.listener.events.clear();
    }
    CMouseEventResult down(CCoord x, CCoord y, uint32 buttons = kLButton)
    {
        CPoint p(x, y);
        return knob->onMouseDown(p, CButtonState(buttons));
    }
    CMouseEventResult move(CCoord x, CCoord y, uint32 buttons = kLButton)
    {
        CPoint p(x, y);
        return knob->onMouseMoved(p, CButtonState(buttons));
    }
    CMouseEventResult up()
    {
        CPoint p;
        return knob->onMouseUp(p, CButtonState(kLButton));
    }

    KnobModeEditor editor;
    CKnobQX* knob;
    TestFrame frame;
};
} // namespace

// Drawing a snapping knob rounds the value down to whole steps and writes it back. With 4 steps,
// 0.6 becomes floor(2.4) / 4 = 0.5, and with 10 steps 0.37 becomes 0.3. With one step only exactly
// 1 escapes 0.
TEST(KnobQXTest, DrawingSnapsAndKeepsTheSnappedValue)
{
    const struct
    {
        float steps, value, snapped;
    } cases[] = {
        {1.f, 0.6f, 0.f},    {1.f, 0.99f, 0.f}, {1.f, 1.f, 1.f},     {4.f, 0.6f, 0.5f},
        {4.f, 0.75f, 0.75f}, {4.f, 0.2f, 0.f},  {10.f, 0.37f, 0.3f}, {0.f, 0.6f, 0.6f},
        {-2.f, 0.6f, 0.6f}, // no steps: nothing to snap to
    };
    for (const auto& c : cases)
    {
        auto knob = SharedPointer<CKnobQX>::adopt(newKnob(true));
        knob->setQuantizeSteps(c.steps);
        knob->setValue(c.value);
        EXPECT_EQ(drawnOffset(*knob), imageOffset(c.snapped)) << c.steps << " " << c.value;
        EXPECT_FLOAT_EQ(knob->getValue(), c.snapped);
    }
}

// Without snapping the value is left as set. The inverse flag draws the image for 1 - 0.25 = 0.75,
// and after the minimum is lowered a negative value still draws offset 0.
TEST(KnobQXTest, DrawingWithoutSnappingShowsTheValuesImage)
{
    for (float value : {0.f, 0.6f, 0.999f, 1.f})
    {
        auto knob = SharedPointer<CKnobQX>::adopt(newKnob(false));
        knob->setValue(value);
        EXPECT_EQ(drawnOffset(*knob), imageOffset(value)) << value;
        EXPECT_EQ(knob->getValue(), value);
    }
    auto knob = SharedPointer<CKnobQX>::adopt(newKnob(false));
    knob->setInverseBitmap(true);
    knob->setValue(0.25f);
    EXPECT_EQ(drawnOffset(*knob), imageOffset(0.75));
    knob->setMin(-1.f);
    knob->setValue(-0.5f);
    EXPECT_EQ(drawnOffset(*knob), 0); // a negative value draws the first image
}

// An image height of half a pixel gives offset 0 even at the top value.
TEST(KnobQXTest, ImageHeightBelowAPixelDrawsTheFirstImage)
{
    auto knob =
        makeOwned<CKnobQX>(kRect, nullptr, 9, kImages, 0.5,
                           makeOwned<CBitmap>(CResourceDescription("knobs.png")), CPoint(), false);
    knob->setValue(1.f);
    EXPECT_EQ(drawnOffset(*knob), 0);
}

// With the standard set only Control alone resets to the default, and with the alternate set only
// Alt alone. A reset is a whole edit of begin, the default 0.5 and end, and it tells the caller
// that no moves or release are wanted. Any other combination just opens an edit and keeps 0.2.
TEST(KnobQXTest, DefaultValueClickByModifierSet)
{
    const struct
    {
        bool alternate;
        uint32 modifiers;
        bool reset;
    } cases[] =
        {
            {false, kControl, true},
            {false, kShift, false},
            {false, kAlt, false},
            {false, kControl | kShift, false},
            {false, kControl | kAlt, false},
            {true, kAlt, true},
            {true, kControl, false},
            {true, kAlt | kShift, false}, // swaps the drag mode instead
            {true, kControl | kShift, false},
        };
    for (const auto& c : cases)
    {
        KnobInFrame k(kLinearMode);
        k.knob->setAlternateModifiers(c.alternate);
        k.knob->setValue(0.2f);
        const CMouseEventResult result = k.down(32, 32, kLButton | c.modifiers);
        const Events expected = c.reset ? Events({"begin", "value 0.5", "end"}) : Events({"begin"});
        EXPECT_EQ(result,
                  c.reset ? kMouseDownEventHandledButDontNeedMovedOrUpEvents : kMouseEventHandled)
            << c.alternate << " " << c.modifiers;
        EXPECT_EQ(k.frame.listener.events, expected) << c.alternate << " " << c.modifiers;
        EXPECT_EQ(k.knob->getValue(), c.reset ? 0.5f : 0.2f);
    }
}

// A reset while already at 0.5 still opens and closes an edit but sends no value.
TEST(KnobQXTest, DefaultValueClickAtTheDefaultIsAnEmptyEdit)
{
    KnobInFrame k(kLinearMode);
    k.knob->setValue(0.5f);
    EXPECT_EQ(k.down(32, 32, kLButton | kControl),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(k.frame.listener.events, Events({"begin", "end"}));
}

// Unlike the kick button, any second button held with the left one refuses the press entirely.
TEST(KnobQXTest, OnlyTheLeftButtonAlonePresses)
{
    for (uint32 buttons :
         {uint32(kRButton), uint32(kLButton | kRButton), uint32(kLButton | kMButton)})
    {
        KnobInFrame k(kLinearMode);
        EXPECT_EQ(k.down(32, 32, buttons), kMouseEventNotHandled);
        EXPECT_FALSE(k.knob->isEditing());
        EXPECT_TRUE(k.frame.listener.events.empty());
    }
}

// Right and up distances add: over 200 pixels, a move 50 right and 50 up is 100 pixels, which is
// half the range. The fine key is Shift normally and Control with the alternate set, and beyond
// the end the value is clamped at 1.
TEST(KnobQXTest, LinearDragCoversTheRangeIn200PixelsOr300WithTheFineKey)
{
    const struct
    {
        bool alternate;
        uint32 fine;
        double pixels; // for the whole range
    } cases[] = {
        {false, 0, 200},       {false, kShift, 300}, {true, 0, 200},
        {true, kControl, 300}, {true, kShift, 200}, // Shift is no fine key with the alternate set
    };
    for (const auto& c : cases)
    {
        KnobInFrame k(kLinearMode);
        k.knob->setAlternateModifiers(c.alternate);
        k.knob->setValue(0.f);
        k.knob->setDirty(false);
        const uint32 buttons = kLButton | c.fine;
        k.down(32, 32, buttons);
        k.move(32 + c.pixels / 4, 32 - c.pixels / 4, buttons); // right and up both count
        EXPECT_NEAR(k.knob->getValue(), 0.5f, 1e-6) << c.alternate << " " << c.fine;
        k.move(32 + c.pixels, 32, buttons);
        EXPECT_FLOAT_EQ(k.knob->getValue(), 1.f);
        k.move(32 + 2 * c.pixels, 32, buttons); // held at the end
        EXPECT_FLOAT_EQ(k.knob->getValue(), 1.f);
        k.up();
        EXPECT_EQ(k.frame.listener.events.back(), "end");
    }
}

// A change of the fine key takes effect only after the first move that actually moves under the
// new state, both when pressing and when letting go; a move to the same point does not count, as
// the traced sums show.
TEST(KnobQXTest, FineKeyChangeMidDragDoesNotJump)
{
    KnobInFrame k(kLinearMode);
    k.knob->setValue(0.f);
    k.knob->setDirty(false);
    k.down(100, 100);
    k.move(140, 100);
    EXPECT_NEAR(k.knob->getValue(), 0.2f, 1e-6);
    k.move(140, 100, kLButton | kShift); // the same point: nothing happens
    k.move(141, 100, kLButton | kShift); // the key's first move still at the plain rate
    EXPECT_NEAR(k.knob->getValue(), 41.f / 200.f, 1e-6);
    k.move(171, 100, kLButton | kShift); // then 300 pixels for the range
    EXPECT_NEAR(k.knob->getValue(), 41.f / 200.f + 30.f / 300.f, 1e-6);
    k.move(172, 100); // released: continues from there, first at the fine rate
    EXPECT_NEAR(k.knob->getValue(), 41.f / 200.f + 31.f / 300.f, 1e-6);
    k.move(182, 100);
    EXPECT_NEAR(k.knob->getValue(), 41.f / 200.f + 31.f / 300.f + 10.f / 200.f, 1e-6);
}

// A derived type writes zoomFactor directly so that zero and negative factors can be set; both
// must give 0.5 after a 100-pixel Shift drag on a knob without a bitmap.
TEST(KnobQXTest, ZoomFactorOfZeroCountsAsOne)
{
    struct ZeroZoomKnob : CKnobQX
    {
        using CKnobQX::CKnobQX;
        void forceZoom(float factor) { zoomFactor = factor; }
    };
    for (float zoom : {0.f, -2.f})
    {
        auto* knob = new ZeroZoomKnob(kRect, nullptr, 9, kImages, kImage, nullptr, CPoint(), false);
        knob->forceZoom(zoom);
        KnobInFrame k(kLinearMode, knob);
        k.knob->setValue(0.f);
        k.down(100, 100, kLButton | kShift);
        k.move(200, 100, kLButton | kShift);
        EXPECT_NEAR(k.knob->getValue(), 0.5f, 1e-6) << zoom;
    }
}

// Alt held at the press swaps the editor's mode. A linear drag 20 pixels right from the top gives
// 20 / 200 = 0.1, while a circular one follows the angle past 0.5. Mode 1 behaves like
// kCircularMode in these cases.
TEST(KnobQXTest, AltSwapsLinearAndCircularAtThePress)
{
    const struct
    {
        int32 mode;
        bool alt;
        bool linear;
    } cases[] = {
        {kLinearMode, false, true},  {kLinearMode, true, false}, {kCircularMode, false, false},
        {kCircularMode, true, true}, {1, false, false},          {1, true, true},
    };
    for (const auto& c : cases)
    {
        KnobInFrame k(c.mode);
        k.knob->setValue(0.f);
        const uint32 buttons = kLButton | (c.alt ? kAlt : 0u);
        k.down(32, 0, buttons); // the top of the arc: 0.5 when circular
        k.move(52, 0, buttons); // 20 pixels right: 0.1 more when linear
        if (c.linear)
            EXPECT_NEAR(k.knob->getValue(), 0.1f, 1e-6) << c.mode << " " << c.alt;
        else
            EXPECT_GT(k.knob->getValue(), 0.55f) << c.mode << " " << c.alt;
    }
}

TEST(KnobQXTest, CircularDragSticksAtTheEndsOfTheArc)
{
    KnobInFrame k(kCircularMode);
    k.knob->setValue(0.5f);
    k.down(32, 0);  // top: 0.5
    k.move(64, 32); // right: 225 of 270 degrees
    EXPECT_NEAR(k.knob->getValue(), 225.f / 270.f, 1e-5);
    k.move(60, 60); // lower right: the end of the arc
    EXPECT_NEAR(k.knob->getValue(), 1.f, 1e-5);
    k.move(28, 64); // into the gap, nearer the start
    EXPECT_EQ(k.knob->getValue(), 1.f);
    k.move(4, 60); // the start of the arc: still stuck
    EXPECT_EQ(k.knob->getValue(), 1.f);
    k.move(64, 33); // back within half the range: follows again
    EXPECT_LT(k.knob->getValue(), 0.9f);
    k.up();
}

// Moves count only inside an edit: before the press and after the release they are refused. A move
// to the press point is handled but sends no value.
TEST(KnobQXTest, MovesNeedAnOpenEditAndANewPoint)
{
    KnobInFrame k(kLinearMode);
    EXPECT_EQ(k.move(50, 50), kMouseEventNotHandled);
    k.knob->setValue(0.f);
    k.knob->setDirty(false);
    k.down(100, 100);
    EXPECT_EQ(k.move(100, 100), kMouseEventHandled);
    EXPECT_EQ(k.frame.listener.events, Events({"begin"}));
    k.up();
    EXPECT_EQ(k.move(120, 100), kMouseEventNotHandled);
    EXPECT_EQ(k.frame.listener.events, Events({"begin", "end"}));
}

// 100 pixels add 0.5 to 0.2; cancel puts back the value from the press and sends it just before
// end.
TEST(KnobQXTest, CancelRestoresTheValueOfThePress)
{
    KnobInFrame k(kLinearMode);
    k.knob->setValue(0.2f);
    k.knob->setDirty(false);
    k.down(100, 100);
    k.move(200, 100);
    EXPECT_NEAR(k.knob->getValue(), 0.7f, 1e-6);
    EXPECT_EQ(k.knob->onMouseCancel(), kMouseEventHandled);
    EXPECT_FLOAT_EQ(k.knob->getValue(), 0.2f);
    EXPECT_FALSE(k.knob->isEditing());
    EXPECT_EQ(k.frame.listener.events.back(), "end");
    EXPECT_EQ(k.frame.listener.events[k.frame.listener.events.size() - 2], "value 0.2");
}

// Values sent while dragging are not snapped: 30 pixels give 0.15, though four steps would snap
// that to 0.
TEST(KnobQXTest, SnappedKnobSendsUnsnappedValuesWhileDragged)
{
    KnobInFrame k(kLinearMode, newKnob(true));
    k.knob->setQuantizeSteps(4.f);
    k.knob->setValue(0.f);
    k.knob->setDirty(false);
    k.down(100, 100);
    k.move(130, 100);
    EXPECT_EQ(k.frame.listener.events.back(), "value 0.15");
}
