#pragma once

#include "dsp/spectrum_ring_base.h"

#include <vector>

// Spectrum ring of a complex (stereo) signal convolved with a real filter: the filter's spectrum H
// of N = 2*stride bins has H[N-m] = conj(H[m]), so the ring keeps filter bins 0 .. stride only and
// uses conj(H[m]) for bin N-m. Index m of a slot stands for lower bin m (m < stride) and upper bin
// N-m (m >= 1); both products of an index share one load of its filter term. Each bin's sum is the
// one a CSpectrumRingComplex many-bin call gives with filter H (lower) or conj(H) (upper).
class CSpectrumRingMirrored : public SpectrumRingBase
{
public:
    CSpectrumRingMirrored(int size, int stride);

    // Stores indices m = b .. b+count-1 of the slot at position (b = position mod stride; m up to
    // stride, a larger count is clamped): input spectrum[m] and spectrum[N-m], filter[m] unless
    // filter is null (the filter bins stored before stay). Writes the sums of lower bins to
    // product[m] and of upper bins to product[N-m]. spectrum, filter and product hold N bins.
    void processBins(int position, int count, const Complex* spectrum, const Complex* filter,
                     Complex* product);
    // SpectrumRingBase::clear, and the sums of the last call.
    void clear();

private:
    void store(const Destination& at, int bin, int count, const Complex* spectrum,
               const Complex* filter) const;
    Complex loneSum(int position, Complex input, const Complex* filter);

    int fftSize_;
    std::vector<double> sums_; // lower re, im, upper re, im: stride each
};
