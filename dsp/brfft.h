#pragma once

#include "dsp/rfft.h"

// Inverse real transform: inverseReal(bins 0..n/2 of a real signal's spectrum) gives n times the
// signal in the real parts of inverseOutput (imaginary parts 0).
class BRFFT : public RFFT
{
public:
    explicit BRFFT(int size);

    // Inverse complex transform of n/2 values into inverseOutput.
    void fft(const Complex* input, int count) override;
    void printRange(int first, int count) override;
    void inverseReal(Complex* spectrum) override;
};
