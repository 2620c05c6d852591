#include "amp/cabinet_sim.h"
#include "dsp/zero_fill.h"

#include "amp/cabinet_tables.h"
#include "dsp/sample_guards.h"

#include <algorithm>
#include <cmath>

namespace
{

// Taps below this are set to 0, so that no product in the convolution is subnormal.
constexpr double kFloor = 1e-30;
// Taps are clamped to this magnitude, so that every sum stays finite.
constexpr double kCeiling = 1e100;

// NaN, infinities and vanishing taps become 0; huge ones are clamped. (Input samples pass the
// shared sample guard instead.)
double admitTap(double x)
{
    const double a = std::fabs(x);
    if (a >= kFloor && a <= kCeiling)
        return x;
    if (a > kCeiling && std::isfinite(x))
        return std::copysign(kCeiling, x);
    return 0.0;
}

} // namespace

CCabinetSim::CCabinetSim(int sampleRate)
    : ir_(size_t(irLength_), 0.0)
    , irBlock_(size_t(fftSize_))
    , outputBlock_(size_t(fftSize_))
    , inputBlock_(size_t(fftSize_))
    , productBlock_(size_t(fftSize_))
    , sums_(size_t(fftSize_))
    , envelope1_(size_t(irLength_), 0.0)
    , envelope2_(size_t(irLength_), 0.0)
    , envelope3_(size_t(irLength_), 0.0)
    , irTransform_(fftSize_)
    , inputTransform_(fftSize_)
    , outputTransform_(fftSize_)
    , ring_(irLength_, blockSize_)
    , irTable1_(irLength_, CLookupTable::kHeaderOnly)
    , irTable2_(irLength_, CLookupTable::kHeaderOnly)
    , irTable3_(irLength_, CLookupTable::kHeaderOnly)
{
    selectCabinet(0, sampleRate);
}

void CCabinetSim::selectCabinet(unsigned type, int sampleRate)
{
    CabinetTables::loadTable(&irTable1_, CabinetTables::tableFor(type, sampleRate));
    CabinetTables::loadTable18(&irTable2_);
    CabinetTables::loadTable18(&irTable3_);
    mixTables();
}

void CCabinetSim::mixTables()
{
    const double *t1 = irTable1_.data(), *t2 = irTable2_.data(), *t3 = irTable3_.data();
    const double *e1 = envelope1_.data(), *e2 = envelope2_.data(), *e3 = envelope3_.data();
    const double g1 = gain1, g2 = gain2, g3 = gain3;
    irCache_.invalidate();
    for (int i = irStart_; i < irEnd_; ++i)
    {
        const double first = e1[i] * g1 * t1[i], second = e2[i] * g2 * t2[i],
                     third = e3[i] * g3 * t3[i];
        const double tap = subtractSecond != 0 ? first - second + third : first + second + third;
        ir_[size_t(i)] = admitTap(tap);
    }
}

void CCabinetSim::fillEnvelope(std::vector<double>& envelope, double rate, int sampleRate)
{
    for (int i = irStart_; i < irEnd_; ++i)
        envelope[size_t(i)] = std::exp(-(i * rate / sampleRate));
}

bool CCabinetSim::setDecayRate(std::vector<double>& envelope, double rate, int sampleRate)
{
    if (!std::isfinite(rate) || rate < 0.0 || sampleRate <= 0)
        return false;
    fillEnvelope(envelope, rate, sampleRate);
    mixTables();
    return true;
}

bool CCabinetSim::setDecayRates(double rate1, double rate2, double rate3, int sampleRate)
{
    for (double rate : {rate1, rate2, rate3})
        if (!std::isfinite(rate) || rate < 0.0)
            return false;
    if (sampleRate <= 0)
        return false;
    fillEnvelope(envelope1_, rate1, sampleRate);
    fillEnvelope(envelope2_, rate2, sampleRate);
    fillEnvelope(envelope3_, rate3, sampleRate);
    mixTables();
    return true;
}

bool CCabinetSim::setGains(double g1, double g2, double g3)
{
    if (!std::isfinite(g1) || !std::isfinite(g2) || !std::isfinite(g3))
        return false;
    gain1 = g1, gain2 = g2, gain3 = g3;
    mixTables();
    return true;
}

