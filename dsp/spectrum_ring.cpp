#include "dsp/spectrum_ring.h"

#include "dsp/spectrum_ring_mac.h"

void CSpectrumRing::process(int position, Complex inputBin, Complex filterBin)
{
    const Terms t = store(position, inputBin, filterBin);
    if (t.inputRe == nullptr)
    {
        accumulator = Complex();
        return;
    }
    // Bin 0 carries (DC, Nyquist): two real bins, multiplied part by part.
    accumulator =
        t.bin == 0 ? spectrum_ring_mac::dot<spectrum_ring_mac::PartwiseProduct>(t, livePartitions_)
                   : spectrum_ring_mac::dot<spectrum_ring_mac::ComplexProduct>(t, livePartitions_);
}
