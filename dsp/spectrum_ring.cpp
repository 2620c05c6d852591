/*
 * Feeds bins into the spectrum ring and leaves each bin's sum over the live partitions in
 * accumulator. The single-bin paths store and then take a dot product; processBins stores and sums
 * a run of bins.
 */
#include "dsp/spectrum_ring.h"

void CSpectrumRing::process(int position, Complex inputBin, Complex filterBin)
{
    sum(store(position, inputBin, filterBin));
}

void CSpectrumRing::process(int position, Complex inputBin)
{
    sum(store(position, inputBin));
}

void CSpectrumRing::sum(const Terms& t)
{
    // Empty terms mean there are no partitions, so the sum is zero.
    if (t.inputRe == nullptr)
    {
        accumulator = Complex();
        return;
    }
    // Bin 0 carries (DC, Nyquist): two real bins, multiplied part by part.
    accumulator = t.bin == 0 ? partwiseDot_(t, livePartitions_) : complexDot_(t, livePartitions_);
}

void CSpectrumRing::processBins(int position, int count, const Complex* inputBins,
                                const Complex* filterBins, Complex* sums)
{
    storeAndSum(position, count, inputBins, filterBins, sums, true);
}
