/*
 * Holds the ring behind a frequency-domain partitioned convolution: one input row and one filter
 * row per partition slot, each stride bins wide. Each stored input bin is summed as the input from
 * p slots back times filter partition p, over the live partitions. The constructor validates the
 * sizes, aligns the rows and picks kernels by processor support. store handles one bin;
 * storeAndSum handles a run within one row through rowsAt and the sums kernels.
 */
#include "dsp/spectrum_ring_base.h"

#include "dsp/spectrum_ring_mac.h"
#include "dsp/spectrum_ring_sums.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace
{
bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}
} // namespace

SpectrumRingBase::SpectrumRingBase(int size, int stride, bool mirrored)
    : complexDot_(spectrum_ring_mac::complexDotPairs)
    , partwiseDot_(spectrum_ring_mac::partwiseDotPairs)
    , complexSums_(spectrum_ring_mac::complexSumsPairs)
    , mirroredSums_(spectrum_ring_mac::mirroredSumsPairs)
    , ringSize_(size)
    , stride_(stride)
    , pitch_(mirrored ? stride + 8 : stride)
{
    useMacKernel(MacKernel::Quads); // stays on pairs where quads cannot run
    // Both must be powers of two, because the bin and slot arithmetic masks with stride - 1 and
    // partitions - 1.
    if (!isPowerOfTwo(size) || !isPowerOfTwo(stride))
        throw std::invalid_argument("spectrum ring size and stride must be powers of two");
    // A stride wider than the ring leaves no partitions, and every later store then yields empty
    // terms or zero sums. For example, size 4096 with stride 256 gives 16 partitions.
    partitions_ = stride <= size ? size / stride : 0;
    livePartitions_ = partitions_;
    window_ = partitions_;
    // Counts up until 1 << strideShift_ reaches stride, e.g. 8 for a stride of 256.
    while ((1 << strideShift_) < stride)
        ++strideShift_;
    if (partitions_ > 0)
    {
        allocateRows(mirrored);
        gathered_.assign(size_t(4) * size_t(partitions_), 0.0);
        sumRe_.assign(size_t(stride), 0.0);
        sumIm_.assign(size_t(stride), 0.0);
    }
}

void SpectrumRingBase::allocateRows(bool mirrored)
{
    constexpr size_t kLine = 64 / sizeof(double); // doubles per cache line
    // Each array spans partitions rows of pitch_ doubles plus one spare cache line. For example,
    // 16 partitions at stride 256, mirrored, give 16 x 264 + 8 = 4232.
    const size_t pitch = size_t(partitions_) * size_t(pitch_) + kLine;
    const size_t arrays = mirrored ? 6 : 4;
    // The mirrored layout appends 6 x partitions doubles, split below into pieces of 2P, 2P, P and
    // P.
    const size_t lone = mirrored ? 6 * size_t(partitions_) : 0;
    rowStorage_.assign(arrays * pitch + kLine + lone, 0.0);
    const auto address = reinterpret_cast<uintptr_t>(rowStorage_.data());
    // The spare kLine lets the base advance to the next 64-byte boundary. An address ending in
    // 0x28 is 5 doubles into its line, so skip is 3.
    const size_t skip = (kLine - (address / sizeof(double)) % kLine) % kLine;
    double* base = rowStorage_.data() + skip;
    inputRe_ = base;
    inputIm_ = base + pitch;
    filterRe_ = base + 2 * pitch;
    filterIm_ = base + 3 * pitch;
    if (mirrored)
    {
        upperRe_ = base + 4 * pitch;
        upperIm_ = base + 5 * pitch;
        double* loneRows = base + 6 * pitch;
        const size_t P = size_t(partitions_);
        lone_ = {loneRows, loneRows + 2 * P, loneRows + 4 * P, loneRows + 5 * P};
    }
}

