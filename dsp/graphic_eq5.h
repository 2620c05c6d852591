#pragma once

#include "dsp/arfft.h"
#include "dsp/brfft.h"
#include "dsp/lookup_table.h"
#include "dsp/spectrum_ring.h"
#include "dsp/spectrum_ring_filter_cache.h"

#include <array>
#include <complex>
#include <memory>
#include <vector>

// Five-band graphic equaliser of one channel. Its filter is an FIR (2048 taps) summed from five
// LC band-pass responses, each weighted by a gain and a decay window, and run as a uniformly
// partitioned FFT convolution (blocks of 64, 32 partitions) that streams one partition of the
// response per block: a gain or window change re-sums the taps and reaches the output partition
// by partition. Latency 2*blockSize - 1 = 127 samples.
//
// Silent until the decay windows are set (a rate of 0 gives the full band response).
// Real-time safe: process, the setters and design allocate nothing; only the constructor does.
class CGraphicEQ5
{
public:
    using Complex = std::complex<double>;
    static constexpr int kBandCount = 5;

    // A three-section LC band-pass between source resistance R1 and load R2 (ohms, farads, henries).
    struct BandComponents
    {
        double C1, C2, C3, L1, L2, L3, R1, R2;
    };
    // H(s) = k3*s^3 / (d6*s^6 + d5*s^5 + ... + d0).
    struct BandCoefficients
    {
        double k3, d6, d5, d4, d3, d2, d1, d0;
    };
    // Bands centred at 62.5, 216, 750, 2600 and 9000 Hz.
    static const BandComponents kBands[kBandCount];

    static BandCoefficients bandCoefficients(const BandComponents& c);

    // The owner passes (0, sampleRate, channel, 2048, 2048, 64, 0); the first argument is unused.
    // Throws std::invalid_argument unless blockSize and convolutionLength are powers of two with
    // blockSize <= convolutionLength, irLength is a power of two >= 4, 0 <= startOffset and
    // startOffset + convolutionLength <= irLength, and sampleRate > 0.
    CGraphicEQ5(int unused, int sampleRate, int channel, int irLength = 2048,
                int convolutionLength = 2048, int blockSize = 64, int startOffset = 0);
    ~CGraphicEQ5();
    CGraphicEQ5(const CGraphicEQ5&) = delete;
    CGraphicEQ5& operator=(const CGraphicEQ5&) = delete;

    // Designs the five band responses for sampleRate (the host's) and re-sums. Returns false and
    // changes nothing for a sampleRate <= 0. Allocation-free, but it does five inverse transforms of
    // irLength: call it when the rate changes, not per block.
    bool design(int unused, int sampleRate);
    // One band response into target (irLength values).
    void designBand(CLookupTable* target, double C1, double C2, double C3, double L1, double L2,
                    double L3, double R1, double R2, int sampleRate);
    // H(j*omega) of a band at bin frequency bin*sampleRate/irLength.
    Complex bandResponse(int bin, const BandCoefficients& c, int sampleRate) const;
    double binOmega(int bin, int sampleRate) const;

    // ir[i] = sum over bands of window[i] * gain * band response[i], over [irStart, irEnd).
    void sumBands();
    // window[i] = exp(-(i*rate/sampleRate)), then sumBands. Returns false and changes nothing unless
    // rate is finite and >= 0 and sampleRate > 0.
    bool setBandDecay(int band, double rate, int sampleRate);
    bool setBand1Decay(double rate, int sampleRate) { return setBandDecay(0, rate, sampleRate); }
    bool setBand2Decay(double rate, int sampleRate) { return setBandDecay(1, rate, sampleRate); }
    bool setBand3Decay(double rate, int sampleRate) { return setBandDecay(2, rate, sampleRate); }
    bool setBand4Decay(double rate, int sampleRate) { return setBandDecay(3, rate, sampleRate); }
    bool setBand5Decay(double rate, int sampleRate) { return setBandDecay(4, rate, sampleRate); }
    // Linear gains, then sumBands. Returns false and changes nothing if any gain is not finite.
    bool setBandGains(double g1, double g2, double g3, double g4, double g5);
    // destination = a phase-rotated copy of source (a constant phase, or a delay of amount/divisor
    // seconds), scaled by 4e-4; then sumBands.
    void shiftBand(const CLookupTable* source, CLookupTable* destination, double amount,
                   double divisor, int sampleRate, int constantPhase);

    // Clears the blocks, spectra, ir and windows (silent until the windows are set again); the
    // ring and the block positions run on.
    void reset();
    // Everything samples wrote back to its construction value: blocks, transforms, ring, block
    // and partition positions and the filter cache. The bands, windows, gains and ir stay.
    void restart();
    void process(double x);
    double getOutput() const { return outputBlock_[size_t(blockPosition_)]; }

    int channel() const { return channel_; }
    int latency() const { return 2 * blockSize_ - 1; }
    int irLength() const { return irLength_; }
    const double* impulseResponse() const { return ir_.data(); }
    CLookupTable* band(int k) { return band_[size_t(k)].get(); }
    CLookupTable* shiftedBand(int k) { return shiftedBand_[size_t(k)].get(); }

private:
    void finishBlock();
    void transformIrBlock();

    const int irLength_;
    const int partitionCount_;
    const int blockSize_;
    const int hopSize_;
    const int fftSize_;
    int blockPosition_ = 0;
    int irPosition_;
    const int ringOffset_;
    const int irStart_;
    const int irEnd_;
    const int channel_;

    std::vector<double> ir_;
    std::vector<Complex> shiftSpectrum_;
    std::vector<double> irBlock_, outputBlock_, inputBlock_, overlap_;
    std::array<double, kBandCount> bandGain_;
    std::array<std::vector<double>, kBandCount> bandWindow_;
    std::vector<Complex> outputSpectrum_;
    std::vector<Complex> binSums_; // ring sums of this block's bins, ahead of their samples
    std::vector<Complex> bandSpectrum_;
    std::vector<double> shiftSignal_;

    ARFFT irTransform_, inputTransform_, shiftForward_;
    BRFFT outputTransform_, shiftInverse_, bandInverse_;
    CSpectrumRing ring_;
    // Spares the transform of a partition whose spectrum the ring holds, ir_ unchanged since.
    SpectrumRingFilterCache irCache_;
    bool keepFilter_ = false; // the ring keeps the filter bins of the partition streamed now
    std::array<std::unique_ptr<CLookupTable>, kBandCount> band_;
    std::array<std::unique_ptr<CLookupTable>, kBandCount> shiftedBand_;
};
