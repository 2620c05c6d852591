/*
 * Checks CVuMeterQX in its two kinds: an analog needle that shows one frame of a vertical strip,
 * and an LED bar drawn as an off part and an on part split at the lit extent. Draws go to a
 * RecordingDrawContext, and tests compare where each bitmap lands and which source offset it reads
 * from. Each test sets the value and the held old value, with or without a detector, and then
 * draws. A falling value loses the decrease step on each draw, and a detector, when one is set up,
 * advances its envelope once per draw. Tests recompute the expected numbers from those rules.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "editor/control_test_support.h"
#include "editor/recording_draw_context.h"
#include "editor/views/vu_meter_qx.h"

using namespace control_test;

namespace
{
// The product's needle: a 122 x 65 view over a strip of 80 frames of 65 pixels.
constexpr CCoord kFrame = 65;
// Eighty frames give the needle 79 steps, so full scale reads from 79 * 65 = 5135.
constexpr int kFrames = 80;
const CRect kNeedleRect(0, 0, 122, 65);
// LED bitmaps: 17 x 85 (vertical) and 85 x 17 (horizontal).
constexpr int kLeds = 5;

SharedPointer<CBitmap> bitmap(const char* name)
{
    return makeOwned<CBitmap>(CResourceDescription(name));
}

// One strip serves as the on bitmap, the off bitmap and the background of an analog, vertical
// meter.
SharedPointer<CVuMeterQX> needle(bool inverted)
{
    auto strip = bitmap("medanalogvumeter.png");
    auto meter =
        makeOwned<CVuMeterQX>(kNeedleRect, strip, strip, kFrames, inverted, true, kVertical);
    meter->setBackground(strip);
    return meter;
}

// Draws once and answers the bitmap draws.
std::vector<RecordingDrawContext::BitmapDraw> drawOnce(CVuMeterQX& meter)
{
    auto context = RecordingDrawContext::create(200, 200);
    meter.draw(context);
    return context->draws;
}

// Shows `value` as it is (an unset detector, nothing held above it).
CCoord needleOffsetAt(CVuMeterQX& meter, float value)
{
    meter.setValue(value);
    // Setting the old value equal to the value leaves nothing to fall from.
    meter.setOldValue(value);
    const auto draws = drawOnce(meter);
    EXPECT_EQ(draws.size(), 1u);
    // -1 marks a missing draw so that the comparison fails.
    return draws.empty() ? -1 : draws[0].sourceOffset.y;
}
} // namespace

TEST(VuMeterQXTest, ConstructionKeepsTheKindAndTheProductsNeedleGeometry)
{
    auto meter = needle(false);
    EXPECT_EQ(meter->frameHeight, 65.0);
    EXPECT_EQ(meter->frameCount, 80.0);
    // The needle geometry is 65-pixel frames, 80 of them, with frame 52 as the rest frame.
    EXPECT_EQ(meter->zeroFrame, 52.0);
    EXPECT_TRUE(meter->isAnalogMeter());
    EXPECT_FALSE(meter->isInverted());
    EXPECT_EQ(meter->getNbLed(), kFrames);
    EXPECT_EQ(meter->getStyle(), kVertical);
    EXPECT_EQ(meter->getDecreaseStepValue(), 0.1f);
}

// Offsets are whole frames. For example, 0.5 gives floor(0.5 * 79) = 39, and 39 * 65 = 2535.
TEST(VuMeterQXTest, NeedleShowsTheFrameOfTheLevel)
{
    const struct
    {
        bool inverted;
        float level;
        CCoord y;
    } cases[] = {
        {false, 0.f, 0},    {false, 0.5f, 2535},
        {false, 1.f, 5135}, {true, 0.f, 3315}, // frame 51, not 52
        {true, 1.f, 0},     {false, 0.25f, kFrame * std::floor(0.25 * 79)},
    };
    for (const auto& c : cases)
    {
        auto meter = needle(c.inverted);
        EXPECT_EQ(needleOffsetAt(*meter, c.level), c.y) << c.inverted << " " << c.level;
    }
}

TEST(VuMeterQXTest, NeedleDrawsTheWholeViewWithFullAlpha)
{
    auto meter = needle(false);
    // The needle's single draw covers the whole moved view at full alpha.
    meter->setViewSize(CRect(390, 310, 512, 375));
    meter->setValue(1.f);
    meter->setOldValue(1.f);
    const auto draws = drawOnce(*meter);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].resource, "medanalogvumeter.png");
    EXPECT_EQ(draws[0].surfaceRect, CRect(390, 310, 512, 375));
    EXPECT_EQ(draws[0].alpha, 1.f);
}

// Each draw advances the envelope once. The expected offset scales the envelope to the 5135-pixel
// range and drops the part below a whole frame. An envelope of 0.5, for example, gives v = 2567,
// less 2567 mod 65 = 32, so 2535.
TEST(VuMeterQXTest, EachDrawStepsTheDetectorOnce)
{
    auto meter = needle(false);
    meter->initDetector(20.f, 10.f, 200.f, true, 0, false);
    meter->setValue(1.f);
    meter->setOldValue(1.f);
    // Attack steps from rest, written again: e = c (e - 1) + 1 in single precision.
    const float c = static_cast<float>(std::exp(-1002.39343 / 200.0));
    float envelope = 0.f;
    for (int draw = 1; draw <= 5; ++draw)
    {
        envelope = c * (envelope - 1.f) + 1.f;
        const double v = std::floor(envelope * (79 * kFrame));
        EXPECT_EQ(drawOnce(*meter)[0].sourceOffset.y, v - std::fmod(v, kFrame)) << draw;
    }
    EXPECT_EQ(envelope, 1.f); // the needle has reached the last frame
    EXPECT_EQ(drawOnce(*meter)[0].sourceOffset.y, 5135);
    meter->initDetector(20.f, 10.f, 200.f, true, 0, false); // and starts again from rest
    // Re-initialising the detector puts its envelope back to 0.
    EXPECT_EQ(meter->getDetector().envelope, 0.f);
}

TEST(VuMeterQXTest, FallingNeedleFollowsTheHeldValueThroughTheRelease)
{
    auto meter = needle(false);
    meter->initDetector(20.f, 10.f, 200.f, true, 0, false);
    meter->setValue(1.f);
    meter->setOldValue(1.f);
    for (int i = 0; i < 6; ++i)
        drawOnce(*meter); // settles at the top
    meter->setValue(0.f);
    // Written again: the held value drops by 0.1 a draw, the envelope releases towards it.
    const float attack = static_cast<float>(std::exp(-1002.39343 / 200.0));
    const float release = static_cast<float>(std::exp(-1002.39343 / 4000.0));
    float held = 1.f;
    float envelope = meter->getDetector().envelope;
    for (int draw = 1; draw <= 15; ++draw)
    {
        // The held value falls by 0.1 per draw. The envelope moves toward it with the attack
        // coefficient while the held value is above the envelope and with the release coefficient
        // otherwise, clamped to 0..1.
        held = std::max(0.f, held - 0.1f);
        const float c = held > envelope ? attack : release;
        envelope = std::min(1.f, std::max(0.f, c * (envelope - held) + held));
        const double v = std::floor(envelope * (79 * kFrame));
        EXPECT_EQ(drawOnce(*meter)[0].sourceOffset.y, v - std::fmod(v, kFrame)) << draw;
        // The old value reported after each draw is the held value.
        EXPECT_NEAR(meter->getOldValue(), held, 1e-6) << draw;
    }
}

// Each bad geometry must still give an offset on the 80-frame strip. Heights below a pixel, counts
// below one frame and values that are not a number read from the top. A rest frame past the end
// reads the last frame, 5135, and a negative rest frame reads the first. Counts above 80 stop at
// 5135, while 1e12 gives 0.
TEST(VuMeterQXTest, OddNeedleGeometryStaysOnTheStrip)
{
    const struct
    {
        const char* what;
        bool inverted;
        double height, count, zero;
        float level;
        CCoord y;
    } cases[] = {
        {"no frame height", false, 0.0, 80, 52, 1.f, 0},
        {"negative frame height", false, -5.0, 80, 52, 1.f, 0},
        {"frame height below a pixel", false, 0.5, 80, 52, 1.f, 0},
        {"no frames", true, 65.0, 0, 52, 0.f, 0},
        {"a fraction of a frame", false, 65.0, 0.5, 52, 1.f, 0},
        {"rest frame past the strip", true, 65.0, 80, 200, 0.f, 5135},
        {"negative rest frame", true, 65.0, 80, -40, 0.f, 0},
        {"more frames than the strip", false, 65.0, 100, 52, 1.f, 5135},
        {"fractional frame count", false, 65.0, 80.5, 52, 1.f, 5135},
        {"frame count beyond any strip", false, 65.0, 1e12, 52, 1.f, 0},
        {"frame height that is no number", false, NAN, 80, 52, 1.f, 0},
        {"rest frame that is no number", true, 65.0, 80, NAN, 0.5f, 0},
    };
    for (const auto& c : cases)
    {
        auto meter = needle(c.inverted);
        meter->frameHeight = c.height;
        meter->frameCount = c.count;
        meter->zeroFrame = c.zero;
        EXPECT_EQ(needleOffsetAt(*meter, c.level), c.y) << c.what;
    }
}

TEST(VuMeterQXTest, NegativeValueShowsTheFirstFrame)
{
    auto meter = needle(false);
    meter->setMin(-1.f);
    meter->initDetector(20.f, 0.f, 0.f, true, 0, false);
    // A negative value with a minimum of -1 still reads the first frame.
    EXPECT_EQ(needleOffsetAt(*meter, -0.5f), 0); // the detector sees |held| = 0.5
}

// Without an on bitmap neither kind draws anything, and the held value is not lowered either.
TEST(VuMeterQXTest, NothingIsDrawnWithoutAnOnBitmap)
{
    auto strip = bitmap("medanalogvumeter.png");
    for (bool analog : {false, true})
    {
        auto meter =
            makeOwned<CVuMeterQX>(kNeedleRect, nullptr, strip, kFrames, false, analog, kVertical);
        meter->setOldValue(1.f);
        meter->setValue(0.3f);
        EXPECT_TRUE(drawOnce(*meter).empty()) << analog;
        EXPECT_EQ(meter->getOldValue(), 1.f) << "nothing held either";
    }
}

// The on bitmap given to the constructor becomes the background. Clearing the background also
// clears the on bitmap, after which nothing is drawn.
TEST(VuMeterQXTest, TheNeedleStripIsTheBackground)
{
    auto strip = bitmap("medanalogvumeter.png");
    auto meter =
        makeOwned<CVuMeterQX>(kNeedleRect, strip, nullptr, kFrames, false, true, kVertical);
    EXPECT_EQ(meter->getBackground(), strip.get());
    meter->setValue(1.f);
    EXPECT_FALSE(drawOnce(*meter).empty());
    meter->setBackground(nullptr);
    EXPECT_EQ(meter->getOnBitmap(), nullptr);
    EXPECT_TRUE(drawOnce(*meter).empty());
}

namespace
{
// Pixels of `extent` lit for a fraction, rounded to whole LEDs, written again from the rule.
CCoord ledPixels(float fraction, CCoord extent, int leds = kLeds)
{
    // For example, level 0.62 on 5 LEDs gives trunc(3.1 + 0.5) = 3 LEDs, and 85 * 0.6 = 51 pixels.
    // Less than one pixel counts as none.
    const float n = static_cast<float>(leds);
    const double t = std::trunc(extent * (std::trunc(n * fraction + 0.5f) / n) + 0.5);
    return t < 1 ? 0 : t;
}

struct LedDraws
{
    CRect off, on;
    CPoint offSource, onSource;
};

// The off part is drawn first and the on part second. A wrong count answers empty rectangles so
// that the expectations fail.
LedDraws drawLeds(CVuMeterQX& meter)
{
    const auto draws = drawOnce(meter);
    EXPECT_EQ(draws.size(), 2u);
    if (draws.size() != 2)
        return {};
    return {draws[0].surfaceRect, draws[1].surfaceRect, draws[0].sourceOffset,
            draws[1].sourceOffset};
}
} // namespace

// The split point t is measured from the top or left. Plain vertical and inverted horizontal count
// the unlit fraction, so at 0.62 the unlit 0.38 rounds to 2 LEDs, t = 34, and the on part spans
// 34..85. The other two count the lit fraction. Each part reads its bitmap at the same offset
// where it is drawn.
TEST(VuMeterQXTest, LedBarSplitsAtTheLitExtentByStyleAndDirection)
{
    const CRect v(0, 0, 17, 85);
    const CRect h(0, 0, 85, 17);
    for (float level : {0.f, 0.3f, 0.5f, 0.62f, 1.f})
    {
        // Vertical, plain: lit from the bottom.
        {
            auto m = makeOwned<CVuMeterQX>(v, bitmap("vuledoff.png"), bitmap("vuledoffinv.png"),
                                           kLeds, false, false, kVertical);
            m->setValue(level);
            m->setOldValue(level);
            const CCoord t = ledPixels(1.f - level, 85);
            const LedDraws d = drawLeds(*m);
            EXPECT_EQ(d.on, CRect(0, t, 17, 85)) << level;
            EXPECT_EQ(d.onSource, CPoint(0, t));
            EXPECT_EQ(d.off, CRect(0, 0, 17, t));
            EXPECT_EQ(d.offSource, CPoint(0, 0));
        }
        // Vertical, inverted: lit from the top.
        {
            auto m = makeOwned<CVuMeterQX>(v, bitmap("vuledoff.png"), bitmap("vuledoffinv.png"),
                                           kLeds, true, false, kVertical);
            m->setValue(level);
            m->setOldValue(level);
            const CCoord t = ledPixels(level, 85);
            const LedDraws d = drawLeds(*m);
            EXPECT_EQ(d.on, CRect(0, 0, 17, t)) << level;
            EXPECT_EQ(d.onSource, CPoint(0, 0));
            EXPECT_EQ(d.off, CRect(0, t, 17, 85));
            EXPECT_EQ(d.offSource, CPoint(0, t));
        }
        // Horizontal, plain: lit from the left.
        {
            auto m = makeOwned<CVuMeterQX>(h, bitmap("horizvuledoff.png"),
                                           bitmap("horizvuledoffinv.png"), kLeds, false, false,
                                           kHorizontal);
            m->setValue(level);
            m->setOldValue(level);
            const CCoord t = ledPixels(level, 85);
            const LedDraws d = drawLeds(*m);
            EXPECT_EQ(d.on, CRect(0, 0, t, 17)) << level;
            EXPECT_EQ(d.onSource, CPoint(0, 0));
            EXPECT_EQ(d.off, CRect(t, 0, 85, 17));
            EXPECT_EQ(d.offSource, CPoint(t, 0));
        }
        // Horizontal, inverted: lit from the right.
        {
            auto m = makeOwned<CVuMeterQX>(h, bitmap("horizvuledoff.png"),
                                           bitmap("horizvuledoffinv.png"), kLeds, true, false,
                                           kHorizontal);
            m->setValue(level);
            m->setOldValue(level);
            const CCoord t = ledPixels(1.f - level, 85);
            const LedDraws d = drawLeds(*m);
            EXPECT_EQ(d.on, CRect(t, 0, 85, 17)) << level;
            EXPECT_EQ(d.onSource, CPoint(t, 0));
            EXPECT_EQ(d.off, CRect(0, 0, t, 17));
            EXPECT_EQ(d.offSource, CPoint(0, 0));
        }
    }
}

TEST(VuMeterQXTest, VerticalLedBarFullAndEmpty)
{
    auto m = makeOwned<CVuMeterQX>(CRect(0, 0, 17, 85), bitmap("vuledoff.png"),
                                   bitmap("vuledoffinv.png"), kLeds, false, false, kVertical);
    m->setValue(1.f);
    m->setOldValue(1.f);
    EXPECT_EQ(drawLeds(*m).on, CRect(0, 0, 17, 85)); // t = 0
    m->setValue(0.f);
    m->setOldValue(0.f);
    const LedDraws d = drawLeds(*m);
    EXPECT_EQ(d.off, CRect(0, 0, 17, 85)); // t = S
    EXPECT_EQ(d.on.getHeight(), 0);
}

TEST(VuMeterQXTest, TwoLedsSwitchAtHalfWithoutHoldOrDetector)
{
    for (float value : {0.49f, 0.5f, 0.9f})
    {
        auto m = makeOwned<CVuMeterQX>(CRect(0, 0, 17, 85), bitmap("vuledoff.png"),
                                       bitmap("vuledoffinv.png"), 2, false, false, kVertical);
        m->initDetector(20.f, 10.f, 200.f, true, 0, false);
        m->setValue(value);
        m->setOldValue(0.25f);
        const LedDraws d = drawLeds(*m);
        EXPECT_EQ(d.on.top, value >= 0.5f ? 0 : 85) << value;
        EXPECT_EQ(m->getOldValue(), 0.25f);
        EXPECT_EQ(m->getDetector().envelope, 0.f);
    }
}

// Zero or negative LED counts are treated as one. At 0.5, trunc(0.5 + 0.5) = 1 LED gives t = 85,
// so the on part is empty but finite.
TEST(VuMeterQXTest, NoLedsNeverDividesByZero)
{
    for (int leds : {0, -3})
    {
        auto m = makeOwned<CVuMeterQX>(CRect(0, 0, 17, 85), bitmap("vuledoff.png"),
                                       bitmap("vuledoffinv.png"), leds, false, false, kVertical);
        m->setValue(0.5f);
        m->setOldValue(0.5f);
        const LedDraws d = drawLeds(*m);
        const CCoord t = ledPixels(0.5f, 85, 1); // counted as one LED
        EXPECT_EQ(d.on, CRect(0, t, 17, 85)) << leds;
        EXPECT_TRUE(std::isfinite(d.on.top));
    }
}

// Without an off bitmap only the lit part is drawn. At 0.6, t = ledPixels(0.4) = 2 LEDs of 17
// pixels, which is 34.
TEST(VuMeterQXTest, LedBarWithoutOffBitmapDrawsOnlyItsLitPart)
{
    auto m = makeOwned<CVuMeterQX>(CRect(0, 0, 17, 85), bitmap("vuledoff.png"), nullptr, kLeds,
                                   false, false, kVertical);
    m->setValue(0.6f);
    m->setOldValue(0.6f);
    const auto draws = drawOnce(*m);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].resource, "vuledoff.png");
    EXPECT_EQ(draws[0].surfaceRect, CRect(0, ledPixels(0.4f, 85), 17, 85));
}

// Ten draws bring the held value from 1 to 0 in steps of 0.1, and it then stays at 0.
TEST(VuMeterQXTest, FallingValueLosesTheStepPerDrawAndCleaningKeepsIt)
{
    auto m = makeOwned<CVuMeterQX>(CRect(0, 0, 17, 85), bitmap("vuledoff.png"),
                                   bitmap("vuledoffinv.png"), kLeds, false, false, kVertical);
    m->setValue(1.f);
    m->setOldValue(1.f);
    m->setValue(0.f);
    float expected = 1.f;
    for (int draw = 1; draw <= 12; ++draw)
    {
        drawOnce(*m);
        expected = std::max(0.f, expected - 0.1f);
        EXPECT_NEAR(m->getOldValue(), expected, 1e-6) << draw;
        // Cleaning the view, as drawing and invalidation do, keeps the held value.
        m->setDirty(false);
        m->invalid();
        EXPECT_NEAR(m->getOldValue(), expected, 1e-6) << draw;
    }
    EXPECT_EQ(m->getOldValue(), 0.f);
}

// A falling meter keeps asking for paints until it rests, about ten steps of 0.1 from 1. The cap
// of 100 keeps a meter that never settles from looping forever.
TEST(VuMeterQXTest, FallingMeterKeepsRedrawingInAFrameUntilAtRest)
{
    auto* meter = new CVuMeterQX(CRect(0, 0, 17, 85), bitmap("vuledoff.png"),
                                 bitmap("vuledoffinv.png"), kLeds, false, false, kVertical);
    meter->setValue(1.f);
    TestFrame t(meter);
    meter->setValue(0.f);
    int paints = 0;
    while (t.paint() && paints < 100)
        ++paints;
    EXPECT_GE(paints, 10);
    EXPECT_LE(paints, 11);
    EXPECT_EQ(meter->getOldValue(), 0.f);
}

TEST(VuMeterQXTest, ResizingMovesBothLedRectangles)
{
    auto m = makeOwned<CVuMeterQX>(CRect(0, 0, 17, 85), bitmap("vuledoff.png"),
                                   bitmap("vuledoffinv.png"), kLeds, false, false, kVertical);
    // After the resize the on rectangle follows the new view size, not the size the meter was
    // built with.
    m->setViewSize(CRect(5, 5, 22, 90));
    m->setValue(1.f);
    m->setOldValue(1.f);
    EXPECT_EQ(drawLeds(*m).on, CRect(5, 5, 22, 90));
}

// newCopy answers a plain CVuMeter, not a CVuMeterQX.
TEST(VuMeterQXTest, CopyIsAPlainMeter)
{
    auto meter = needle(true);
    auto copy = SharedPointer<CView>::adopt(meter->newCopy());
    EXPECT_NE(dynamic_cast<CVuMeter*>(copy.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CVuMeterQX*>(copy.get()), nullptr);
}
