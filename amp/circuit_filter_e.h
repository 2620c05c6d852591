// Mono first-order shelving network of the economy engine: CCircuitFilterD's networks without the
// random phase, output gain 1.43. The engine runs its biquad path only; the convolution path is
// designed alongside.
#pragma once

#include "amp/circuit_filter_real.h"

class CCircuitFilterE : public CCircuitFilterReal
{
public:
    static constexpr double kOutputGain = 1.43;
    static constexpr double kIirFloor = 1e-18;

    // Throws std::invalid_argument for a sampleRate <= 0.
    explicit CCircuitFilterE(int sampleRate);

    // Shelf types 0-4, 6, 8, 10-12 replace `impulse`; other codes keep it and make the biquad
    // 0 / 1. Refuses (false, no change) a sampleRate <= 0.
    bool design(int type, int sampleRate);
};
