#include "amp/circuit_filter_complex.h"
#include "dsp/zero_fill.h"

#include "dsp/sample_guards.h"

#include <algorithm>
#include <cmath>

CCircuitFilterComplex::CCircuitFilterComplex(double resetOutputGain)
    : CCircuitFilterCore(resetOutputGain)
    , irBlock_(size_t(kFftSize))
    , outputBlock_(size_t(kFftSize))
    , inputBlock_(size_t(kFftSize))
    , productBlock_(size_t(kFftSize))
    , sums_(size_t(kFftSize))
    , irTransform_(kFftSize)
    , inputTransform_(kFftSize)
    , outputTransform_(kFftSize)
    , ring_(kIrLength, kBlockSize)
    , designTransform_(kIrLength)
{
    ring_.limitPartitions(kLivePartitions);
    reset();
}

void CCircuitFilterComplex::reset()
{
    for (auto* block : {&irBlock_, &outputBlock_, &inputBlock_, &productBlock_})
        std::fill(block->begin(), block->end(), Complex());
    clearDesign();
    irCache_.invalidate(); // the partly filled filter block is gone
    x2_ = x1_ = y2_ = y1_ = y_ = output_ = Complex();
}

void CCircuitFilterComplex::restart()
{
    zeroFill(irBlock_, outputBlock_, inputBlock_, productBlock_, sums_);
    clearTransformOutputs({&irTransform_, &inputTransform_, &outputTransform_});
    ring_.clear();
    irCache_.forget();
    keepFilter_ = false;
    blockPosition_ = irPosition_ = 0;
    x2_ = x1_ = y2_ = y1_ = y_ = output_ = Complex();
}

void CCircuitFilterComplex::buildImpulse(int N, double scale)
{
    if (N != kIrLength)
        return;
    packEdgeBins();
    designTransform_.transform(designBins_.data());
    double* impulse = impulse_.writableData();
    for (int i = 0; i < N / 2; ++i)
        impulse[i] = scale * designTransform_.inverseOutput[i].real();
    for (int i = N / 2 + 1; i < N; ++i)
        impulse[i] = 0.0;
}

void CCircuitFilterComplex::processConvolution(Complex x)
{
    const int k = blockPosition_;
    inputBlock_[size_t(k)] =
        Complex(sample_guards::admit(x.real()), sample_guards::admit(x.imag()));
    irBlock_[size_t(k)] = Complex(ir_[size_t(k + irPosition_)], 0.0); // the upper half stays 0

    if (k % SpectrumRingBase::kBinsPerCall == 0)
        sumBins(k);
    // Bin k and its mirror 128-k enter the product spectrum at sample k; the last sample also
    // takes the lone bin 64.
    const size_t mirror = size_t((kFftSize - k) & (kFftSize - 1));
    productBlock_[size_t(k)] = sums_[size_t(k)];
    productBlock_[mirror] = sums_[mirror];
    if (k == kBlockSize - 1)
        productBlock_[size_t(kBlockSize)] = sums_[size_t(kBlockSize)];

    if (++blockPosition_ < kHopSize)
        return;
    finishBlock();
}

// The ring sums of bins k .. k+kBinsPerCall-1 and of their mirrors 128-k .., from the spectra
// of the previous block (the last call also of bin 64, which has no lower partner).
void CCircuitFilterComplex::sumBins(int k)
{
    constexpr int kCount = SpectrumRingBase::kBinsPerCall;
    // The taps of the next samples, read one per sample, are on their way meanwhile.
    __builtin_prefetch(ir_.data() + irPosition_ + k + kCount);
    const int count = k + kCount < kBlockSize ? kCount : kBlockSize + 1 - k;
    ring_.processBins(irPosition_ - kRingOffset + k, count, inputTransform_.forwardOutput,
                      keepFilter_ ? nullptr : irTransform_.forwardOutput, sums_.data());
}

void CCircuitFilterComplex::transformIrBlock()
{
    keepFilter_ = irPosition_ < kLiveTaps && irCache_.reuse(irPosition_ / kBlockSize);
    if (keepFilter_)
        return;
    if (irPosition_ < kLiveTaps)
        irTransform_.transform(irBlock_.data());
    else if (irPosition_ == kLiveTaps) // the rest of `ir` is zero: so are its spectra
        std::fill(irTransform_.forwardOutput, irTransform_.forwardOutput + kFftSize, Complex());
}

void CCircuitFilterComplex::finishBlock()
{
    transformIrBlock();
    // Every sample of the next block overwrites its input and product entries; the input's upper
    // half stays 0.
    inputTransform_.transform(inputBlock_.data());
    outputTransform_.transform(productBlock_.data());

    // The scaled inverse plus the overlap of the previous block, in one pass over the parts.
    const double scale = 1.0 / double(kFftSize);
    const double* inverse = reinterpret_cast<const double*>(outputTransform_.inverseOutput);
    double* output = reinterpret_cast<double*>(outputBlock_.data());
    for (int i = 0; i < 2 * kBlockSize; ++i)
    {
        const double overlap = output[2 * kHopSize + i];
        output[i] = inverse[i] * scale + overlap;
        output[2 * kBlockSize + i] = inverse[2 * kBlockSize + i] * scale;
    }

    blockPosition_ = 0;
    irPosition_ += kBlockSize;
    if (irPosition_ >= kIrEnd)
        irPosition_ = kIrStart;
    irCache_.beginBlock();
}

void CCircuitFilterComplex::processIIR(Complex x)
{
    double x1r = x1_.real(), x1i = x1_.imag(), x2r = x2_.real(), x2i = x2_.imag();
    double y1r = y1_.real(), y1i = y1_.imag(), y2r = y2_.real(), y2i = y2_.imag();
    const double re = biquadStep(x.real(), x1r, x2r, y1r, y2r, kIirFloor);
    const double im = biquadStep(x.imag(), x1i, x2i, y1i, y2i, kIirFloor);
    x1_ = Complex(x1r, x1i);
    x2_ = Complex(x2r, x2i);
    y1_ = Complex(y1r, y1i);
    y2_ = Complex(y2r, y2i);
    y_ = Complex(re, im);
    output_ = Complex(re * outputGain_, im * outputGain_);
}
