// The economy engine's bright filter: the volume pot with its bright capacitor as one channel of
// at most second order, no convolution path.
#pragma once

#include "amp/economy_biquad.h"

class CBrightFilterIIR : public CEconomyBiquad
{
public:
    static constexpr double kResetOutputGain = 1.43;

    explicit CBrightFilterIIR(int sampleRate);

    // Coefficients and histories as constructed, without a design.
    void reset();
    // gainPot is clamped to [0.01, 0.999], brightness to its control's range [0.5, 2]. A type
    // outside 0 .. 8 changes nothing; types 7 and 8 keep the output gain. Histories stay.
    void design(int type, double brightness, double gainPot, int sampleRate);

    double process(double x) { return step(x, kFlushLevel); }
};
