/*
 * Runs a five-band equaliser as a streamed FIR convolution. design builds each band's impulse
 * response by sampling an analogue band-pass transfer function on FFT bins and
 * inverse-transforming it, and sumBands mixes the bands, weighted by gain and decay window, into
 * ir_. process takes one sample at a time: it fills the current block's input and taps, asks the
 * spectrum ring for bin sums a few bins ahead, and assembles the output spectrum bin by bin.
 * finishBlock then transforms, inverse-transforms with overlap-add and moves to the next partition
 * of ir_. Each sumBands call invalidates the filter cache, so changed partitions are transformed
 * anew.
 */
#include "dsp/graphic_eq5.h"
#include "dsp/zero_fill.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{

constexpr double kBinScale = 4e-4; // on each band's sampled response before the unscaled inverse
// Taps and inputs below this are set to 0, so that no product in the convolution is subnormal.
constexpr double kFloor = 1e-30;
// Inputs are clamped to this magnitude (infinities included), so that every sum stays finite.
constexpr double kCeiling = 1e100;

// n & (n - 1) clears the lowest set bit, so it is zero only when a single bit is set: 64 & 63 = 0,
// but 48 & 47 = 32.
bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// Returns irLength unchanged so it can sit in the member initialiser. Because irLength_ is the
// first member, an invalid set throws before any buffer is allocated. With the defaults (2048,
// 2048, 64, 0) the offset bound is 2048 - 2048 = 0, so only startOffset 0 passes.
int checkedIrLength(int irLength, int convolutionLength, int blockSize, int startOffset,
                    int sampleRate)
{
    if (!isPowerOfTwo(blockSize) || !isPowerOfTwo(convolutionLength) ||
        blockSize > convolutionLength || !isPowerOfTwo(irLength) || irLength < 4 ||
        startOffset < 0 || startOffset > irLength - convolutionLength || sampleRate <= 0)
        throw std::invalid_argument("graphic equaliser: invalid sizes or sample rate");
    return irLength;
}

} // namespace

// Each row gives C1, C2, C3, L1, L2, L3, R1, R2 in the order of BandComponents; design turns each
// row into one band response.
const CGraphicEQ5::BandComponents CGraphicEQ5::kBands[kBandCount] = {
    {3.20572e-6, 2.80946e-6, 3.20572e-6, 2.02281, 2.30812, 2.02281, 600.0, 600.0},
    {9.27581e-7, 8.12921e-7, 9.27581e-7, 0.5853, 0.66786, 0.5853, 600.0, 600.0},
    {2.67143e-7, 2.34121e-7, 2.67143e-7, 0.16857, 0.19234, 0.16857, 600.0, 600.0},
    {7.70606e-8, 6.7535e-8, 7.70606e-8, 0.04863, 0.05548, 0.04863, 600.0, 600.0},
    {2.22619e-8, 1.95101e-8, 2.22619e-8, 0.014047, 0.016029, 0.014047, 600.0, 600.0},
};

// Expands the network into a numerator and a sixth-order denominator of H(s). The numerator is
// k3*s^3 alone and d0 = R1*R2 is nonzero, so each band's response is exactly 0 at DC.
CGraphicEQ5::BandCoefficients CGraphicEQ5::bandCoefficients(const BandComponents& c)
{
    const double C1 = c.C1, C2 = c.C2, C3 = c.C3, L1 = c.L1, L2 = c.L2, L3 = c.L3, R1 = c.R1,
                 R2 = c.R2;
    BandCoefficients k;
    k.k3 = C2 * L1 * L3 * R2;
    k.d6 = C1 * C2 * C3 * L1 * L2 * L3 * R1 * R2;
    k.d5 = L1 * L2 * L3 * (C2 * C3 * R2 + C1 * C2 * R1);
    k.d4 = R2 * (L3 * (L1 * (R1 * (C1 + C2) * C3 + C1 * C2 * R1) + C2 * C3 * R1 * L2) +
                 C1 * C2 * R1 * L1 * L2) +
           C2 * L1 * L2 * L3;
    k.d3 = R2 * ((C2 + C3) * L1 * L3 + C2 * L1 * L2) + L3 * (C2 * R1 * L2 + R1 * (C1 + C2) * L1);
    k.d2 = R2 * (R1 * (C2 + C3) * L3 + C2 * R1 * L2 + R1 * (C1 + C2) * L1) + L1 * L3;
    k.d1 = L1 * R2 + L3 * R1;
    k.d0 = R1 * R2;
    return k;
}

