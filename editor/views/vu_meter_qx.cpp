/*
 * Draws a meter either as an LED bar or as an analog needle chosen from a film-strip background.
 * Both paths take the held value, which decays by the base's step per draw, and pass it through
 * the detector before drawing. A two-LED bar instead shows plain on or off. The held value is kept
 * in the base's old value between draws.
 */
#include "editor/views/vu_meter_qx.h"

#include <algorithm>
#include <cmath>

#include "editor/toolkit/draw_context.h"

namespace VSTGUI
{

CVuMeterQX::CVuMeterQX(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32 nbLed,
                       bool inverted, bool analogMeter, int32 style)
    : CVuMeter(size, onBitmap, offBitmap, nbLed, style)
    , inverted(inverted)
    , analogMeter(analogMeter)
{
}

CVuMeterQX::~CVuMeterQX() = default;

void CVuMeterQX::initDetector(float sampleRate, float attackMs, float releaseMs,
                              bool analogTimeConstant, int32 detectMode, bool logScale)
{
    detector.init(sampleRate, attackMs, releaseMs, analogTimeConstant, detectMode, logScale);
    // reset after init is harmless, because init already zeroes the envelope.
    detector.reset();
}

void CVuMeterQX::setViewSize(const CRect& rect, bool invalidate)
{
    CView::setViewSize(rect, invalidate);
    // Both bitmaps cover the whole view; drawLedBar cuts each one at the lit boundary.
    rectOn = getViewSize();
    rectOff = getViewSize();
}

float CVuMeterQX::heldLevel()
{
    // With value 0.3, old value 0.8 and step 0.1, the held value is 0.7. Each draw also advances
    // the detector by one step.
    const float held = std::max(getValue(), getOldValue() - getDecreaseStepValue());
    setOldValue(held);
    return detector.process(held);
}

void CVuMeterQX::draw(CDrawContext* context)
{
    if (!getOnBitmap())
        return;
    if (analogMeter)
    {
        // An analog meter without a background strip draws nothing.
        if (CBitmap* strip = getDrawBackground())
        {
            bounceValue();
            drawNeedle(context, strip, heldLevel());
        }
    }
    else
    {
        bounceValue();
        // A two-LED meter switches at 0.5 and bypasses the detector, leaving its state untouched.
        const float level = getNbLed() == 2 ? (getValue() >= 0.5f ? 1.f : 0.f) : heldLevel();
        drawLedBar(context, level);
    }
    setDirty(false); // the meter's own: keeps the held value in the old value
}

void CVuMeterQX::drawLedBar(CDrawContext* context, float level)
{
    CBitmap* on = getOnBitmap();
    const bool horizontal = (getStyle() & kHorizontal) != 0;
    float fraction;
    // With min 0 and max 1, a plain horizontal bar uses the level itself, while a plain vertical
    // bar uses 1 - level, the unlit share from the top.
    if (horizontal)
        fraction = inverted ? getMax() - level : getMin() + level;
    else
        fraction = inverted ? level : getMax() - level;
    // A meter without LEDs counts as one, so the rounding never divides by zero.
    const float leds = getNbLed() > 0 ? static_cast<float>(getNbLed()) : 1.f;
    const CCoord extent = horizontal ? on->getWidth() : on->getHeight();
    // For a vertical bar with level 0.75, 10 LEDs and height 200, fraction is 0.25, lit is
    // trunc(3) / 10 = 0.3 and t is 60. The top 60 pixels are then off and the bottom 140 lit.
    const float lit = std::trunc(leds * fraction + 0.5f) / leds;
    CCoord t = std::trunc(extent * static_cast<double>(lit) + 0.5);
    // Anything under one pixel, negatives included, becomes no slice at all.
    if (t < 1)
        t = 0;

    // The part before t along the axis is drawn from the bitmap's origin, the part after it
    // from t on; a plain horizontal or an inverted vertical bar lights the part before t.
    CRect first = rectOn;
    CRect second = rectOff;
    CPoint secondSource;
    if (horizontal)
    {
        first.right = first.left + t;
        second.left += t;
        secondSource.x = t;
    }
    else
    {
        first.bottom = first.top + t;
        second.top += t;
        secondSource.y = t;
    }
    // True for a plain horizontal bar or an inverted vertical one, whose lit part starts at the
    // origin.
    const bool onFirst = horizontal != inverted;
    const CRect onRect = onFirst ? first : second;
    const CRect offRect = onFirst ? second : first;
    const CPoint onSource = onFirst ? CPoint() : secondSource;
    const CPoint offSource = onFirst ? secondSource : CPoint();
    // The off bitmap is optional; the on part is drawn after it.
    if (CBitmap* off = getOffBitmap())
        off->draw(context, offRect, offSource, 1.f);
    on->draw(context, onRect, onSource, 1.f);
}

CCoord CVuMeterQX::needleOffset(float level, const CBitmap& strip) const
{
    // Out-of-range geometry shows the first frame rather than dividing by zero.
    if (!(frameHeight >= 1.0) || !(frameCount >= 1.0) || !std::isfinite(frameHeight) ||
        !std::isfinite(frameCount))
        return 0;
    double h = level;
    if (inverted)
    {
        // An inverted needle rests at zeroFrame / frameCount when the level is 0 and reaches the
        // first frame when the level is 1.
        const double q = zeroFrame / frameCount;
        h = q - level * q;
    }
    const double lastFrameTop = (frameCount - 1) * frameHeight;
    double v = std::floor(h * lastFrameTop);
    if (!(v >= 0))
        return 0;
    v = std::min(v, lastFrameTop);
    // With frameHeight 65, frameCount 80 and level 0.5, v is floor(0.5 * 5135) = 2567, and y is
    // 2567 - 32 = 2535, the start of frame 39.
    double y = v - static_cast<int32>(v) % static_cast<int32>(frameHeight);
    // Never past the strip's last whole frame.
    const double stripFrames = std::floor(strip.getHeight() / frameHeight);
    // A 1300-pixel strip with 65-pixel frames holds 20 frames, so y is capped at 1235.
    if (stripFrames >= 1)
        y = std::min(y, (stripFrames - 1) * static_cast<int32>(frameHeight));
    return y;
}

void CVuMeterQX::drawNeedle(CDrawContext* context, CBitmap* strip, float level)
{
    CCoord y = 0;
    // A negative meter value shows the first frame whatever the level.
    if (getValue() >= 0)
        y = needleOffset(level, *strip);
    strip->draw(context, getViewSize(), CPoint(0, y), 1.f);
}

} // namespace VSTGUI
