#include "amp/circuit_filter_real.h"
#include "dsp/zero_fill.h"

#include <algorithm>

CCircuitFilterReal::CCircuitFilterReal(double resetOutputGain, double iirFloor)
    : CCircuitFilterCore(resetOutputGain)
    , iirFloor_(iirFloor)
    , irBlock_(size_t(kFftSize))
    , outputBlock_(size_t(kFftSize))
    , inputBlock_(size_t(kFftSize))
    , productBlock_(size_t(kFftSize))
    , binSums_(size_t(kBlockSize))
    , irTransform_(kFftSize)
    , inputTransform_(kFftSize)
    , outputTransform_(kFftSize)
    , ring_(kIrLength, kBlockSize)
    , designTransform_(kIrLength)
{
    ring_.limitPartitions(kLivePartitions);
    reset();
}

void CCircuitFilterReal::reset()
{
    for (auto* block : {&irBlock_, &outputBlock_, &inputBlock_})
        std::fill(block->begin(), block->end(), 0.0);
    std::fill(productBlock_.begin(), productBlock_.end(), Complex());
    clearDesign();
    irCache_.invalidate(); // the partly filled filter block is gone
    x2_ = x1_ = y2_ = y1_ = y_ = output_ = 0.0;
}

void CCircuitFilterReal::restart()
{
    zeroFill(irBlock_, outputBlock_, inputBlock_, productBlock_, binSums_);
    clearTransformOutputs({&irTransform_, &inputTransform_, &outputTransform_});
    ring_.clear();
    irCache_.forget();
    keepFilter_ = false;
    blockPosition_ = irPosition_ = 0;
    x2_ = x1_ = y2_ = y1_ = y_ = output_ = 0.0;
}

void CCircuitFilterReal::buildImpulse(int N, double scale)
{
    if (N != kIrLength)
        return;
    packEdgeBins();
    designTransform_.inverseReal(designBins_.data());
    double* impulse = impulse_.writableData();
    for (int i = 0; i < N / 2; ++i)
        impulse[i] = scale * designTransform_.inverseOutput[i].real();
    for (int i = N / 2 + 1; i < N; ++i)
        impulse[i] = 0.0;
}

void CCircuitFilterReal::processConvolution(double x)
{
    const int k = blockPosition_;
    inputBlock_[size_t(k)] = sample_guards::admit(x);
    irBlock_[size_t(k)] = ir_[size_t(k + irPosition_)]; // the upper half stays 0

    if (k % SpectrumRingBase::kBinsPerCall == 0)
        sumBins(k);
    const Complex sum = binSums_[size_t(k)];
    if (k == 0)
    {
        productBlock_[0] = Complex(sum.real(), 0.0);
        productBlock_[size_t(kFftSize / 2)] = Complex(sum.imag(), 0.0);
    }
    else
    {
        productBlock_[size_t(k)] = sum;
        productBlock_[size_t(kFftSize - k)] = std::conj(sum);
    }

    if (++blockPosition_ < kHopSize)
        return;
    finishBlock();
}

// The ring sums of bins k .. k+kBinsPerCall-1, from the spectra of the previous block; each
// enters the product spectrum at its own sample, as if summed there.
void CCircuitFilterReal::sumBins(int k)
{
    constexpr int kCount = SpectrumRingBase::kBinsPerCall;
    // The taps of the next samples, read one per sample, are on their way meanwhile.
    __builtin_prefetch(ir_.data() + irPosition_ + k + kCount);
    Complex* input = inputTransform_.forwardOutput;
    Complex* filter = irTransform_.forwardOutput;
    if (k == 0)
    {
        // Bin 0 carries DC in its real part and Nyquist in its imaginary part.
        input[0].imag(input[kFftSize / 2].real());
        filter[0].imag(filter[kFftSize / 2].real());
    }
    const int position = irPosition_ - kRingOffset + k;
    ring_.processBins(position, kCount, input + k, keepFilter_ ? nullptr : filter + k,
                      binSums_.data() + k);
}

void CCircuitFilterReal::transformIrBlock()
{
    keepFilter_ = irPosition_ < kLiveTaps && irCache_.reuse(irPosition_ / kBlockSize);
    if (keepFilter_)
        return;
    if (irPosition_ < kLiveTaps)
        irTransform_.forwardReal(irBlock_.data());
    else if (irPosition_ == kLiveTaps) // the rest of `ir` is zero: so are its spectra
        std::fill(irTransform_.forwardOutput, irTransform_.forwardOutput + kFftSize, Complex());
}

void CCircuitFilterReal::finishBlock()
{
    transformIrBlock();
    // Every sample of the next block overwrites its input and product entries; the input's upper
    // half stays 0.
    inputTransform_.forwardReal(inputBlock_.data());
    outputTransform_.inverseReal(productBlock_.data());

    // The scaled inverse plus the overlap of the previous block, in one pass.
    const double scale = 1.0 / double(kFftSize);
    const Complex* inverse = outputTransform_.inverseOutput;
    for (int i = 0; i < kBlockSize; ++i)
    {
        const double overlap = outputBlock_[size_t(kHopSize + i)];
        outputBlock_[size_t(i)] = inverse[i].real() * scale + overlap;
        outputBlock_[size_t(kBlockSize + i)] = inverse[kBlockSize + i].real() * scale;
    }

    blockPosition_ = 0;
    irPosition_ += kBlockSize;
    if (irPosition_ >= kIrEnd)
        irPosition_ = kIrStart;
    irCache_.beginBlock();
}

double CCircuitFilterReal::processIIR(double x)
{
    y_ = biquadStep(x, x1_, x2_, y1_, y2_, iirFloor_);
    output_ = y_ * outputGain_;
    return output_;
}
