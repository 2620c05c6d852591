// Stereo circuit filter of the full engine with three fixed RC networks: a first-order high-pass
// (type 0) and two third-order band-passes (types 1 and 2). Every design prepares both paths;
// process/getOutput run the biquad for type 0 and the convolution for any other type.
#pragma once

#include "amp/band_circuit_filter.h"
#include "amp/circuit_filter_complex.h"

class CCircuitFilterC : public CBandCircuitFilter<CCircuitFilterComplex>
{
public:
    static constexpr double kOutputGain = 1.43; // biquad path

    // Throws std::invalid_argument for a sampleRate <= 0.
    explicit CCircuitFilterC(int sampleRate);
};
