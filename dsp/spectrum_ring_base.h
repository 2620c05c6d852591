#pragma once

#include <complex>
#include <vector>

// Storage and addressing shared by CSpectrumRing and CSpectrumRingComplex, the frequency-domain
// delay lines of uniformly partitioned convolution.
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

    // Multiply-accumulate kernels: pairs of doubles (SSE2, every x86-64) or quads (AVX, chosen at
    // construction where the processor and system support it). They differ by rounding only.
    enum class MacKernel
    {
        Pairs,
        Quads
    };

    SpectrumRingBase(const SpectrumRingBase&) = delete;
    SpectrumRingBase& operator=(const SpectrumRingBase&) = delete;

    Complex getOutput() const { return accumulator; }
    int ringSize() const { return ringSize_; }
    int stride() const { return stride_; }
    int partitions() const { return partitions_; }

    // Sums only the first `count` partitions (clamped to 0 .. partitions()). For owners whose
    // filter partitions from `count` on are always zero: the skipped terms would add exact zeros
    // for finite input. All partitions are summed until this is called.
    void limitPartitions(int count);
    int livePartitions() const { return livePartitions_; }

    MacKernel macKernel() const { return kernel_; }
    // Switches kernel; false (no change) if this processor cannot run it.
    bool useMacKernel(MacKernel kernel);

    // Result of the last process().
    Complex accumulator{};

    // Where one process() call works: this bin's P input terms (newest first) and its P filter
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

protected:
    // size and stride: powers of two; anything else throws std::invalid_argument. A stride above
    // size leaves no partition, and every result is 0.
    SpectrumRingBase(int size, int stride);
    ~SpectrumRingBase() = default;

    Terms store(int position, Complex inputBin, Complex filterBin);
    // The same, keeping the filter bin stored at position before.
    Terms store(int position, Complex inputBin);

    int partitions_ = 0;
    int livePartitions_ = 0; // summed terms: partitions_ unless limited
    Dot complexDot_;         // sum of complex products
    Dot partwiseDot_;        // sum of part-by-part products (packed DC and Nyquist)

private:
    MacKernel kernel_ = MacKernel::Pairs;
    int ringSize_;
    int stride_;
    int strideShift_ = 0;
    // Bin-major, so that a bin's terms are adjacent in memory, and real and imaginary parts in
    // separate arrays, so that the products need no shuffling. For bin b, partition slot k:
    //   input at b*2P + (P-1-k), and again P further on (the copy removes the wrap-around);
    //   filter at b*P + (k-1) mod P.
    std::vector<double> inputRe_, inputIm_;
    std::vector<double> filterRe_, filterIm_;
};
