#include "dsp/spectrum_ring_base.h"

#include "dsp/spectrum_ring_mac.h"

#include <stdexcept>

namespace
{
bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}
} // namespace

SpectrumRingBase::SpectrumRingBase(int size, int stride)
    : complexDot_(spectrum_ring_mac::complexDotPairs)
    , partwiseDot_(spectrum_ring_mac::partwiseDotPairs)
    , ringSize_(size)
    , stride_(stride)
{
    useMacKernel(MacKernel::Quads); // stays on pairs where quads cannot run
    if (!isPowerOfTwo(size) || !isPowerOfTwo(stride))
        throw std::invalid_argument("spectrum ring size and stride must be powers of two");
    partitions_ = stride <= size ? size / stride : 0;
    livePartitions_ = partitions_;
    while ((1 << strideShift_) < stride)
        ++strideShift_;
    if (partitions_ > 0)
    {
        inputRe_.assign(size_t(2) * size_t(size), 0.0);
        inputIm_.assign(size_t(2) * size_t(size), 0.0);
        filterRe_.assign(size_t(size), 0.0);
        filterIm_.assign(size_t(size), 0.0);
    }
}

bool SpectrumRingBase::useMacKernel(MacKernel kernel)
{
    if (kernel == MacKernel::Quads)
    {
        if (!spectrum_ring_mac::quadsSupported())
            return false;
        complexDot_ = spectrum_ring_mac::complexDotQuads;
        partwiseDot_ = spectrum_ring_mac::partwiseDotQuads;
    }
    else
    {
        complexDot_ = spectrum_ring_mac::complexDotPairs;
        partwiseDot_ = spectrum_ring_mac::partwiseDotPairs;
    }
    kernel_ = kernel;
    return true;
}

void SpectrumRingBase::limitPartitions(int count)
{
    livePartitions_ = count < 0 ? 0 : (count > partitions_ ? partitions_ : count);
}

SpectrumRingBase::Terms SpectrumRingBase::store(int position, Complex inputBin, Complex filterBin)
{
    const Terms t = store(position, inputBin);
    if (t.inputRe == nullptr)
        return t;
    const int P = partitions_;
    const int k = int((unsigned(position) & unsigned(ringSize_ - 1)) >> strideShift_);
    const size_t f = size_t(t.bin) * size_t(P) + size_t(k == 0 ? P - 1 : k - 1);
    filterRe_[f] = filterBin.real();
    filterIm_[f] = filterBin.imag();
    return t;
}

SpectrumRingBase::Terms SpectrumRingBase::store(int position, Complex inputBin)
{
    if (partitions_ == 0)
        return {nullptr, nullptr, nullptr, nullptr, 0};
    const unsigned slot = unsigned(position) & unsigned(ringSize_ - 1);
    const int k = int(slot >> strideShift_);
    const int b = int(slot & unsigned(stride_ - 1));
    const int P = partitions_;

    const size_t in = size_t(b) * size_t(2 * P) + size_t(P - 1 - k);
    inputRe_[in] = inputRe_[in + size_t(P)] = inputBin.real();
    inputIm_[in] = inputIm_[in + size_t(P)] = inputBin.imag();

    const size_t filter = size_t(b) * size_t(P);
    return {inputRe_.data() + in, inputIm_.data() + in, filterRe_.data() + filter,
            filterIm_.data() + filter, b};
}

std::complex<double> spectrum_ring_mac::complexDotPairs(const SpectrumRingBase::Terms& t, int count)
{
    return dot<ComplexProduct>(t, count);
}

std::complex<double> spectrum_ring_mac::partwiseDotPairs(const SpectrumRingBase::Terms& t,
                                                         int count)
{
    return dot<PartwiseProduct>(t, count);
}
