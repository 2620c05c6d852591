// Mono counterpart of CCircuitFilterC for the economy engine: the same three networks and the
// same choice of path by type, with output gain 1.0 on the biquad.
#pragma once

#include "amp/band_circuit_filter.h"
#include "amp/circuit_filter_real.h"

class CCircuitFilterF : public CBandCircuitFilter<CCircuitFilterReal>
{
public:
    static constexpr double kOutputGain = 1.0;
    static constexpr double kIirFloor = 1e-18;

    // Throws std::invalid_argument for a sampleRate <= 0.
    explicit CCircuitFilterF(int sampleRate);
};