const double* CCabinetSim::envelope(int slot) const
{
    return slot == 1 ? envelope1_.data() : slot == 2 ? envelope2_.data() : envelope3_.data();
}

const CLookupTable& CCabinetSim::table(int slot) const
{
    return slot == 1 ? irTable1_ : slot == 2 ? irTable2_ : irTable3_;
}

void CCabinetSim::process(Complex x)
{
    const int b = blockPosition_, k = irPosition_;
    inputBlock_[size_t(b)] =
        Complex(sample_guards::admit(x.real()), sample_guards::admit(x.imag()));
    irBlock_[size_t(b)] = Complex(ir_[size_t(k + b)], 0.0); // the upper half stays 0
    if (b % SpectrumRingBase::kBinsPerCall == 0)
        sumBins(b);
    // Bin b and its mirror 64-b enter the product spectrum at sample b; the last sample also
    // takes the lone bin 32.
    const size_t mirror = size_t((fftSize_ - b) & (fftSize_ - 1));
    productBlock_[size_t(b)] = sums_[size_t(b)];
    productBlock_[mirror] = sums_[mirror];
    if (b == blockSize_ - 1)
        productBlock_[size_t(blockSize_)] = sums_[size_t(blockSize_)];
    blockPosition_ = b + 1;
    if (blockPosition_ >= hopSize_)
        endBlock();
}

// The ring sums of bins b .. b+kBinsPerCall-1 and of their mirrors 64-b .. (the last call also
// of bin 32, which has no lower partner): each block pairs the input spectrum of the previous
// block with the partition transformed then.
void CCabinetSim::sumBins(int b)
{
    constexpr int kCount = SpectrumRingBase::kBinsPerCall;
    // The taps of the next samples, read one per sample, are on their way meanwhile.
    __builtin_prefetch(ir_.data() + irPosition_ + b + kCount);
    const int count = b + kCount < blockSize_ ? kCount : blockSize_ + 1 - b;
    ring_.processBins(b - ringOffset_ + irPosition_, count, inputTransform_.forwardOutput,
                      keepFilter_ ? nullptr : irTransform_.forwardOutput, sums_.data());
}

void CCabinetSim::endBlock()
{
    keepFilter_ = irCache_.reuse(irPosition_ / blockSize_);
    if (!keepFilter_)
        irTransform_.fft(irBlock_.data(), fftSize_);
    // Every sample of the next block overwrites its input and product entries; the input's upper
    // half stays 0.
    inputTransform_.fft(inputBlock_.data(), fftSize_);
    outputTransform_.fft(productBlock_.data(), fftSize_);
    addScaledInverse();
    blockPosition_ = 0;
    irPosition_ += blockSize_;
    if (irPosition_ >= irEnd_)
        irPosition_ = irStart_;
    irCache_.beginBlock();
}

// The scaled inverse plus the overlap of the previous block, in one pass over the parts.
void CCabinetSim::addScaledInverse()
{
    const double scale = 1.0 / double(fftSize_);
    const double* inverse = reinterpret_cast<const double*>(outputTransform_.inverseOutput);
    double* output = reinterpret_cast<double*>(outputBlock_.data());
    for (int i = 0; i < 2 * blockSize_; ++i)
    {
        const double overlap = output[2 * hopSize_ + i];
        output[i] = inverse[i] * scale + overlap;
        output[2 * blockSize_ + i] = inverse[2 * blockSize_ + i] * scale;
    }
}

void CCabinetSim::restart()
{
    zeroFill(irBlock_, outputBlock_, inputBlock_, productBlock_, sums_);
    clearTransformOutputs({&irTransform_, &inputTransform_, &outputTransform_});
    ring_.clear();
    irCache_.forget();
    keepFilter_ = false;
    blockPosition_ = irPosition_ = 0;
}

void CCabinetSim::reset()
{
    for (std::vector<Complex>* block : {&irBlock_, &outputBlock_, &inputBlock_, &productBlock_})
        std::fill(block->begin(), block->end(), Complex());
    for (std::vector<double>* envelope : {&envelope1_, &envelope2_, &envelope3_})
        std::fill(envelope->begin(), envelope->end(), 0.0);
    irCache_.invalidate(); // the partly filled filter block is gone
}
