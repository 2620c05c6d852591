// Base of the economy engine's single-channel circuit filters: the circuit biquad with the
// bilinear maps written out as the designs state them (P = 2 * sampleRate, P^2 formed first).
#pragma once

#include "dsp/circuit_biquad.h"

class CEconomyBiquad : public CCircuitBiquad
{
public:
    double getInvA0() const { return invA0_; }

protected:
    static constexpr double kFlushLevel = 1e-18; // |result| up to this becomes 0

    explicit CEconomyBiquad(double outputGain) : CCircuitBiquad(0, outputGain) {}
    ~CEconomyBiquad() = default;

    // n2 and d2 unused.
    void applyFirstOrder(const AnalogPrototype& p, int sampleRate);
    void applySecondOrder(const AnalogPrototype& p, int sampleRate);
    // a0 = 1, a1 = a2 = b0 = b1 = b2 = 0; invA0, gain and histories stay.
    void silenceCoefficients();
    // Coefficients and histories as constructed, with the given output gain.
    void clearTo(double outputGain);
};
