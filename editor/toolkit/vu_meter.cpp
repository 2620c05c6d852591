/*
 * Shows a level as LEDs. draw splits the view at the held level, rounded to whole LEDs: the lit
 * part comes from the on-bitmap and the rest from the off-bitmap. The held level lives in the
 * control's old value. It falls by decreaseValue per draw but never below the current value.
 * onIdle keeps invalidating while the two differ, so the decay runs one step per repaint.
 */
#include "editor/toolkit/vu_meter.h"

#include <algorithm>
#include <cmath>

#include "editor/toolkit/draw_context.h"

namespace VSTGUI
{

CVuMeter::CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32 nbLed,
                   int32 style)
    : CControl(size, nullptr, -1, onBitmap)
    , offBitmap(offBitmap)
    , nbLed(nbLed)
    , style(style)
    , rectOn(size)
    , rectOff(size)
{
    setWantsIdle(true);
}

void CVuMeter::setViewSize(const CRect& rect, bool invalidate)
{
    CControl::setViewSize(rect, invalidate);
    rectOn = size;
    rectOff = size;
}

void CVuMeter::onIdle()
{
    if (getOldValue() != value)
        invalid();
}

CCoord CVuMeter::ledExtent(float fraction, CCoord extent) const
{
    // Example: nbLed 10, fraction 0.34, extent 200 rounds 3.4 to 3 LEDs, and 0.3 of 200 gives 60
    // pixels.
    fraction = std::max(0.f, std::min(1.f, fraction));
    if (nbLed <= 0)
        return std::trunc(extent * fraction + 0.5);
    const float leds = static_cast<float>(nbLed);
    const float onLeds = std::trunc(leds * fraction + 0.5f) / leds;
    return std::trunc(extent * onLeds + 0.5);
}

void CVuMeter::draw(CDrawContext* context)
{
    CBitmap* onBitmap = getOnBitmap();
    if (!onBitmap)
        return;
    bounceValue();
    // Example: old 0.8, value 0.2 and step 0.1 hold 0.7, while a rising value is shown at once.
    const float held = std::max(value, getOldValue() - decreaseValue);
    setOldValue(held);
    const float range = getRange();
    const float level = range > 0 ? (held - vmin) / range : 0.f;
    CRect on = rectOn;
    CRect off = rectOff;
    CPoint onOffset;
    CPoint offOffset;
    if (style & kHorizontal)
    {
        const CCoord t = ledExtent(level, onBitmap->getWidth());
        on.right = on.left + t;
        off.left += t;
        offOffset.x = t;
    }
    else
    {
        // Vertical meters light from the bottom, so t is the height of the unlit top.
        const CCoord t = ledExtent(1.f - level, onBitmap->getHeight());
        on.top += t;
        onOffset.y = t;
        off.bottom = off.top + t;
    }
    if (offBitmap)
        offBitmap->draw(context, off, offOffset, 1.f);
    onBitmap->draw(context, on, onOffset, 1.f);
    setDirty(false);
}

} // namespace VSTGUI
