#pragma once

#include "dsp/cmplxfft.h"

// Forward complex transform (sign -), unscaled, into forwardOutput.
class AFFT : public CMPLXFFT
{
public:
    explicit AFFT(int size);

    void fft(const Complex* input, int count) override;
    void printRange(int first, int count) override;
    // fft(input, size()).
    void transform(const Complex* input) { fft(input, size()); }
};
