/*
 * Forwards to the base ring: the one-bin calls store the bins and take the chosen complex kernel's
 * dot product, and the many-bin call leaves storing and summing to storeAndSum.
 */
#include "dsp/spectrum_ring_complex.h"

void CSpectrumRingComplex::process(int position, Complex inputBin, Complex filterBin)
{
    const Terms t = store(position, inputBin, filterBin);
    // A null input pointer from store gives a zero result instead of a sum.
    accumulator = t.inputRe == nullptr ? Complex() : complexDot_(t, livePartitions_);
}

void CSpectrumRingComplex::process(int position, Complex inputBin)
{
    const Terms t = store(position, inputBin);
    accumulator = t.inputRe == nullptr ? Complex() : complexDot_(t, livePartitions_);
}

void CSpectrumRingComplex::processBins(int position, int count, const Complex* inputBins,
                                       const Complex* filterBins, Complex* sums)
{
    storeAndSum(position, count, inputBins, filterBins, sums, false);
}
