#pragma once

#include "dsp/spectrum_ring_base.h"

// Spectrum ring of a complex (stereo) signal transformed by AFFT: every bin a complex product.
class CSpectrumRingComplex : public SpectrumRingBase
{
public:
    CSpectrumRingComplex(int size, int stride) : SpectrumRingBase(size, stride) {}

    // Stores both bins at position and sets accumulator to that bin's convolution sum.
    void process(int position, Complex inputBin, Complex filterBin);
    // The same with the filter bin stored at position before (one the owner knows is current).
    void process(int position, Complex inputBin);
};
