// Stereo circuit filter of the full engine with three fixed RC networks: a first-order high-pass
// (type 0) and two third-order band-passes (types 1 and 2). Every design prepares both paths;
// process/getOutput run the biquad for type 0 and the convolution for any other type.
#pragma once

#include "amp/circuit_filter_complex.h"

class CCircuitFilterC : public CCircuitFilterComplex
{
public:
    static constexpr double kOutputGain = 1.43; // biquad path

    // Throws std::invalid_argument for a sampleRate <= 0.
    explicit CCircuitFilterC(int sampleRate);

    // Stores the type and designs it: types 0-2 replace `impulse`; other codes keep it and give
    // the silent biquad. Refuses (false, no change) a sampleRate <= 0.
    bool design(int type, int sampleRate);
    bool setType(int type, int sampleRate) { return design(type, sampleRate); }

    void process(Complex x);
    Complex getOutput() const;
    int getType() const { return type_; }

private:
    int type_ = 0;
};
