/*
 * Tests the partitioned spectrum rings CSpectrumRing and CSpectrumRingComplex. For each position
 * of a lap of `size`, a ring stores an input bin and a filter bin, and leaves in accumulator the
 * sum over partitions of filter times delayed input for that bin. Hand-worked cases fix which slot
 * pairs with which input, the real ring's part-by-part bin 0, wrap-around and the partition limit.
 * Random cases compare limited with full rings, pair with quad kernels, and many-bin with one-bin
 * calls. Two convolvers drive rings block by block and are checked against a direct FIR sum.
 */
#include "dsp/afft.h"
#include "dsp/arfft.h"
#include "dsp/bfft.h"
#include "dsp/brfft.h"
#include "dsp/spectrum_ring.h"
#include "dsp/spectrum_ring_complex.h"
#include "dsp/spectrum_ring_mac.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "filter_test_signals.h"

using Complex = std::complex<double>;

namespace
{

// Runs the ring through positions 0..7 with inputs x_i = (i+1, -(i+1)) and filter (1, 0) at the
// given two positions, then one more call at position; returns its result.
template <class Ring>
Complex afterFirstLap(int filterAt, int position, Complex input)
{
    // Size 8 with stride 2 gives four partitions, with slot = (position mod 8) / 2. Positions 2
    // and 3 are slot 1, and positions 4 and 5 are slot 2.
    Ring ring(8, 2);
    for (int i = 0; i < 8; ++i)
        ring.process(i, Complex(i + 1, -(i + 1)),
                     i == filterAt || i == filterAt + 1 ? Complex(1, 0) : Complex());
    // The zero filter here goes into slot 0 at positions 8 or 9, and every other first-lap filter
    // bin was zero. The sum therefore comes only from the two (1, 0) bins.
    ring.process(position, input, Complex());
    return ring.accumulator;
}

// Uniformly partitioned convolution of a real signal, driven the way the equaliser drives it:
// one bin per sample, DC and Nyquist packed into bin 0, latency 2*block - 1.
class RealConvolver
{
public:
    // B samples per block and transforms of F = 2B points. The ring spans `length` positions in
    // length / B partitions.
    RealConvolver(const std::vector<double>& ir, int block)
        : B(block)
        , F(2 * block)
        , length(int(ir.size()))
        , ir(ir)
        , irTransform(F)
        , inputTransform(F)
        , outputTransform(F)
        , ring(length, B)
        , irBlock(F)
        , inputBlock(F)
        , outputBlock(F)
        , overlap(B)
        , outputSpectrum(F)
    {
    }

