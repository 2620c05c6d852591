#pragma once

#include "dsp/rfft.h"

// Forward real transform: forwardReal(n samples) gives the full n-bin spectrum in forwardOutput
// (bins 0 and n/2 real, the upper half the conjugate mirror of the lower).
class ARFFT : public RFFT
{
public:
    explicit ARFFT(int size);

    // Forward complex transform of n/2 values into forwardOutput.
    void fft(const Complex* input, int count) override;
    void printRange(int first, int count) override;
    void forwardReal(const double* signal) override;
};
