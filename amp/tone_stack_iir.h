// The economy engine's tone stack: one channel, a biquad from one of 22 second-order tone-control
// networks (most of them the full tone stack's biquad types), no convolution path.
#pragma once

#include "amp/economy_biquad.h"

class CToneStackIIR : public CEconomyBiquad
{
public:
    static constexpr int kDefaultType = 2;

    CToneStackIIR(double treble, double mids, double bass, int sampleRate);

    // Coefficients and histories cleared, output gain 1.
    void reset();
    // Pots are clamped to [0.01, 0.999], slopeShift to its control's range [0.25, 4]. A type
    // outside 0 .. 21 silences the filter and keeps invA0 and the output gain. Histories stay.
    void design(int type, double treble, double mids, double bass, double slopeShift,
                int sampleRate);
    void setType(int type, double treble, double mids, double bass, double slopeShift,
                 int sampleRate);

    double process(double x) { return step(x, kFlushLevel); }
};