    // Takes one sample and returns one output sample. Each call handles bin n of the transforms
    // made at the end of the previous block, so B calls cover bins 0..B-1.
    double process(double x)
    {
        const int n = position;
        inputBlock[n] = x;
        // The upper halves of irBlock and inputBlock are never written, so every partition is
        // zero-padded to F points before its transform.
        irBlock[n] = ir[irPosition + n];
        // For real signals bins 0 and F/2 are both real, and n < B never reaches bin F/2. The
        // Nyquist value is therefore packed into the imaginary part of bin 0 before the ring sees
        // it.
        if (n == 0)
        {
            irTransform.forwardOutput[0].imag(irTransform.forwardOutput[F / 2].real());
            inputTransform.forwardOutput[0].imag(inputTransform.forwardOutput[F / 2].real());
        }
        // The filter bins at this block's positions come from the ir partition transformed at the
        // end of the previous block. This one-partition offset matches the ring pairing slot 1
        // with the current input.
        ring.process(irPosition + n, inputTransform.forwardOutput[n], irTransform.forwardOutput[n]);
        const Complex acc = ring.accumulator;
        if (n == 0)
        {
            // The real ring multiplies bin 0 part by part (see the bin-zero test), so acc carries
            // DC in its real part and Nyquist in its imaginary part, unpacked here.
            outputSpectrum[0] = acc.real();
            outputSpectrum[F / 2] = acc.imag();
        }
        else
        {
            outputSpectrum[n] = acc;
            // Bin F-n mirrors bin n as its conjugate, keeping the spectrum of a real output.
            outputSpectrum[F - n] = std::conj(acc);
        }
        if (++position == B)
        {
            // At the end of a block, the forward transforms made now feed the next block's calls.
            // This accounts for one block of the delay.
            irTransform.forwardReal(irBlock.data());
            inputTransform.forwardReal(inputBlock.data());
            // The second half of the previous output, which is the overlap, must be saved before
            // outputBlock is overwritten.
            for (int i = 0; i < B; ++i)
                overlap[i] = outputBlock[B + i];
            // inverseReal is unscaled, so scaleInverse divides by F, the size of outputTransform.
            outputTransform.inverseReal(outputSpectrum.data());
            outputTransform.scaleInverse();
            for (int i = 0; i < F; ++i)
                outputBlock[i] = outputTransform.inverseOutput[i].real();
            for (int i = 0; i < B; ++i)
                outputBlock[i] += overlap[i];
            std::fill(outputSpectrum.begin(), outputSpectrum.end(), Complex());
            std::fill(inputBlock.begin(), inputBlock.begin() + B, 0.0);
            position = 0;
            // irPosition steps by B and wraps at length, so the ring positions irPosition + n
            // cover the whole lap.
            irPosition = (irPosition + B) % length;
        }
        // After the reset the first output of a block is read at the last call of the following
        // block. With B = 64, input at t = 0 comes out at t = 127, the 2B-1 latency the tests use.
        return outputBlock[position];
    }

private:
    const int B, F, length;
    std::vector<double> ir;
    ARFFT irTransform, inputTransform;
    BRFFT outputTransform;
    CSpectrumRing ring;
    std::vector<double> irBlock, inputBlock, outputBlock, overlap;
    std::vector<Complex> outputSpectrum;
    int position = 0, irPosition = 0;
};

// The stereo form: complex transforms, two bins per sample through a lower and an upper ring.
class StereoConvolver
{
public:
    // Left and right are carried as one signal, left + i*right. With a real ir, the real and
    // imaginary parts of the output are the two filtered channels.
    StereoConvolver(const std::vector<double>& ir, int block)
        : B(block)
        , F(2 * block)
        , length(int(ir.size()))
        , ir(ir)
        , irTransform(F)
        , inputTransform(F)
        , outputTransform(F)
        , lowerRing(length, B)
        , upperRing(length, B)
        , irBlock(F)
        , inputBlock(F)
        , outputBlock(F)
        , overlap(B)
        , productBlock(F)
    {
    }

    Complex process(Complex x)
    {
        const int k = position;
        inputBlock[k] = x;
        irBlock[k] = ir[irPosition + k];
        // Each call handles bin k and its mirror u = F-1-k, so B calls cover all F bins: k = 0
        // pairs with F-1, and k = B-1 with B. Each half gets its own ring, because a ring holds
        // one bin per position.
        lowerRing.process(irPosition + k, inputTransform.forwardOutput[k],
                          irTransform.forwardOutput[k]);
        productBlock[k] = lowerRing.accumulator;
        const int u = F - 1 - k;
        upperRing.process(irPosition + k, inputTransform.forwardOutput[u],
                          irTransform.forwardOutput[u]);
        productBlock[u] = upperRing.accumulator;
        if (++position == B)
        {
            // As in RealConvolver, the blocks just filled are transformed for the next block, and
            // the product spectrum is inverted, scaled and overlap-added.
            irTransform.transform(irBlock.data());
            inputTransform.transform(inputBlock.data());
            for (int i = 0; i < B; ++i)
                overlap[i] = outputBlock[B + i];
            outputTransform.transform(productBlock.data());
            outputTransform.scaleInverse();
            for (int i = 0; i < F; ++i)
                outputBlock[i] = outputTransform.inverseOutput[i];
            for (int i = 0; i < B; ++i)
                outputBlock[i] += overlap[i];
            std::fill(productBlock.begin(), productBlock.end(), Complex());
            std::fill(inputBlock.begin(), inputBlock.begin() + B, Complex());
            position = 0;
            irPosition = (irPosition + B) % length;
        }
        return outputBlock[position];
    }

private:
    const int B, F, length;
    std::vector<double> ir;
    AFFT irTransform, inputTransform;
    BFFT outputTransform;
    CSpectrumRingComplex lowerRing, upperRing;
    std::vector<Complex> irBlock, inputBlock, outputBlock, overlap, productBlock;
    int position = 0, irPosition = 0;
};

struct RingCase
{
    int length;
    int block;
};

// Number of partitions; for example, 2048 / 64 gives 32.
constexpr int P(int size, int stride)
{
    return size / stride;
}

} // namespace

