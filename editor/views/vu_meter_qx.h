#pragma once

#include "editor/toolkit/vu_meter.h"
#include "editor/views/meter_envelope_detector.h"

// The editor's meter: an LED bar (the lit part of the on-bitmap over the off-bitmap) or an
// analog needle (one frame of a vertical film strip, the view's background). Each draw passes the
// held value through the meter's own envelope detector before showing it.
namespace VSTGUI
{

class CVuMeterQX : public CVuMeter
{
public:
    CVuMeterQX(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32 nbLed, bool inverted,
               bool analogMeter, int32 style);
    ~CVuMeterQX() override;

    // Sets the detector up (init, then reset).
    void initDetector(float sampleRate, float attackMs, float releaseMs, bool analogTimeConstant,
                      int32 detectMode, bool logScale);
    const CMeterEnvelopeDetector& getDetector() const { return detector; }
    bool isInverted() const { return inverted; }
    bool isAnalogMeter() const { return analogMeter; }

    void draw(CDrawContext* context) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;

    // Needle geometry, written by the meter's creator: frame height in pixels, frames in the
    // strip, and the rest frame of an inverted needle.
    double zeroFrame = 52.0;
    double frameHeight = 65.0;
    double frameCount = 80.0;

private:
    // The held value (decaying by the step) through the detector.
    float heldLevel();
    void drawLedBar(CDrawContext* context, float level);
    void drawNeedle(CDrawContext* context, CBitmap* strip, float level);
    // Source offset of the needle frame for a level, on a whole frame inside the strip.
    CCoord needleOffset(float level, const CBitmap& strip) const;

    bool inverted;
    bool analogMeter;
    CMeterEnvelopeDetector detector;
};

} // namespace VSTGUI
