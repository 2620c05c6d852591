// Stereo (complex) form of the circuit filter: left channel in the real part, right in the
// imaginary part. Runs `ir` by uniformly partitioned FFT convolution (blocks of 64, transforms of
// 128, bins m and 128-m through one mirrored spectrum ring, latency 127) and runs the biquad of the
// same circuit with real coefficients on both parts. See circuit_filter_core.h for how a circuit
// class derives from it.
#pragma once

#include "amp/circuit_filter_core.h"
#include "dsp/afft.h"
#include "dsp/bfft.h"
#include "dsp/spectrum_ring_mirrored.h"

class CCircuitFilterComplex : public CCircuitFilterCore
{
public:
    // Clears the blocks, overlap, window, design bins and the biquad (coefficients silent,
    // outputGain to its reset value). Block position, ring, `ir` and `impulse` run on.
    void reset();
    // Everything samples wrote back to its construction value: blocks, transforms, ring, block
    // and partition positions, filter cache and biquad history. The design stays.
    void restart();

    // designBins -> impulse: packs bins 0 and N/2, inverse transforms all N bins, keeps the first
    // N/2 real parts times scale; taps from N/2 on stay 0. Ignored unless N is kIrLength.
    void buildImpulse(int N, double scale);

    // One stereo sample through the convolution; read getConvolutionOutput afterwards. A
    // non-finite part enters as silence.
    void processConvolution(Complex x);
    Complex getConvolutionOutput() const { return outputBlock_[size_t(blockPosition_)]; }

    // One stereo sample through the biquad; each part of the result within +/-1e-18 becomes 0. A
    // non-finite part enters as silence and clears that part's history.
    void processIIR(Complex x);
    Complex getIIROutput() const { return output_; }

protected:
    static constexpr double kIirFloor = 1e-18;

    explicit CCircuitFilterComplex(double resetOutputGain);
    ~CCircuitFilterComplex() = default;

private:
    void sumBins(int k);
    void finishBlock();
    void transformIrBlock();

    std::vector<Complex> irBlock_, outputBlock_, inputBlock_, productBlock_;
    // Ring sums of this block's bins, laid out as the product spectrum, ahead of their samples.
    std::vector<Complex> sums_;
    AFFT irTransform_, inputTransform_;
    BFFT outputTransform_;
    CSpectrumRingMirrored ring_; // bins m and 128-m
    BFFT designTransform_;
    bool keepFilter_ = false; // the ring already holds the filter bins of this block

    Complex x2_, x1_, y2_, y1_;
    Complex y_;      // last biquad result before the gain
    Complex output_; // y_ * outputGain
};