TEST(SpectrumRing, PairsFilterSlotOneWithTheCurrentInput)
{
    const Complex x8(8, 0.5), x9(9, -0.25);
    // Slot 1, with the filter at positions 2 and 3, pairs with the current call's input, so the
    // result is that input times (1, 0).
    EXPECT_EQ(afterFirstLap<CSpectrumRingComplex>(2, 8, x8), x8);
    EXPECT_EQ(afterFirstLap<CSpectrumRingComplex>(2, 9, x9), x9);
    // Filter in slot 2 pairs with the input one partition back: x6 = (7, -7).
    EXPECT_EQ(afterFirstLap<CSpectrumRingComplex>(4, 8, x8), Complex(7, -7));
    // The same holds for the real ring at bin 1 (position 9). One partition back is position 7,
    // where x7 = (8, -8).
    EXPECT_EQ(afterFirstLap<CSpectrumRing>(4, 9, x9), Complex(8, -8));
}

TEST(SpectrumRing, BinZeroOfTheRealRingMultipliesPartByPart)
{
    struct Row
    {
        int position;
        Complex realRing, complexRing;
    };
    // Stride 4, P = 1: each call pairs the bins it stores.
    for (const Row& r :
         {Row{0, {10, 21}, {-11, 29}}, Row{1, {-11, 29}, {-11, 29}}, Row{4, {10, 21}, {-11, 29}}})
    {
        CSpectrumRing real(4, 4);
        CSpectrumRingComplex complex(4, 4);
        // At bin 0 (positions 0 and 4, since 4 wraps in a lap of 4) the real ring gives (2*5, 3*7)
        // = (10, 21). At bin 1, and in the complex ring, the result is the full product
        // (2+3i)(5+7i) = (-11, 29).
        real.process(r.position, {2, 3}, {5, 7});
        complex.process(r.position, {2, 3}, {5, 7});
        EXPECT_EQ(real.accumulator, r.realRing) << r.position;
        EXPECT_EQ(complex.getOutput(), r.complexRing) << r.position;
    }
}

TEST(SpectrumRing, PositionsWrapAndAFreshRingIsSilentOutsideSlotOne)
{
    CSpectrumRingComplex ring(8, 2);
    ring.process(3, {1, 0}, {1, 0}); // slot 1: pairs with itself
    EXPECT_EQ(ring.accumulator, Complex(1, 0));
    ring.process(8 + 3, {2, 0}, {1, 0}); // same slot, one lap later
    EXPECT_EQ(ring.accumulator, Complex(2, 0));
    CSpectrumRingComplex fresh(8, 2);
    // Position 5 is slot 2, which pairs with the input one partition back. A fresh ring holds zero
    // there, so the sum is zero even though this call stores non-zero bins.
    fresh.process(5, {3, 4}, {5, 6});
    EXPECT_EQ(fresh.accumulator, Complex());
}

// Drives two rings with the same random bins; filter partitions from `zeroFrom` on are zero.
// Returns the largest difference of their accumulators, the second summing `live` partitions.
template <class Ring>
double limitedRingDeviation(int zeroFrom, int live)
{
    const int size = 2048, stride = 64;
    Ring full(size, stride), limited(size, stride);
    limited.limitPartitions(live);
    const auto values = filter_test::noise(size_t(4 * size * 3), 1.0, 77);
    double worst = 0.0;
    for (int n = 0; n < 3 * size; ++n)
    {
        // The filter in slot s belongs to partition (s - 1) mod P: with P = 32, slot 0 is
        // partition 31 and slot 1 is partition 0. Partitions from zeroFrom upward get zero filter
        // bins.
        const int slot = (n % size) / stride; // filter partition slot - 1 is the partition
        const bool zero = ((slot + P(size, stride) - 1) % P(size, stride)) >= zeroFrom;
        const Complex x(values[size_t(4 * n)], values[size_t(4 * n + 1)]);
        const Complex h =
            zero ? Complex() : Complex(values[size_t(4 * n + 2)], values[size_t(4 * n + 3)]);
        full.process(n, x, h);
        limited.process(n, x, h);
        // The comparison runs after every call over three laps, so every slot has been filled and
        // then refilled.
        worst = std::max(worst, std::abs(full.accumulator - limited.accumulator));
    }
    return worst;
}

