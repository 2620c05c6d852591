#pragma once

#include "dsp/cmplxfft.h"

// Inverse complex transform (sign +), unscaled, into inverseOutput.
class BFFT : public CMPLXFFT
{
public:
    explicit BFFT(int size);

    void fft(const Complex* input, int count) override;
    void printRange(int first, int count) override;
    // fft(input, size()).
    void transform(const Complex* input) { fft(input, size()); }
};