// With the defaults, partitionCount_ is 2048 / 64 = 32, fftSize_ is 128 and irEnd_ is 0 + 64 * 32
// = 2048, so the streamed partitions cover the whole response.
CGraphicEQ5::CGraphicEQ5(int, int sampleRate, int channel, int irLength, int convolutionLength,
                         int blockSize, int startOffset)
    : irLength_(checkedIrLength(irLength, convolutionLength, blockSize, startOffset, sampleRate))
    , partitionCount_(convolutionLength / blockSize)
    , blockSize_(blockSize)
    , hopSize_(blockSize)
    , fftSize_(2 * blockSize)
    , irPosition_(startOffset)
    , ringOffset_(startOffset)
    , irStart_(startOffset)
    , irEnd_(startOffset + blockSize * (convolutionLength / blockSize))
    , channel_(channel)
    , ir_(size_t(irLength), 0.0)
    , shiftSpectrum_(size_t(irLength))
    , irBlock_(size_t(fftSize_), 0.0)
    , outputBlock_(size_t(fftSize_), 0.0)
    , inputBlock_(size_t(fftSize_), 0.0)
    , overlap_(size_t(blockSize), 0.0)
    , outputSpectrum_(size_t(fftSize_))
    , binSums_(size_t(blockSize))
    , bandSpectrum_(size_t(irLength))
    , shiftSignal_(size_t(irLength), 0.0)
    , irTransform_(fftSize_)
    , inputTransform_(fftSize_)
    , shiftForward_(irLength)
    , outputTransform_(fftSize_)
    , shiftInverse_(irLength)
    , bandInverse_(irLength)
    , ring_(convolutionLength, blockSize)
    , irCache_(partitionCount_)
{
    bandGain_.fill(1.0);
    // Every band gets its own table and window of irLength entries, since designBand and sumBands
    // index them up to irLength_ - 1.
    for (int k = 0; k < kBandCount; ++k)
    {
        bandWindow_[size_t(k)].assign(size_t(irLength), 0.0);
        band_[size_t(k)] = std::make_unique<CLookupTable>(irLength, CLookupTable::kUnfilled);
        shiftedBand_[size_t(k)] = std::make_unique<CLookupTable>(irLength, CLookupTable::kUnfilled);
    }
    // design fails only for sampleRate <= 0, which checkedIrLength has already rejected.
    design(0, sampleRate);
}

CGraphicEQ5::~CGraphicEQ5() = default;

bool CGraphicEQ5::design(int, int sampleRate)
{
    if (sampleRate <= 0)
        return false;
    for (int k = 0; k < kBandCount; ++k)
    {
        const BandComponents& c = kBands[k];
        designBand(band_[size_t(k)].get(), c.C1, c.C2, c.C3, c.L1, c.L2, c.L3, c.R1, c.R2,
                   sampleRate);
        // The shifted table starts as an exact copy because sumBands reads only the shifted
        // tables; a later shiftBand replaces it.
        std::copy(band_[size_t(k)]->data(), band_[size_t(k)]->data() + irLength_,
                  shiftedBand_[size_t(k)]->writableData());
    }
    sumBands();
    return true;
}

double CGraphicEQ5::binOmega(int bin, int sampleRate) const
{
    // Equals 2*pi*bin*sampleRate/irLength rad/s. At 48000 Hz with irLength 2048, bin 1 is 23.4375
    // Hz, about 147.3 rad/s.
    return sampleRate * 0.5 / (irLength_ * 0.5) * 2.0 * M_PI * bin;
}