TEST(SpectrumRing, LimitedRingSkipsOnlyZeroPartitions)
{
    EXPECT_EQ(limitedRingDeviation<CSpectrumRing>(16, 16), 0.0);
    EXPECT_EQ(limitedRingDeviation<CSpectrumRingComplex>(16, 16), 0.0);
    // Here only zero partitions are dropped, so the complex ring still matches exactly even with 8
    // live partitions.
    EXPECT_EQ(limitedRingDeviation<CSpectrumRingComplex>(5, 8), 0.0);
    EXPECT_LT(limitedRingDeviation<CSpectrumRing>(5, 7), 1e-13); // other grouping: rounding only
    // Non-zero partitions beyond the limit are left out.
    EXPECT_GT(limitedRingDeviation<CSpectrumRingComplex>(20, 16), 0.1);
    // With zeroFrom = 32 no partition is zero, and partition 31 falls outside the 31 live ones.
    EXPECT_GT(limitedRingDeviation<CSpectrumRing>(32, 31), 0.1);
}

TEST(SpectrumRing, PartitionLimitIsClamped)
{
    CSpectrumRingComplex ring(8, 2);
    // 8 / 2 gives 4 partitions. Larger limits clamp to 4 and negative ones to 0.
    EXPECT_EQ(ring.livePartitions(), 4);
    ring.limitPartitions(99);
    EXPECT_EQ(ring.livePartitions(), 4);
    ring.limitPartitions(-3);
    EXPECT_EQ(ring.livePartitions(), 0);
    ring.process(3, {1, 0}, {1, 0}); // would pair with itself (slot 1)
    EXPECT_EQ(ring.accumulator, Complex());
    // With one live partition slot 1 counts again: (2, 0) * (1, 0) = (2, 0).
    ring.limitPartitions(1);
    ring.process(3, {2, 0}, {1, 0});
    EXPECT_EQ(ring.accumulator, Complex(2, 0));
}

// The pair and quad kernels give the same sums to rounding, for every count of live partitions.
template <class Ring>
double kernelDeviation(int live)
{
    Ring pairs(512, 16), quads(512, 16);
    // The pair kernel is expected to be selectable everywhere; the quad kernel may not be.
    EXPECT_TRUE(pairs.useMacKernel(SpectrumRingBase::MacKernel::Pairs));
    if (!quads.useMacKernel(SpectrumRingBase::MacKernel::Quads))
        return 0.0; // nothing else to compare on this processor
    pairs.limitPartitions(live);
    quads.limitPartitions(live);
    const auto values = filter_test::noise(size_t(4 * 1024), 1.0, 99);
    double worst = 0.0;
    for (int n = 0; n < 1024; ++n)
    {
        const Complex x(values[size_t(4 * n)], values[size_t(4 * n + 1)]);
        const Complex h(values[size_t(4 * n + 2)], values[size_t(4 * n + 3)]);
        pairs.process(n, x, h);
        quads.process(n, x, h);
        worst = std::max(worst, std::abs(pairs.accumulator - quads.accumulator));
    }
    return worst;
}

TEST(SpectrumRing, PairAndQuadKernelsAgree)
{
    // 512 / 16 gives 32 partitions, so live counts 0..32 cover every remainder of the kernels'
    // groups.
    for (int live = 0; live <= 32; ++live)
    {
        EXPECT_LT(kernelDeviation<CSpectrumRing>(live), 1e-14) << live;
        EXPECT_LT(kernelDeviation<CSpectrumRingComplex>(live), 1e-14) << live;
    }
}

TEST(SpectrumRing, RefusesSizesThatAreNotPowersOfTwo)
{
    EXPECT_THROW(CSpectrumRing(48, 4), std::invalid_argument);
    EXPECT_THROW(CSpectrumRingComplex(64, 3), std::invalid_argument);
    EXPECT_THROW(CSpectrumRing(0, 1), std::invalid_argument);
    // A stride of 8 larger than the size of 4 is accepted but gives no partitions, so the sum
    // stays zero.
    CSpectrumRing noPartitions(4, 8);
    noPartitions.process(1, {1, 1}, {1, 1});
    EXPECT_EQ(noPartitions.accumulator, Complex());
}

