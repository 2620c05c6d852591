/*
 * Designs the bright filter's two paths from one analog network: an impulse response from its
 * frequency bins and a biquad from its bilinear map. Type 6 is a lone pot tap on both. design
 * clamps the controls, fills the impulse first and the biquad after, and skips the biquad for
 * types 7 and 8.
 */
#include "amp/bright_filter.h"

#include "amp/bright_filter_circuits.h"

namespace bfc = bright_filter_circuits;

CBrightFilter::CBrightFilter(int sampleRate) : CCircuitFilterComplex(kResetOutputGain)
{
    // A pot of 1.0 clamps to 0.999, so the filter starts as type 0, nearly fully up, at brightness
    // 1.
    design(0, 1.0, 1.0, sampleRate);
}

void CBrightFilter::design(int type, double brightness, double gainPot, int sampleRate)
{
    if (type < 0 || type >= bfc::kTypeCount)
        return; // the previous impulse and biquad stay
    const double c = bfc::clampPot(gainPot);
    const double X = bfc::clampBrightness(brightness);
    if (type == bfc::kPotOnlyType)
        designPotOnly(c);
    else
        designNetwork(type, X, c, sampleRate);
    updateImpulse();
    if (type <= bfc::kPotOnlyType)
        designBiquad(type, X, c, sampleRate);
}

void CBrightFilter::designNetwork(int type, double brightness, double c, int sampleRate)
{
    const AnalogPrototype p = bfc::circuit(type, brightness, c);
    for (int k = 0; k < kIrLength / 2; ++k)
        setBinsCubic(k, 0.0, p.n2, p.n1, p.n0, 0.0, p.d2, p.d1, p.d0, kIrLength, sampleRate);
    buildImpulse(kIrLength, kImpulseScale);
    // Type 7 takes unity gain; every other network type, type 8 included, gets 1.43.
    outputGain_ = type == 7 ? 1.0 : kResetOutputGain;
}

// The pot alone: a single tap c. Tap N/2 is never written.
void CBrightFilter::designPotOnly(double c)
{
    impulse_.set(0, c);
    for (int i = 1; i < kIrLength; ++i)
        if (i != kIrLength / 2)
            impulse_.set(i, 0.0);
    outputGain_ = 1.0;
}

void CBrightFilter::designBiquad(int type, double brightness, double c, int sampleRate)
{
    if (type == bfc::kPotOnlyType)
    {
        setSilentCoefficients();
        b0_ = 1.0;
        invA0_ = c; // c * x, no delay
        return;
    }
    const AnalogPrototype p = bfc::circuit(type, brightness, c);
    if (bfc::isFirstOrder(type))
        setBilinearFirstOrder(p.n1, p.n0, p.d1, p.d0, sampleRate);
    else
        setBilinearSecondOrder(p.n2, p.n1, p.n0, p.d2, p.d1, p.d0, sampleRate);
}
