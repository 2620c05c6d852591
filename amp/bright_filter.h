// The full engine's bright filter: the "Gain" pot with its bright capacitor and coupling
// capacitor, as a stereo circuit filter (impulse response and biquad of the same network).
#pragma once

#include "amp/circuit_filter_complex.h"

class CBrightFilter : public CCircuitFilterComplex
{
public:
    static constexpr double kResetOutputGain = 1.43;
    static constexpr double kImpulseScale = 1.75;

    explicit CBrightFilter(int sampleRate);

    // Types 0 .. 8 (see bright_filter_circuits.h); gainPot is clamped to [0.01, 0.999] and
    // brightness to its control's range [0.5, 2]. Types 7 and 8 leave the biquad as it was; any
    // other type outside 0 .. 6 changes nothing.
    void design(int type, double brightness, double gainPot, int sampleRate);

private:
    void designNetwork(int type, double brightness, double c, int sampleRate);
    void designPotOnly(double c);
    void designBiquad(int type, double brightness, double c, int sampleRate);
};
