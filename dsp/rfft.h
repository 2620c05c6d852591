#pragma once

#include "dsp/fft_base.h"

#include <vector>

// Real transform of length n computed through a complex transform of n/2. Base of ARFFT
// (forward) and BRFFT (inverse); its own operations do nothing.
class RFFT : public FftBase
{
public:
    // size: a power of two >= 4; anything else throws std::invalid_argument.
    explicit RFFT(int size);

    int halfSize() const { return halfSize_; }

protected:
    const int halfSize_;
    // exp(-j*2*pi*k/n), k = 0 .. n/2: the twiddles of the split between the packed half-size
    // spectrum and the real signal's spectrum.
    std::vector<Complex> twiddles_;
};
