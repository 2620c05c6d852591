#pragma once

#include "dsp/fft_base.h"

// Complex transform of length n. Base of AFFT (forward) and BFFT (inverse); its own operations
// do nothing.
class CMPLXFFT : public FftBase
{
public:
    // size: a power of two >= 2; anything else throws std::invalid_argument.
    explicit CMPLXFFT(int size);
};