CGraphicEQ5::Complex CGraphicEQ5::bandResponse(int bin, const BandCoefficients& c,
                                               int sampleRate) const
{
    // Evaluates H on the imaginary axis, s = j*omega; s3*s3 supplies s^6 and s3*s2 supplies s^5.
    const Complex s(0.0, binOmega(bin, sampleRate));
    const Complex s2 = s * s, s3 = s2 * s;
    const Complex denominator =
        c.d6 * s3 * s3 + c.d5 * s3 * s2 + c.d4 * s2 * s2 + c.d3 * s3 + c.d2 * s2 + c.d1 * s + c.d0;
    return c.k3 * s3 / denominator;
}

void CGraphicEQ5::designBand(CLookupTable* target, double C1, double C2, double C3, double L1,
                             double L2, double L3, double R1, double R2, int sampleRate)
{
    // Returns silently, leaving the table untouched, when it cannot be written, is too short, or
    // the rate is not positive.
    if (target == nullptr || !target->ownsData() || target->size() < irLength_ || sampleRate <= 0)
        return;
    const BandCoefficients c = bandCoefficients({C1, C2, C3, L1, L2, L3, R1, R2});
    const int N = irLength_;
    // Bins above N/2 take the conjugates of those below, so the inverse of this Hermitian spectrum
    // is real. Bin N/2 is filled in the i == 0 pass and then folded into bin 0.
    for (int i = 0; i < N / 2; ++i)
    {
        if (i == 0)
        {
            bandSpectrum_[0] = Complex(kBinScale * bandResponse(0, c, sampleRate).real(), 0.0);
            bandSpectrum_[size_t(N / 2)] =
                Complex(kBinScale * bandResponse(N / 2, c, sampleRate).imag(), 0.0);
        }
        else
        {
            bandSpectrum_[size_t(i)] = kBinScale * bandResponse(i, c, sampleRate);
            bandSpectrum_[size_t(N - i)] = std::conj(bandSpectrum_[size_t(i)]);
        }
    }
    // Bin 0 and bin N/2 both carry (DC, imaginary part of the Nyquist response), as designed.
    bandSpectrum_[0].imag(bandSpectrum_[size_t(N / 2)].real());
    bandSpectrum_[size_t(N / 2)] = bandSpectrum_[0];
    bandInverse_.inverseReal(bandSpectrum_.data());
    double* values = target->writableData();
    // Only the real parts are kept; with irLength 2048 this writes all 2048 taps.
    for (int j = 0; j < N; ++j)
        values[j] = bandInverse_.inverseOutput[j].real();
}

void CGraphicEQ5::sumBands()
{
    // ir_ is about to change, so partition spectra the ring holds for the old taps must not be
    // reused.
    irCache_.invalidate();
    const double* s[kBandCount];
    for (int k = 0; k < kBandCount; ++k)
        s[k] = shiftedBand_[size_t(k)]->data();
    const double* w[kBandCount];
    for (int k = 0; k < kBandCount; ++k)
        w[k] = bandWindow_[size_t(k)].data();
    const double g0 = bandGain_[0], g1 = bandGain_[1], g2 = bandGain_[2], g3 = bandGain_[3],
                 g4 = bandGain_[4];
    // Taps outside [irStart_, irEnd_) are never written here, and process reads only this range.
    for (int i = irStart_; i < irEnd_; ++i)
    {
        const double tap = w[0][i] * g0 * s[0][i] + w[1][i] * g1 * s[1][i] +
                           w[2][i] * g2 * s[2][i] + w[3][i] * g3 * s[3][i] + w[4][i] * g4 * s[4][i];
        ir_[size_t(i)] = std::fabs(tap) < kFloor ? 0.0 : tap;
    }
}

bool CGraphicEQ5::setBandDecay(int band, double rate, int sampleRate)
{
    if (band < 0 || band >= kBandCount || !std::isfinite(rate) || rate < 0.0 || sampleRate <= 0)
        return false;
    std::vector<double>& window = bandWindow_[size_t(band)];
    // Index i counts from the start of ir_, not from irStart_. For a rate of 480 at 48000 Hz,
    // window[100] = exp(-1) ≈ 0.368; a rate of 0 gives 1 everywhere.
    for (int i = irStart_; i < irEnd_; ++i)
        window[size_t(i)] = std::exp(-(i * rate / sampleRate));
    sumBands();
    return true;
}