// Quads installs the quad dot kernels, plus the oct sums where octsSupported and the quad sums
// otherwise. An unsupported request returns false and leaves every pointer and kernel_ unchanged;
// Pairs always succeeds.
bool SpectrumRingBase::useMacKernel(MacKernel kernel)
{
    if (kernel == MacKernel::Quads)
    {
        if (!spectrum_ring_mac::quadsSupported())
            return false;
        complexDot_ = spectrum_ring_mac::complexDotQuads;
        partwiseDot_ = spectrum_ring_mac::partwiseDotQuads;
        const bool octs = spectrum_ring_mac::octsSupported();
        complexSums_ =
            octs ? spectrum_ring_mac::complexSumsOcts : spectrum_ring_mac::complexSumsQuads;
        mirroredSums_ =
            octs ? spectrum_ring_mac::mirroredSumsOcts : spectrum_ring_mac::mirroredSumsQuads;
    }
    else
    {
        complexDot_ = spectrum_ring_mac::complexDotPairs;
        partwiseDot_ = spectrum_ring_mac::partwiseDotPairs;
        complexSums_ = spectrum_ring_mac::complexSumsPairs;
        mirroredSums_ = spectrum_ring_mac::mirroredSumsPairs;
    }
    kernel_ = kernel;
    return true;
}

// Clamps the live count to 0 .. partitions and rounds the window up to a power of two, at least 1:
// a count of 5 gives a window of 8, and 0 gives 1.
void SpectrumRingBase::limitPartitions(int count)
{
    livePartitions_ = count < 0 ? 0 : (count > partitions_ ? partitions_ : count);
    int window = 1;
    while (window < livePartitions_)
        window *= 2;
    if (partitions_ == 0 || window == window_)
        return;
    window_ = window;
    // Slots are found by k & (window - 1), so a new window would misplace every row. All rows,
    // filters included, are zeroed, and the filters must be stored again.
    std::fill(rowStorage_.begin(), rowStorage_.end(), 0.0);
}

void SpectrumRingBase::clear()
{
    std::fill(rowStorage_.begin(), rowStorage_.end(), 0.0);
    std::fill(gathered_.begin(), gathered_.end(), 0.0);
    std::fill(sumRe_.begin(), sumRe_.end(), 0.0);
    std::fill(sumIm_.begin(), sumIm_.end(), 0.0);
    accumulator = Complex();
}

void SpectrumRingBase::storeFilter(int position, Complex filterBin)
{
    if (partitions_ == 0)
        return;
    // With 16 partitions, slot 0 gives f = 15 and slot 5 gives 4; the mask wraps because
    // partitions is a power of two.
    const int f = (slotOf(position) - 1) & (partitions_ - 1); // the partition slot k holds
    if (f >= window_)
        return; // never summed
    // Rows are pitch_ doubles apart, and the bin is the position within one stride, e.g. position
    // 300 at stride 256 is bin 44.
    const size_t at = size_t(f) * size_t(pitch_) + size_t(position & (stride_ - 1));
    filterRe_[at] = filterBin.real();
    filterIm_[at] = filterBin.imag();
}

SpectrumRingBase::Terms SpectrumRingBase::store(int position, Complex inputBin)
{
    if (partitions_ == 0)
        return {nullptr, nullptr, nullptr, nullptr, 0};
    const int k = slotOf(position), b = position & (stride_ - 1);
    const size_t s = size_t(pitch_);
    inputRe_[size_t(k & (window_ - 1)) * s + size_t(b)] = inputBin.real();
    inputIm_[size_t(k & (window_ - 1)) * s + size_t(b)] = inputBin.imag();

    const int live = livePartitions_;
    double* inRe = gathered_.data();
    double* inIm = inRe + live;
    double* fRe = inIm + live;
    double* fIm = fRe + live;
    // Pairs the input from p slots back with filter partition p, and the mask wraps negative
    // indices: k 1, p 3 and window 8 read slot 6.
    for (int p = 0; p < live; ++p)
    {
        const size_t in = size_t((k - p) & (window_ - 1)) * s + size_t(b);
        const size_t filter = size_t(p) * s + size_t(b);
        inRe[p] = inputRe_[in];
        inIm[p] = inputIm_[in];
        fRe[p] = filterRe_[filter];
        fIm[p] = filterIm_[filter];
    }
    return {inRe, inIm, fRe, fIm, b};
}

// at receives the write pointers for this run's inputs and, when its partition is kept, its
// filters. The returned Rows describe the whole ring from the current slot for the sums kernels.
SpectrumRingBase::Rows SpectrumRingBase::rowsAt(int position, int count, Destination& at)
{
    const int k = slotOf(position), b = position & (stride_ - 1);
    const size_t in = size_t(k & (window_ - 1)) * size_t(pitch_) + size_t(b);
    const int f = (k - 1) & (partitions_ - 1);
    const size_t filter = size_t(f) * size_t(pitch_) + size_t(b);
    const bool kept = f < window_;
    at = {inputRe_ + in,
          inputIm_ + in,
          upperRe_ == nullptr ? nullptr : upperRe_ + in,
          upperIm_ == nullptr ? nullptr : upperIm_ + in,
          kept ? filterRe_ + filter : nullptr,
          kept ? filterIm_ + filter : nullptr};
    return {inputRe_,          inputIm_, filterRe_, filterIm_,       pitch_,   window_,
            k & (window_ - 1), b,        count,     livePartitions_, upperRe_, upperIm_};
}

