// The full engine's tone stack: one of 30 passive tone networks (tone_stack_types.h) as a stereo
// circuit filter. The second-order types run as a biquad, the others as the impulse response.
#pragma once

#include "amp/circuit_filter_complex.h"

class CToneStack : public CCircuitFilterComplex
{
public:
    using CCircuitFilterCore::Complex;

    CToneStack(double treble, double mids, double bass, int sampleRate);

    // Pots are clamped to [0.01, 0.999], slopeShift to its control's range [0.25, 4]. A type
    // outside 0 .. 29 keeps the previous impulse and output gain and silences the biquad.
    void design(int type, double treble, double mids, double bass, double slopeShift,
                int sampleRate);
    void setType(int type, double treble, double mids, double bass, double slopeShift,
                 int sampleRate);

    // One stereo sample through the path of the last design's type.
    void process(Complex x)
    {
        if (runsBiquad())
            processIIR(x);
        else
            processConvolution(x);
    }
    Complex getOutput() const { return runsBiquad() ? getIIROutput() : getConvolutionOutput(); }

    int getType() const { return type_; }
    bool runsBiquad() const { return runsBiquad_; }

private:
    int type_ = 0;
    bool runsBiquad_ = false; // derived from type_ at each design
};
