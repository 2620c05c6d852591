// Design half of every circuit-modelled filter: an analog network's H(s), given as polynomial
// coefficients in s, sampled at 2048 bin frequencies and turned into a 1024-tap impulse response
// (`impulse`), weighted into `ir` by a decay window and a gain; and the bilinear biquad
// coefficients of the same network.
//
// How a circuit class uses it: derive from CCircuitFilterComplex (stereo, Complex samples) or
// CCircuitFilterReal (mono, double samples), which add the partitioned convolution and the biquad
// state on top of this class. Pass the class's reset value of outputGain to the form's constructor,
// then in the derived constructor call design() with the default circuit. A design:
//   1. for k = 0 .. kIrLength/2-1: setBinsCubic(k, p0..p7, kIrLength, sampleRate) (or Quartic);
//   2. buildImpulse(kIrLength, scale)            (the form's; scale is 1.75 for most circuits);
//   3. updateImpulse();
//   4. setBilinearFirstOrder / setBilinearSecondOrder, or setSilentCoefficients.
// Per sample the owner calls processConvolution + getConvolutionOutput, or processIIR +
// getIIROutput. The convolution path stays silent until setDecayRate fills the window.
// Nothing here allocates after construction.
#pragma once

#include "dsp/circuit_biquad.h"
#include "dsp/lookup_table.h"
#include "dsp/sample_guards.h"
#include "dsp/spectrum_ring_filter_cache.h"

#include <cmath>
#include <complex>
#include <vector>

class CCircuitFilterCore
{
public:
    using Complex = std::complex<double>;

    static constexpr int kIrLength = 2048;     // design bins and taps of `ir` (N)
    static constexpr int kPartitionCount = 32; // partitions of `ir`
    static constexpr int kBlockSize = 64;      // partition length, samples per block
    static constexpr int kHopSize = 64;        // offset of the overlap tail in the output block
    static constexpr int kFftSize = 128;       // block transform length
    static constexpr int kLatency = 127;       // samples from input to convolution output
    static constexpr double kBinScale = 4e-4;  // factor on every design bin
    static constexpr double kTwoPi = 6.283185307179586;
    // Taps from kIrLength/2 on are always 0 (buildImpulse never writes them): the rings sum only
    // the partitions before them, and their blocks are not transformed.
    static constexpr int kLiveTaps = kIrLength / 2;
    static constexpr int kLivePartitions = kLiveTaps / kBlockSize;
    // |tap| below this (about -600 dB) is stored as 0, so no subnormal enters the convolution.
    static constexpr double kTapFloor = 1e-30;

    CCircuitFilterCore(const CCircuitFilterCore&) = delete;
    CCircuitFilterCore& operator=(const CCircuitFilterCore&) = delete;

    // Angular frequency of design bin k: 2*pi*k*sampleRate/N, in the order the design fixes.
    double binOmega(int k, int sampleRate) const;
    // H(j*w) of bin k for H(s) = (p0 s^3 + p1 s^2 + p2 s + p3) / (p4 s^3 + p5 s^2 + p6 s + p7);
    // with a phase, the numerator is first turned by exp(j*phase).
    Complex evalCubic(int k, double p0, double p1, double p2, double p3, double p4, double p5,
                      double p6, double p7, int sampleRate) const;
    Complex evalCubic(int k, double p0, double p1, double p2, double p3, double p4, double p5,
                      double p6, double p7, int sampleRate, double phase) const;
    // The same for (p0 s^4 + .. + p4) / (p5 s^4 + .. + p9).
    Complex evalQuartic(int k, double p0, double p1, double p2, double p3, double p4, double p5,
                        double p6, double p7, double p8, double p9, int sampleRate) const;
    Complex evalQuartic(int k, double p0, double p1, double p2, double p3, double p4, double p5,
                        double p6, double p7, double p8, double p9, int sampleRate,
                        double phase) const;

    // Design bins k and N-k (conjugates) from H times kBinScale; k = 0 writes bin 0 from Re H(0)
    // and bin N/2 from Im H at N/2. Ignored unless N is kIrLength and 0 <= k < N/2.
    void setBinsCubic(int k, double p0, double p1, double p2, double p3, double p4, double p5,
                      double p6, double p7, int N, int sampleRate);
    void setBinsCubic(int k, double p0, double p1, double p2, double p3, double p4, double p5,
                      double p6, double p7, int N, int sampleRate, double phase);
    void setBinsQuartic(int k, double p0, double p1, double p2, double p3, double p4, double p5,
                        double p6, double p7, double p8, double p9, int N, int sampleRate);
    void setBinsQuartic(int k, double p0, double p1, double p2, double p3, double p4, double p5,
                        double p6, double p7, double p8, double p9, int N, int sampleRate,
                        double phase);