bool CGraphicEQ5::setBandGains(double g1, double g2, double g3, double g4, double g5)
{
    // All five gains are checked before any is stored, so one bad value leaves the previous gains
    // in place.
    for (double g : {g1, g2, g3, g4, g5})
        if (!std::isfinite(g))
            return false;
    bandGain_ = {g1, g2, g3, g4, g5};
    sumBands();
    return true;
}

void CGraphicEQ5::shiftBand(const CLookupTable* source, CLookupTable* destination, double amount,
                            double divisor, int sampleRate, int constantPhase)
{
    if (source == nullptr || source->data() == nullptr || source->size() < irLength_ ||
        destination == nullptr || !destination->ownsData() || destination->size() < irLength_)
        return;
    const int N = irLength_;
    shiftForward_.forwardReal(source->data());
    for (int i = 0; i < N; ++i)
    {
        // A nonzero constantPhase rotates every bin by amount radians. Otherwise the phase grows
        // with the bin's angular frequency, as a shift of amount/divisor seconds would.
        const double phi =
            constantPhase != 0 ? amount : binOmega(i, sampleRate) * (amount / divisor);
        shiftSpectrum_[size_t(i)] =
            shiftForward_.forwardOutput[i] * Complex(std::cos(phi), std::sin(phi));
    }
    shiftInverse_.inverseReal(shiftSpectrum_.data());
    double* values = destination->writableData();
    for (int i = 0; i < N; ++i)
        values[i] = kBinScale * shiftInverse_.inverseOutput[i].real();
    sumBands();
}

void CGraphicEQ5::reset()
{
    irCache_.invalidate(); // ir_ and the partly filled filter block are cleared
    std::fill(irBlock_.begin(), irBlock_.end(), 0.0);
    std::fill(outputBlock_.begin(), outputBlock_.end(), 0.0);
    std::fill(inputBlock_.begin(), inputBlock_.end(), 0.0);
    std::fill(outputSpectrum_.begin(), outputSpectrum_.end(), Complex());
    std::fill(overlap_.begin(), overlap_.end(), 0.0);
    std::fill(ir_.begin(), ir_.end(), 0.0);
    std::fill(shiftSpectrum_.begin(), shiftSpectrum_.end(), Complex());
    std::fill(bandSpectrum_.begin(), bandSpectrum_.end(), Complex());
    // With every window at 0, the next sumBands also yields all-zero taps.
    for (std::vector<double>& window : bandWindow_)
        std::fill(window.begin(), window.end(), 0.0);
}

void CGraphicEQ5::restart()
{
    zeroFill(irBlock_, outputBlock_, inputBlock_, overlap_, outputSpectrum_, binSums_);
    clearTransformOutputs({&irTransform_, &inputTransform_, &outputTransform_});
    ring_.clear();
    irCache_.forget();
    keepFilter_ = false;
    blockPosition_ = 0;
    // Streaming restarts at the first partition, to match the cleared ring.
    irPosition_ = irStart_;
}