TEST(SpectrumRing, RealConvolutionEqualsDirectFir)
{
    for (const RingCase c : {RingCase{2048, 64}, RingCase{1024, 32}, RingCase{256, 16}})
    {
        SCOPED_TRACE(c.length);
        const std::vector<double> ir = filter_test::noise(size_t(c.length), 1.0, 11);
        const std::vector<double> left = filter_test::noise(size_t(3 * c.length), 1.0, 12);
        const std::vector<double> right = filter_test::noise(size_t(3 * c.length), 1.0, 13);
        RealConvolver convolveLeft(ir, c.block), convolveRight(ir, c.block);
        // Latency 2B-1, for example 127 for B = 64, as derived in RealConvolver::process.
        const int latency = 2 * c.block - 1;
        double worst = 0;
        for (int t = 0; t < int(left.size()); ++t)
        {
            // Two independent convolvers with the same ir, one per channel.
            const double yl = convolveLeft.process(left[t]), yr = convolveRight.process(right[t]);
            double el = 0, er = 0;
            // Direct FIR of the delayed input. The condition d <= t - latency keeps the index
            // non-negative, so outputs before the latency are compared with zero.
            for (int d = 0; d < c.length && d <= t - latency; ++d)
            {
                el += ir[d] * left[t - latency - d];
                er += ir[d] * right[t - latency - d];
            }
            worst = std::max({worst, std::abs(yl - el), std::abs(yr - er)});
        }
        EXPECT_LT(worst, 1e-9);
    }
}

TEST(SpectrumRing, StereoConvolutionEqualsDirectFir)
{
    for (const RingCase c : {RingCase{2048, 64}, RingCase{1024, 32}})
    {
        SCOPED_TRACE(c.length);
        const std::vector<double> ir = filter_test::noise(size_t(c.length), 1.0, 21);
        const std::vector<double> left = filter_test::noise(size_t(3 * c.length), 1.0, 22);
        const std::vector<double> right = filter_test::noise(size_t(3 * c.length), 1.0, 23);
        StereoConvolver convolver(ir, c.block);
        const int latency = 2 * c.block - 1;
        double worst = 0;
        for (int t = 0; t < int(left.size()); ++t)
        {
            const Complex y = convolver.process({left[t], right[t]});
            Complex expected;
            for (int d = 0; d < c.length && d <= t - latency; ++d)
                expected += ir[d] * Complex(left[t - latency - d], right[t - latency - d]);
            worst = std::max(worst, std::abs(y - expected));
        }
        EXPECT_LT(worst, 1e-9);
    }
}

// Drives one ring bin by bin and another `group` bins per call with the same random spectra,
// slots in order, the filter bins stored only in every other lap; returns the largest difference
// of their sums.
template <class Ring>
double manyBinDeviation(int size, int stride, int live, int group)
{
    Ring single(size, stride), many(size, stride);
    single.limitPartitions(live);
    many.limitPartitions(live);
    const auto values = filter_test::noise(size_t(4 * 3 * size), 1.0, 5);
    std::vector<Complex> input(static_cast<size_t>(stride)), filter(input),
        sums(static_cast<size_t>(group));
    double worst = 0.0;
    for (int position = 0; position < 3 * size; position += stride)
    {
        // Filter bins are stored only in laps 0 and 2, where position / size is even. In lap 1
        // both rings reuse what they hold, through nullptr in processBins and the one-argument
        // process.
        const bool storeFilter = (position / size) % 2 == 0;
        for (int b = 0; b < stride; ++b)
        {
            const size_t v = size_t(4 * (position + b));
            input[size_t(b)] = {values[v], values[v + 1]};
            filter[size_t(b)] = {values[v + 2], values[v + 3]};
        }
        for (int b = 0; b < stride; b += group)
        {
            const int count = std::min(group, stride - b);
            // sums receives one value per bin of the call, and the one-bin ring's accumulator
            // after each of those bins must match it.
            many.processBins(position + b, count, input.data() + b,
                             storeFilter ? filter.data() + b : nullptr, sums.data());
            for (int i = 0; i < count; ++i)
            {
                if (storeFilter)
                    single.process(position + b + i, input[size_t(b + i)], filter[size_t(b + i)]);
                else
                    single.process(position + b + i, input[size_t(b + i)]);
                worst = std::max(worst, std::abs(single.accumulator - sums[size_t(i)]));
            }
            // After a many-bin call, accumulator must hold the sum of the call's last bin.
            EXPECT_EQ(many.accumulator, sums[size_t(count - 1)]);
        }
    }
    return worst;
}

