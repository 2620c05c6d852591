/*
 * Designs the one-channel economy tone stack. An economy code picks a shared type row, and six of
 * its circuit's slots become an analog prototype. The bilinear map of the row's path then fills
 * the biquad, and the row's output gain follows.
 */
#include "amp/tone_stack_iir.h"

#include "amp/tone_stack_types.h"

namespace ts = tone_stack_types;

CToneStackIIR::CToneStackIIR(double treble, double mids, double bass, int sampleRate)
    : CEconomyBiquad(1.0)
{
    type_ = kDefaultType;
    // Economy type 2 is full type 9.
    design(kDefaultType, treble, mids, bass, 1.0, sampleRate);
}

void CToneStackIIR::reset()
{
    clearTo(1.0);
}

void CToneStackIIR::design(int type, double treble, double mids, double bass, double slopeShift,
                           int sampleRate)
{
    type_ = type;
    const ts::TypeInfo* info = ts::findEconomyType(type);
    if (info == nullptr)
    {
        // Only the coefficients change here; the histories and outputGain keep their last values.
        silenceCoefficients();
        return;
    }
    const ts::Circuit c = info->circuit(ts::makeControls(treble, mids, bass, slopeShift));
    // Slots 0 and 4 hold the s^3 terms, which are 0 for every row an economy code reaches.
    const AnalogPrototype p{c.p[1], c.p[2], c.p[3], c.p[5], c.p[6], c.p[7]};
    // A first-order network through the second-order map would put a pole on z = -1.
    if (info->path == ts::Path::FirstOrderBiquad)
        applyFirstOrder(p, sampleRate);
    else
        applySecondOrder(p, sampleRate);
    outputGain_ = info->outputGain;
}

void CToneStackIIR::setType(int type, double treble, double mids, double bass, double slopeShift,
                            int sampleRate)
{
    type_ = type;
    design(type, treble, mids, bass, slopeShift, sampleRate);
}
