#pragma once

#include <complex>
#include <vector>

// Storage and addressing shared by CSpectrumRing, CSpectrumRingComplex and CSpectrumRingMirrored,
// the frequency-domain delay lines of uniformly partitioned convolution.
//
// Position k*stride + b (wrapping at size) addresses bin b of partition slot k, P = size/stride
// slots. Storing at a position and accumulating there gives
//   sum over p = 0 .. P-1 of input(slot k-p, bin b) * filter(slot (p+1) mod P, bin b),
// so an owner that puts filter partition j in slot j+1 while the newest input spectrum goes into
// the current slot receives bin b of the convolution output.
class SpectrumRingBase
{
public:
    using Complex = std::complex<double>;

    // Multiply-accumulate kernels of the one-bin calls: pairs of doubles (SSE2, every x86-64) or
    // quads (AVX, chosen at construction where the processor and system support it). They differ
    // by rounding only. The many-bin calls always sum in the order of the quad kernel; with quads
    // they take eight bins per step where AVX-512 runs.
    enum class MacKernel
    {
        Pairs,
        Quads
    };

    // Bins the owners pass per many-bin call: enough to share the work, few enough to keep a
    // block's work spread over its samples.
    static constexpr int kBinsPerCall = 16;

    SpectrumRingBase(const SpectrumRingBase&) = delete;
    SpectrumRingBase& operator=(const SpectrumRingBase&) = delete;

    Complex getOutput() const { return accumulator; }
    int ringSize() const { return ringSize_; }
    int stride() const { return stride_; }
    int partitions() const { return partitions_; }

    // Sums only the first `count` partitions (clamped to 0 .. partitions()). For owners whose
    // filter partitions from `count` on are always zero: the skipped terms would add exact zeros
    // for finite input. All partitions are summed until this is called. The ring then keeps only
    // the input of the slots it sums, so it expects the slots in order (as every owner drives it);
    // a limit that changes how much it keeps clears what it holds.
    void limitPartitions(int count);
    int livePartitions() const { return livePartitions_; }

    // Every stored input and filter bin, and every sum, back to the zeros of construction; the
    // partition limit and the kernel stay.
    void clear();

    MacKernel macKernel() const { return kernel_; }
    // Switches kernel; false (no change) if this processor cannot run it.
    bool useMacKernel(MacKernel kernel);

    // Result of the last process().
    Complex accumulator{};

    // Where one one-bin call works: this bin's P input terms (newest first) and its P filter
    // terms (slot 1, 2, .., P-1, 0), each contiguous, real and imaginary parts apart.
    struct Terms
    {
        const double* inputRe;
        const double* inputIm;
        const double* filterRe;
        const double* filterIm;
        int bin;
    };

    // Sum over p < count of the products of the terms.
    using Dot = Complex (*)(const Terms& terms, int count);

    // Where a many-bin call works: rows `stride` doubles apart, real and imaginary parts apart.
    // Input slot k is row k mod window; filter partition p is row p. A mirrored ring also has the
    // upper input rows, laid out as the input ones.
    struct Rows
    {
        const double* inputRe;
        const double* inputIm;
        const double* filterRe;
        const double* filterIm;
        int stride;
        int window;
        int slot;  // k mod window of the newest input
        int bin;   // first bin
        int count; // bins
        int live;  // partitions summed
        const double* upperRe = nullptr;
        const double* upperIm = nullptr;
    };

    // The complex sums of bins bin .. bin+count-1 into re[i], im[i].
    using Sums = void (*)(const Rows& rows, double* re, double* im);
    // The same for the lower and upper bins of mirrored rows, into out[0..3][i].
    using MirroredSums = void (*)(const Rows& rows, double* const* out);

protected:
    // size and stride: powers of two; anything else throws std::invalid_argument. A stride above
    // size leaves no partition, and every result is 0. A mirrored ring's rows hold stride+1 bins,
    // with upper input rows besides.
    SpectrumRingBase(int size, int stride, bool mirrored = false);
    ~SpectrumRingBase() = default;

    Terms store(int position, Complex inputBin, Complex filterBin)
    {
        storeFilter(position, filterBin);
        return store(position, inputBin);
    }
    // The same, keeping the filter bin stored at position before.
    Terms store(int position, Complex inputBin);

    // Stores `count` bins from position's bin on (clamped to the slot's last bin; filterBins may
    // be null: the filter bins stored before stay), sums them into sumRe_, sumIm_ (bin 0 part by
    // part when partwiseBinZero) and copies the sums to `sums` (0 past the slot's last bin).
    void storeAndSum(int position, int count, const Complex* inputBins, const Complex* filterBins,
                     Complex* sums, bool partwiseBinZero);

    // Where a many-bin call stores: the row starts of the slot at position, from its bin on
    // (filter ones null when that partition is never summed).
    struct Destination
    {
        double* inputRe;
        double* inputIm;
        double* upperRe;
        double* upperIm;
        double* filterRe;
        double* filterIm;
    };
    // The rows of `count` bins of the slot at position, and where to store them.
    Rows rowsAt(int position, int count, Destination& at);

    // A mirrored ring's lone bin, its terms contiguous by partition: input slot k at
    // window-1-(k mod window) and again `window` further on (so the terms of any slot, newest
    // first, are one run), filter partition p at p.
    struct LoneBin
    {
        double* inputRe;
        double* inputIm;
        double* filterRe;
        double* filterIm;
    };
    LoneBin loneBin() const { return lone_; }
    int window() const { return window_; }
    int slotOf(int position) const { return (position & (ringSize_ - 1)) >> strideShift_; }

    int partitions_ = 0;
    int livePartitions_ = 0;            // summed terms: partitions_ unless limited
    Dot complexDot_;                    // sum of complex products
    Dot partwiseDot_;                   // sum of part-by-part products (packed DC and Nyquist)
    Sums complexSums_;                  // many bins, quad order
    MirroredSums mirroredSums_;         // the same, for mirrored rows
    std::vector<double> sumRe_, sumIm_; // results of storeAndSum, one per bin of a slot

private:
    void allocateRows(bool mirrored);
    void storeFilter(int position, Complex filterBin);

    MacKernel kernel_ = MacKernel::Pairs;
    int ringSize_;
    int stride_;
    int pitch_; // doubles from one row to the next
    int strideShift_ = 0;
    // Partition slots kept: the smallest power of two covering the summed partitions.
    int window_ = 0;
    // Slot-major rows of `stride` bins (a mirrored ring's stride+1, padded by a cache line), so
    // that a run of bins is contiguous: input slot k in row k mod window_, filter slot k
    // (partition k-1) in row k-1 when that is below window_. The four (six) arrays share one
    // allocation aligned to the 64-byte cache line (eight bins of a row are one line), each array
    // a line further on than a multiple of the line, so that the rows one many-bin call reads
    // spread over the cache's sets instead of competing for a few.
    std::vector<double> rowStorage_;
    double* inputRe_ = nullptr;
    double* inputIm_ = nullptr;
    double* filterRe_ = nullptr;
    double* filterIm_ = nullptr;
    double* upperRe_ = nullptr; // mirrored rings only
    double* upperIm_ = nullptr;
    LoneBin lone_{};
    // A one-bin call's terms gathered contiguously: input newest first, filter by partition.
    std::vector<double> gathered_;
};
