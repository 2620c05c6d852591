/*
 * Designs the economy bright filter straight into one biquad. Type 6 reduces to a memoryless gain;
 * other types map the economy prototype through the first- or second-order bilinear transform.
 */
#include "amp/bright_filter_iir.h"

#include "amp/bright_filter_circuits.h"

namespace bfc = bright_filter_circuits;

CBrightFilterIIR::CBrightFilterIIR(int sampleRate) : CEconomyBiquad(kResetOutputGain)
{
    design(0, 1.0, 1.0, sampleRate);
}

void CBrightFilterIIR::reset()
{
    clearTo(kResetOutputGain);
}

void CBrightFilterIIR::design(int type, double brightness, double gainPot, int sampleRate)
{
    if (type < 0 || type >= bfc::kTypeCount)
        return;
    const double P = bfc::clampPot(gainPot);
    if (type == bfc::kPotOnlyType)
    {
        silenceCoefficients();
        b0_ = 1.0;
        invA0_ = P; // the output is P times the input
        outputGain_ = 1.0;
        return;
    }
    const AnalogPrototype p = bfc::economyCircuit(type, bfc::clampBrightness(brightness), P);
    if (bfc::isFirstOrder(type))
        applyFirstOrder(p, sampleRate);
    else
        applySecondOrder(p, sampleRate);
    // Any other type restores 1.43, undoing the 1.0 that a pot-only design set.
    if (type != 7 && type != 8)
        outputGain_ = kResetOutputGain;
}