void CGraphicEQ5::process(double x)
{
    // n is the slot within the current block, from 0 to blockSize_ - 1.
    const int n = blockPosition_, B = blockSize_, F = fftSize_;
    // Nothing NaN, infinite or subnormal enters the convolution.
    if (!(std::fabs(x) >= kFloor))
        x = 0.0; // NaN, zero and vanishing values
    else if (std::fabs(x) > kCeiling)
        x = std::copysign(kCeiling, x);

    inputBlock_[size_t(n)] = x;
    // Taps are copied one per sample from the partition at irPosition_. The upper half stays zero
    // so that the 2B-point transform gives linear, not circular, convolution.
    irBlock_[size_t(n)] = ir_[size_t(irPosition_ + n)];
    irBlock_[size_t(B + n)] = 0.0;
    if (n == 0)
    {
        // The ring takes DC and Nyquist packed into bin 0 (kept filter bins were packed when
        // stored; the stale transform output is not read then).
        if (!keepFilter_)
            irTransform_.forwardOutput[0].imag(irTransform_.forwardOutput[F / 2].real());
        inputTransform_.forwardOutput[0].imag(inputTransform_.forwardOutput[F / 2].real());
    }
    // The ring is asked only at multiples of kBinsPerCall. count trims the last call so it ends at
    // bin B - 1.
    if (n % CSpectrumRing::kBinsPerCall == 0)
    {
        // The sums of the next bins at once; each enters the output spectrum at its own sample.
        const int count = std::min(CSpectrumRing::kBinsPerCall, B - n);
        // When the filter is kept, no filter bins are passed, because irTransform_.forwardOutput
        // was not refreshed at the last block end.
        const Complex* filter = keepFilter_ ? nullptr : irTransform_.forwardOutput + n;
        ring_.processBins(irPosition_ - ringOffset_ + n, count, inputTransform_.forwardOutput + n,
                          filter, binSums_.data() + n);
    }
    const Complex acc = binSums_[size_t(n)];
    // Bin 0 comes back packed: its real part is the DC bin and its imaginary part is the Nyquist
    // bin F/2, and both are stored as real values.
    if (n == 0)
    {
        outputSpectrum_[0] = Complex(acc.real(), 0.0);
        outputSpectrum_[size_t(F / 2)] = Complex(acc.imag(), 0.0);
    }
    else
    {
        // Writing bin F - n as the conjugate keeps the spectrum Hermitian, so the inverse in
        // finishBlock is real. With F = 2B, this fills bins B+1 to F-1.
        outputSpectrum_[size_t(n)] = acc;
        outputSpectrum_[size_t(F - n)] = std::conj(acc);
    }

    blockPosition_ = n + 1;
    if (blockPosition_ < hopSize_)
        return;
    finishBlock();
}

// Every sample of the next block overwrites its input entry and output spectrum bins (the input's
// upper half stays 0), so none of them needs clearing here.
void CGraphicEQ5::finishBlock()
{
    const int B = blockSize_;
    // The filter transform runs before irPosition_ advances, so the cache is asked about the
    // partition just copied into irBlock_.
    transformIrBlock();
    inputTransform_.forwardReal(inputBlock_.data());
    outputTransform_.inverseReal(outputSpectrum_.data());

    // The scaled inverse plus the overlap of the previous block, in one pass.
    const double scale = 1.0 / double(fftSize_);
    const Complex* inverse = outputTransform_.inverseOutput;
    for (int i = 0; i < B; ++i)
    {
        // overlap_ saves the previous block's tail before the same slot is overwritten two
        // statements later. With F = 128, each inverse value is scaled by 1/128.
        overlap_[size_t(i)] = outputBlock_[size_t(B + i)];
        outputBlock_[size_t(i)] = inverse[i].real() * scale + overlap_[size_t(i)];
        outputBlock_[size_t(B + i)] = inverse[B + i].real() * scale;
    }

    blockPosition_ = 0;
    // With the defaults, irPosition_ steps through 0, 64, ..., 1984, then reaches 2048 = irEnd_
    // and wraps to 0, so all 32 partitions stream once every 2048 samples.
    irPosition_ += B;
    if (irPosition_ >= irEnd_)
        irPosition_ = irStart_;
    irCache_.beginBlock();
}

// The taps of a partition only change with ir_: when the ring holds the spectrum of exactly these
// taps, it keeps them through the next block instead of taking a new transform.
void CGraphicEQ5::transformIrBlock()
{
    // The partition index counts from irStart_: irPosition_ 128 with blockSize 64 is partition 2.
    // When the cache reports a reuse, irTransform_ keeps its previous, now stale, output, which
    // process then neither packs nor passes to the ring.
    keepFilter_ = irCache_.reuse((irPosition_ - irStart_) / blockSize_);
    if (!keepFilter_)
        irTransform_.forwardReal(irBlock_.data());
}
