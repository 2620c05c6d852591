// Mono (real) form of the circuit filter: runs `ir` by uniformly partitioned FFT convolution
// (blocks of 64, real transforms of 128, one bin per sample through one spectrum ring with DC and
// Nyquist packed into bin 0, latency 127) and runs the biquad of the same circuit. See
// circuit_filter_core.h for how a circuit class derives from it.
#pragma once

#include "amp/circuit_filter_core.h"
#include "dsp/arfft.h"
#include "dsp/brfft.h"
#include "dsp/spectrum_ring.h"

class CCircuitFilterReal : public CCircuitFilterCore
{
public:
    // Clears the blocks, overlap, window, design bins and the biquad (coefficients silent,
    // outputGain to its reset value). Block position, ring, `ir` and `impulse` run on.
    void reset();
    // Everything samples wrote back to its construction value: blocks, transforms, ring, block
    // and partition positions, filter cache and biquad history. The design stays.
    void restart();

    // designBins -> impulse: packs bins 0 and N/2, real inverse transform of the bins, keeps the
    // first N/2 values times scale; taps from N/2 on stay 0. Ignored unless N is kIrLength.
    void buildImpulse(int N, double scale);

    // One sample through the convolution; read getConvolutionOutput afterwards. A non-finite
    // sample enters as silence.
    void processConvolution(double x);
    double getConvolutionOutput() const { return outputBlock_[size_t(blockPosition_)]; }

    // One sample through the biquad; returns `output`. A result within +/-iirFloor becomes 0; a
    // non-finite input enters as silence and clears the history.
    double processIIR(double x);
    double getIIROutput() const { return output_; }

protected:
    // iirFloor: the class's flush band of the biquad result.
    CCircuitFilterReal(double resetOutputGain, double iirFloor);
    ~CCircuitFilterReal() = default;

private:
    void sumBins(int k);
    void finishBlock();
    void transformIrBlock();

    const double iirFloor_;
    std::vector<double> irBlock_, outputBlock_, inputBlock_;
    std::vector<Complex> productBlock_;
    std::vector<Complex> binSums_; // ring sums of this block's bins, ahead of their samples
    ARFFT irTransform_, inputTransform_;
    BRFFT outputTransform_;
    CSpectrumRing ring_;
    BRFFT designTransform_;
    bool keepFilter_ = false; // the ring already holds the filter bins of this block

    double x2_ = 0.0, x1_ = 0.0, y2_ = 0.0, y1_ = 0.0;
    double y_ = 0.0;      // last biquad result before the gain
    double output_ = 0.0; // y_ * outputGain
};
