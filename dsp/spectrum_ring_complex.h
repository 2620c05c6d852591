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

    // The same for `count` bins of one slot from position on (filterBins null: keep the stored
    // ones), their sums into sums[0 .. count-1], the last one also in accumulator. Several bins
    // at once share the work; the sums are those of the quad kernel.
    void processBins(int position, int count, const Complex* inputBins, const Complex* filterBins,
                     Complex* sums);
};