    // ir[i] = irWindow[i] * irGain * impulse[i]; a non-finite or vanishing tap becomes 0.
    void updateImpulse();
    // irWindow[i] = exp(-(i*rate)/sampleRate), then updateImpulse. Refuses (false, no change) a
    // rate that is negative or not finite, or a sampleRate <= 0.
    bool setDecayRate(double rate, int sampleRate);
    // irGain = gain, then updateImpulse. Refuses a gain that is not finite.
    bool setImpulseGain(double gain);

    // Factor on every tap; owners may write it directly and then call updateImpulse.
    double irGain = 1.0;

    // Read access for owners and tests.
    const double* impulseResponse() const { return ir_.data(); }
    const CLookupTable& impulse() const { return impulse_; }
    const Complex* designBins() const { return designBins_.data(); }
    const double* decayWindow() const { return irWindow_.data(); }
    BiquadCoefficients getCoefficients() const { return {b0_, b1_, b2_, a0_, a1_, a2_}; }
    double getInvA0() const { return invA0_; }
    double getOutputGain() const { return outputGain_; }
    int getBlockPosition() const { return blockPosition_; }
    int getIrPosition() const { return irPosition_; }

protected:
    explicit CCircuitFilterCore(double resetOutputGain);
    ~CCircuitFilterCore() = default; // not deleted through the base

    // Bilinear transform with P = 2*sampleRate, no prewarp; the histories are kept.
    void setBilinearFirstOrder(double num1, double num0, double den1, double den0, int sampleRate);
    void setBilinearSecondOrder(double num2, double num1, double num0, double den2, double den1,
                                double den0, int sampleRate);
    // b = 0, a0 = 1, a1 = a2 = 0, invA0 = 1: the biquad outputs 0 (histories kept).
    void setSilentCoefficients();
    // One biquad step on one channel's history; a result within +/-floor becomes 0. A non-finite
    // input clears the history and enters as silence.
    double biquadStep(double x, double& x1, double& x2, double& y1, double& y2, double floor) const
    {
        if (!std::isfinite(x))
            x = x1 = x2 = y1 = y2 = 0.0;
        x = sample_guards::admit(x);
        double y = invA0_ * (b0_ * x + b1_ * x1 + b2_ * x2 - a1_ * y1 - a2_ * y2);
        if (!(std::fabs(y) > floor))
            y = 0.0; // inside the band, or not a number
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    // The design half of reset: window, design bins, coefficients, outputGain.
    void clearDesign();
    // Bins 0 and N/2 both become (DC value, value at N/2) before the inverse transform.
    void packEdgeBins();
    // The design the band filters (C and F) share: band types 0 .. kBandTypeCount-1 replace
    // `impulse` through form.buildImpulse, other codes keep it; `ir` follows; type 0 gets the
    // first-order high-pass biquad, any other the silent one. Form is the filter's own class
    // (CCircuitFilterComplex or CCircuitFilterReal).
    template <class Form>
    void designBandType(Form& form, int type, int sampleRate);

    static constexpr int kIrStart = 0;       // first tap of the weighted, streamed range
    static constexpr int kIrEnd = kIrLength; // its end (exclusive)
    static constexpr int kRingOffset = 0;    // subtracted from the ring position
    static constexpr int kWeightFlag = 0;    // both values weight alike

    int blockPosition_ = 0; // 0 .. kBlockSize-1
    int irPosition_ = 0;    // first tap of the partition loaded this block

    std::vector<double> ir_;
    // Which partitions of `ir` the rings already hold transformed; told of every change to `ir`.
    SpectrumRingFilterCache irCache_{kPartitionCount};
    std::vector<double> irWindow_;
    std::vector<Complex> designBins_;
    CLookupTable impulse_;

    double a0_ = 1.0, a1_ = 0.0, a2_ = 0.0;
    double invA0_ = 1.0;
    double b0_ = 0.0, b1_ = 0.0, b2_ = 0.0;
    double outputGain_;
    const double resetOutputGain_;

private:
    template <class Eval>
    void setBins(int k, int N, Eval eval);
};