void SpectrumRingBase::storeAndSum(int position, int count, const Complex* inputBins,
                                   const Complex* filterBins, Complex* sums, bool partwiseBinZero)
{
    if (count <= 0)
        return;
    const int b = position & (stride_ - 1);
    // Only the bins left in the current stride row are stored: stride 256, bin 250 and count 10
    // store 6 bins and zero sums 6 to 9.
    const int stored = partitions_ == 0 ? 0 : std::min(count, stride_ - b);
    for (int i = stored; i < count; ++i)
        sums[i] = Complex();
    // Provisional value, zero when the last bin was not stored; it is replaced below once that bin
    // has its sum.
    accumulator = sums[count - 1];
    if (stored == 0)
        return;
    const bool lastStored = stored == count;
    count = stored;
    Destination at;
    const Rows rows = rowsAt(position, count, at);
    for (int i = 0; i < count; ++i)
    {
        at.inputRe[i] = inputBins[i].real();
        at.inputIm[i] = inputBins[i].imag();
    }
    if (filterBins != nullptr && at.filterRe != nullptr)
        for (int i = 0; i < count; ++i)
        {
            at.filterRe[i] = filterBins[i].real();
            at.filterIm[i] = filterBins[i].imag();
        }
    double* re = sumRe_.data() + b;
    double* im = sumIm_.data() + b;
    complexSums_(rows, re, im);
    // Bin 0 packs DC and Nyquist as two real values, so with the flag set it is summed again part
    // by part after the complex sums.
    if (partwiseBinZero && b == 0)
        spectrum_ring_mac::partwiseSum(rows, re, im);
    for (int i = 0; i < count; ++i)
        sums[i] = Complex(re[i], im[i]);
    if (lastStored)
        accumulator = sums[count - 1];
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

// Keeps a fixed summation order, which sets the rounding. It takes eight partitions per step into
// four pairs, then a block of four into pairs 0 and 1, then a pairwise reduction and a scalar
// tail. Example: count 13 runs p 0 to 7, then 8 to 11, then 12 alone.
std::complex<double> spectrum_ring_mac::complexDotQuadOrder(const SpectrumRingBase::Terms& t,
                                                            int count)
{
    // Pair j holds the partial sums of p mod 8 = 2j and 2j+1.
    Pair re[4] = {}, im[4] = {};
    int p = 0;
    for (; p + 8 <= count; p += 8)
        for (int j = 0; j < 4; ++j)
            ComplexProduct::add(t, p + 2 * j, re[j], im[j]);
    if (p + 4 <= count)
    {
        ComplexProduct::add(t, p, re[0], im[0]);
        ComplexProduct::add(t, p + 2, re[1], im[1]);
        p += 4;
    }
    const Pair sumsRe = (re[0] + re[2]) + (re[1] + re[3]);
    const Pair sumsIm = (im[0] + im[2]) + (im[1] + im[3]);
    double sumRe = sumsRe[0] + sumsRe[1], sumIm = sumsIm[0] + sumsIm[1];
    for (; p < count; ++p)
        ComplexProduct::add(t, p, sumRe, sumIm);
    return {sumRe, sumIm};
}

void spectrum_ring_mac::complexSumsPairs(const SpectrumRingBase::Rows& rows, double* re, double* im)
{
    double* const out[] = {re, im};
    sums<ComplexTerm, Pair, 2>(rows, out);
}

void spectrum_ring_mac::mirroredSumsPairs(const SpectrumRingBase::Rows& rows, double* const* out)
{
    sums<MirroredTerm, Pair, 2>(rows, out);
}

void spectrum_ring_mac::partwiseSum(const SpectrumRingBase::Rows& rows, double* re, double* im)
{
    double* const out[] = {re, im};
    sumBins<PartwiseTerm<double>>(rows, rows.bin, out, 0);
}
