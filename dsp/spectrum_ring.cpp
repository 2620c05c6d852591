#include "dsp/spectrum_ring.h"

void CSpectrumRing::process(int position, Complex inputBin, Complex filterBin)
{
    const Terms t = store(position, inputBin, filterBin);
    if (t.inputRe == nullptr)
    {
        accumulator = Complex();
        return;
    }
    // Bin 0 carries (DC, Nyquist): two real bins, multiplied part by part.
    accumulator = t.bin == 0 ? partwiseDot_(t, livePartitions_) : complexDot_(t, livePartitions_);
}