TEST(SpectrumRing, ManyBinCallsGiveTheOneBinSums)
{
    struct Row
    {
        int size, stride, live, group;
    };
    // The many-bin calls sum in the quad kernel's order: the same bits where that kernel runs.
    const bool quads = CSpectrumRing(8, 2).macKernel() == SpectrumRingBase::MacKernel::Quads;
    const double tolerance = quads ? 0.0 : 1e-13;
    for (const Row& r : {Row{2048, 64, 16, 8}, Row{1024, 32, 32, 8}, Row{2048, 64, 7, 8},
                         Row{256, 16, 5, 3}, Row{256, 16, 13, 16}, Row{64, 8, 2, 1}})
    {
        SCOPED_TRACE(testing::Message()
                     << r.size << "/" << r.stride << " live " << r.live << " group " << r.group);
        EXPECT_LE(manyBinDeviation<CSpectrumRing>(r.size, r.stride, r.live, r.group), tolerance);
        EXPECT_LE(manyBinDeviation<CSpectrumRingComplex>(r.size, r.stride, r.live, r.group),
                  tolerance);
    }
}

// Every many-bin kernel this processor runs gives the pair kernel's sums to the bit, for bin
// counts that leave remainders and partition counts around the groups of eight and four.
TEST(SpectrumRing, ManyBinKernelsGiveTheSameBits)
{
    using Sums = SpectrumRingBase::Sums;
    std::vector<Sums> kernels;
    if (spectrum_ring_mac::quadsSupported())
        kernels.push_back(spectrum_ring_mac::complexSumsQuads);
    if (spectrum_ring_mac::octsSupported())
        kernels.push_back(spectrum_ring_mac::complexSumsOcts);
    constexpr int kStride = 32, kWindow = 16;
    const auto values = filter_test::noise(size_t(4 * kStride * kWindow), 1.0, 17);
    const double* inputRe = values.data();
    const double* inputIm = inputRe + kStride * kWindow;
    const double* filterRe = inputIm + kStride * kWindow;
    const double* filterIm = filterRe + kStride * kWindow;
    // Live counts around multiples of four and eight, and bin counts with and without remainders.
    for (int live : {1, 3, 4, 7, 8, 12, 13, 16})
        for (int count : {1, 5, 8, 13, 16, 24})
        {
            // The first four entries are the planes laid out in values and the next two are stride
            // and window; after two fixed values of 5 and 3 come the bin count and the live
            // partitions.
            const SpectrumRingBase::Rows rows = {inputRe, inputIm, filterRe, filterIm, kStride,
                                                 kWindow, 5,       3,        count,    live};
            std::vector<double> re(static_cast<size_t>(count)), im(re);
            // The pair kernel's sums are the reference, and memcmp compares bits, so even the sign
            // of a zero counts.
            spectrum_ring_mac::complexSumsPairs(rows, re.data(), im.data());
            for (Sums kernel : kernels)
            {
                std::vector<double> kre(re.size()), kim(re.size());
                kernel(rows, kre.data(), kim.data());
                EXPECT_EQ(std::memcmp(re.data(), kre.data(), re.size() * sizeof(double)), 0)
                    << live << " " << count;
                EXPECT_EQ(std::memcmp(im.data(), kim.data(), im.size() * sizeof(double)), 0)
                    << live << " " << count;
            }
        }
}

TEST(SpectrumRing, ManyBinCallStopsAtTheSlotsLastBin)
{
    CSpectrumRingComplex ring(8, 4); // P = 2
    const Complex input[3] = {{1, 0}, {2, 0}, {3, 0}};
    const Complex filter[3] = {{1, 0}, {1, 0}, {1, 0}};
    Complex sums[3] = {{9, 9}, {9, 9}, {9, 9}};
    // Position 6 is slot 1, bin 2 of stride 4. The slot ends at bin 3, so only two of the three
    // requested bins are summed: 1*1 and 2*1.
    ring.processBins(4 + 2, 3, input, filter, sums); // slot 1, bins 2 and 3 only
    EXPECT_EQ(sums[0], Complex(1, 0));
    EXPECT_EQ(sums[1], Complex(2, 0));
    // The third entry, past the slot's last bin, is expected to be zero rather than left at (9,
    // 9), and accumulator stays zero.
    EXPECT_EQ(sums[2], Complex());
    EXPECT_EQ(ring.accumulator, Complex());
    CSpectrumRing none(4, 8);
    // Size 4 with stride 8 has no partitions, so the call writes zero sums.
    none.processBins(0, 3, input, filter, sums);
    EXPECT_EQ(sums[0], Complex());
    EXPECT_EQ(none.accumulator, Complex());
}
