#pragma once

#include "dsp/afft.h"
#include "dsp/bfft.h"
#include "dsp/lookup_table.h"
#include "dsp/spectrum_ring_mirrored.h"
#include "dsp/spectrum_ring_filter_cache.h"

#include <complex>
#include <vector>

// Loudspeaker cabinet: convolves a stereo sample (left in the real part, right in the imaginary
// part) with a 1024-tap impulse response mixed from three table slots, each weighted by a gain
// and an exponential decay envelope. selectCabinet puts a built-in cabinet in the first slot and
// the all-zero table in the other two.
//
// Uniformly partitioned FFT convolution: 32-sample partitions in 64-point transforms, one
// mirrored ring of 32 partitions (bins m and 64-m), two bins per sample, one partition of the response
// streamed per block, so a new response takes effect over 1024 samples. Latency 63 samples.
//
// Silent until decay rates are set (the envelopes start at zero). Real-time safe: process, the
// setters and the mix allocate nothing; only the constructor does.
class CCabinetSim
{
public:
    using Complex = std::complex<double>;
    static constexpr int kLatency = 63;

    explicit CCabinetSim(int sampleRate);
    CCabinetSim(const CCabinetSim&) = delete;
    CCabinetSim& operator=(const CCabinetSim&) = delete;

    // Cabinet type 0 .. 8 (above 8 counts as 0); the high-rate table from 50000 Hz on.
    void selectCabinet(unsigned type, int sampleRate);
    void setSampleRate(int sampleRate) { selectCabinet(0, sampleRate); }

    // ir = envelope1*gain1*T1 + envelope2*gain2*T2 (minus, when subtractSecond) + envelope3*gain3*T3
    // over [irStart, irEnd). A tap that is not finite becomes 0; one beyond +-1e100 is clamped,
    // one below 1e-30 flushed, so the convolution never meets an overflow or a subnormal.
    void mixTables();

    // envelopeK[i] = exp(-(i*rateK/sampleRate)) (rates in nepers per second), then the mix.
    // Refuse (false, nothing changed) a rate that is negative or not finite, or a sampleRate <= 0.
    bool setDecayRates(double rate1, double rate2, double rate3, int sampleRate);
    bool setDecayRate1(double rate, int sampleRate)
    {
        return setDecayRate(envelope1_, rate, sampleRate);
    }
    bool setDecayRate2(double rate, int sampleRate)
    {
        return setDecayRate(envelope2_, rate, sampleRate);
    }
    bool setDecayRate3(double rate, int sampleRate)
    {
        return setDecayRate(envelope3_, rate, sampleRate);
    }

    // Stores the gains, then the mix. Refuses (false, nothing changed) a gain that is not finite.
    bool setGains(double gain1, double gain2, double gain3);

    // One sample of convolution; a non-finite part enters as silence.
    void process(Complex x);
    Complex getOutput() const { return outputBlock_[size_t(blockPosition_)]; }

    // Clears the block buffers and the envelopes (silent after the next mix until decay rates are
    // set again); ir, the ring and the block positions run on.
    void reset();
    // Everything samples wrote back to its construction value: blocks, transforms, ring, block
    // and partition positions and the filter cache. The tables, envelopes, gains and ir stay.
    void restart();

    const double* impulseResponse() const { return ir_.data(); }
    const double* envelope(int slot) const;
    const CLookupTable& table(int slot) const;
    int irLength() const { return irLength_; }

    // Slot gains; the engines write them directly and then call mixTables.
    double gain1 = 1.0;
    double gain2 = 1.0;
    double gain3 = 1.0;
    // When non-zero the mix subtracts the second slot instead of adding it.
    int subtractSecond = 0;

private:
    bool setDecayRate(std::vector<double>& envelope, double rate, int sampleRate);
    void fillEnvelope(std::vector<double>& envelope, double rate, int sampleRate);
    void sumBins(int b);
    void endBlock();
    void addScaledInverse();

    const int irLength_ = 1024;
    const int partitionCount_ = 32;
    const int blockSize_ = 32;
    const int hopSize_ = 32;
    const int fftSize_ = 64;
    int blockPosition_ = 0;
    int irPosition_ = 0;
    const int ringOffset_ = 0;
    const int irStart_ = 0;
    const int irEnd_ = 1024;

    std::vector<double> ir_;
    std::vector<Complex> irBlock_, outputBlock_, inputBlock_, productBlock_;
    // Ring sums of this block's bins, laid out as the product spectrum, ahead of their samples.
    std::vector<Complex> sums_;
    std::vector<double> envelope1_, envelope2_, envelope3_;
    AFFT irTransform_, inputTransform_;
    BFFT outputTransform_;
    CSpectrumRingMirrored ring_;
    // Which partitions of ir_ the ring already holds transformed; told of every change to ir_.
    SpectrumRingFilterCache irCache_{partitionCount_};
    bool keepFilter_ = false; // the ring already holds the filter bins of this block
    CLookupTable irTable1_, irTable2_, irTable3_;
};
