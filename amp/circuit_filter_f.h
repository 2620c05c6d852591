// Mono counterpart of CCircuitFilterC for the economy engine: the same three networks and the
// same choice of path by type, with output gain 1.0 on the biquad.
#pragma once

#include "amp/circuit_filter_real.h"

class CCircuitFilterF : public CCircuitFilterReal
{
public:
    static constexpr double kOutputGain = 1.0;
    static constexpr double kIirFloor = 1e-18;

    // Throws std::invalid_argument for a sampleRate <= 0.
    explicit CCircuitFilterF(int sampleRate);

    // Stores the type and designs it: types 0-2 replace `impulse`; other codes keep it and give
    // the silent biquad. Refuses (false, no change) a sampleRate <= 0.
    bool design(int type, int sampleRate);
    bool setType(int type, int sampleRate) { return design(type, sampleRate); }

    void process(double x);
    double getOutput() const;
    int getType() const { return type_; }

private:
    int type_ = 0;
};
