/*
 * Fills the biquad's raw coefficients from an analog prototype by the bilinear map s -> P (1 -
 * z^-1) / (1 + z^-1) with P = 2 * sampleRate. It leaves a0 unnormalised and stores 1 / a0 beside
 * it.
 */
#include "amp/economy_biquad.h"

void CEconomyBiquad::applyFirstOrder(const AnalogPrototype& p, int sampleRate)
{
    // At 48000 Hz, P = 96000: n1 = 1e-3 and n0 = 1 give b0 = 97 and b1 = -95.
    const double P = 2.0 * sampleRate;
    b0_ = p.n1 * P + p.n0;
    b1_ = p.n0 - p.n1 * P;
    b2_ = 0.0;
    a0_ = p.d1 * P + p.d0;
    a1_ = p.d0 - p.d1 * P;
    a2_ = 0.0;
    invA0_ = 1.0 / a0_;
}

void CEconomyBiquad::applySecondOrder(const AnalogPrototype& p, int sampleRate)
{
    const double P = 2.0 * sampleRate;
    const double P2 = P * P;
    b0_ = p.n2 * P2 + p.n1 * P + p.n0;
    b1_ = 2.0 * p.n0 - 2.0 * p.n2 * P2;
    b2_ = p.n2 * P2 - p.n1 * P + p.n0;
    a0_ = p.d2 * P2 + p.d1 * P + p.d0;
    a1_ = 2.0 * p.d0 - 2.0 * p.d2 * P2;
    a2_ = p.d2 * P2 - p.d1 * P + p.d0;
    invA0_ = 1.0 / a0_;
}

void CEconomyBiquad::silenceCoefficients()
{
    a0_ = 1.0;
    a1_ = a2_ = 0.0;
    b0_ = b1_ = b2_ = 0.0;
}

void CEconomyBiquad::clearTo(double outputGain)
{
    clearAll(outputGain);
}
