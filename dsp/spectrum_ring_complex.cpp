#include "dsp/spectrum_ring_complex.h"

#include "dsp/spectrum_ring_mac.h"

void CSpectrumRingComplex::process(int position, Complex inputBin, Complex filterBin)
{
    const Terms t = store(position, inputBin, filterBin);
    accumulator =
        t.inputRe == nullptr
            ? Complex()
            : spectrum_ring_mac::dot<spectrum_ring_mac::ComplexProduct>(t, livePartitions_);
}
