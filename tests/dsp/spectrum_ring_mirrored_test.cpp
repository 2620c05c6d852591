#include "dsp/spectrum_ring_complex.h"
#include "dsp/spectrum_ring_mac.h"
#include "dsp/spectrum_ring_mirrored.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "filter_test_signals.h"

using Complex = std::complex<double>;

namespace
{

bool sameBits(Complex a, Complex b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct MirrorCase
{
    int size, stride, live, group;
};

// Drives a mirrored ring and, as the reference, two complex rings: the lower one with bins
// 0 .. S-1 of X and H, the upper one with index j = bin N-1-j of X and conj(H[j+1]). Calls take
// `group` indices from each slot's bin b (the call reaching S also takes index S), the filter
// stored in even laps only; returns the number of bins whose sums differ in any bit.
int mirroredMismatches(const MirrorCase& c, SpectrumRingBase::MacKernel kernel)
{
    const int S = c.stride, N = 2 * S;
    CSpectrumRingMirrored mirrored(c.size, S);
    CSpectrumRingComplex lower(c.size, S), upper(c.size, S);
    for (SpectrumRingBase* ring :
         {static_cast<SpectrumRingBase*>(&mirrored), static_cast<SpectrumRingBase*>(&lower),
          static_cast<SpectrumRingBase*>(&upper)})
    {
        ring->limitPartitions(c.live);
        if (!ring->useMacKernel(kernel))
            return 0; // this processor runs only the pair kernels
    }
    const auto values = filter_test::noise(size_t(4 * 3 * c.size / S * N), 1.0, 31);
    std::vector<Complex> X(static_cast<size_t>(N)), H(X), product(X), upperX(X), upperH(X);
    std::vector<Complex> lowerSums(static_cast<size_t>(S + 1)), upperSums(lowerSums);
    int mismatches = 0;
    for (int lap = 0, v = 0; lap < 3 * c.size; lap += S)
    {
        const bool storeFilter = (lap / c.size) % 2 == 0;
        for (int n = 0; n < N; ++n, v += 4)
        {
            X[size_t(n)] = {values[size_t(v)], values[size_t(v + 1)]};
            H[size_t(n)] = {values[size_t(v + 2)], values[size_t(v + 3)]};
        }
        for (int j = 0; j < S; ++j)
        {
            upperX[size_t(j)] = X[size_t(N - 1 - j)];
            upperH[size_t(j)] = std::conj(H[size_t(j + 1)]);
        }
        std::fill(product.begin(), product.end(), Complex(7, 7));
        for (int b = 0; b < S; b += c.group)
        {
            const int count = std::min(c.group, S - b);
            mirrored.processBins(lap + b, b + count == S ? count + 1 : count, X.data(),
                                 storeFilter ? H.data() : nullptr, product.data());
            lower.processBins(lap + b, count, X.data() + b, storeFilter ? H.data() + b : nullptr,
                              lowerSums.data() + b);
            upper.processBins(lap + b, count, upperX.data() + b,
                              storeFilter ? upperH.data() + b : nullptr, upperSums.data() + b);
        }
        for (int m = 0; m < S; ++m)
            mismatches += !sameBits(product[size_t(m)], lowerSums[size_t(m)]);
        for (int j = 0; j < S; ++j)
            mismatches += !sameBits(product[size_t(N - 1 - j)], upperSums[size_t(j)]);
    }
    return mismatches;
}

} // namespace

TEST(SpectrumRingMirrored, SumsEqualTwoComplexRingsToTheBit)
{
    for (const MirrorCase& c :
         {MirrorCase{2048, 64, 16, 16}, MirrorCase{1024, 32, 32, 16}, MirrorCase{2048, 64, 7, 8},
          MirrorCase{256, 16, 5, 3}, MirrorCase{256, 16, 13, 16}, MirrorCase{64, 8, 2, 1},
          MirrorCase{64, 4, 16, 5}, MirrorCase{512, 32, 12, 32}})
        for (auto kernel : {SpectrumRingBase::MacKernel::Pairs, SpectrumRingBase::MacKernel::Quads})
        {
            SCOPED_TRACE(testing::Message() << c.size << "/" << c.stride << " live " << c.live
                                            << " group " << c.group << " kernel " << int(kernel));
            EXPECT_EQ(mirroredMismatches(c, kernel), 0);
        }
}

// Every mirrored kernel this processor runs gives the pair kernel's sums to the bit, for index
// counts that leave remainders and partition counts around the groups of eight and four.
TEST(SpectrumRingMirrored, KernelsGiveTheSameBits)
{
    using Sums = SpectrumRingBase::MirroredSums;
    std::vector<Sums> kernels;
    if (spectrum_ring_mac::quadsSupported())
        kernels.push_back(spectrum_ring_mac::mirroredSumsQuads);
    if (spectrum_ring_mac::octsSupported())
        kernels.push_back(spectrum_ring_mac::mirroredSumsOcts);
    constexpr int kPitch = 40, kWindow = 16, kRows = kPitch * kWindow;
    const auto values = filter_test::noise(size_t(6 * kRows), 1.0, 19);
    const double* row = values.data();
    for (int live : {1, 3, 4, 7, 8, 12, 13, 16})
        for (int count : {1, 5, 8, 13, 16, 17, 33})
        {
            SpectrumRingBase::Rows rows = {
                row,   row + kRows, row + 2 * kRows, row + 3 * kRows, kPitch, kWindow, 5, 2,
                count, live};
            rows.upperRe = row + 4 * kRows;
            rows.upperIm = row + 5 * kRows;
            std::vector<double> expected(size_t(4 * count)), got(expected);
            auto parts = [count](std::vector<double>& v)
            {
                return std::vector<double*>{v.data(), v.data() + count, v.data() + 2 * count,
                                            v.data() + 3 * count};
            };
            spectrum_ring_mac::mirroredSumsPairs(rows, parts(expected).data());
            for (Sums kernel : kernels)
            {
                std::fill(got.begin(), got.end(), 0.0);
                kernel(rows, parts(got).data());
                EXPECT_EQ(std::memcmp(expected.data(), got.data(), got.size() * sizeof(double)), 0)
                    << live << " " << count;
            }
        }
}

// A call writes only its own bins: from its first index up to the slot's index S, each to bin m
// (below S) and bin N-m (above 0). A ring without partitions writes zeros there.
TEST(SpectrumRingMirrored, CallWritesOnlyItsBins)
{
    const Complex X[8] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}};
    const Complex H[8] = {{1, 0}, {1, 0}, {1, 1}, {1, 0}, {9, 9}, {9, 9}, {9, 9}, {9, 9}};
    std::vector<Complex> product(8, Complex(-1, -1));
    CSpectrumRingMirrored ring(16, 4);                // N = 8, P = 4
    ring.processBins(4 + 2, 9, X, H, product.data()); // slot 1, indices 2 .. 4 only
    const Complex none(-1, -1);
    const std::vector<Complex> expected = {none,      none,   {3, 3},  {4, 0},
                                           {45, -45}, {6, 0}, {7, -7}, none};
    EXPECT_EQ(product, expected);

    CSpectrumRingMirrored empty(4, 8);
    std::vector<Complex> zeros(16, none);
    empty.processBins(0, 2, X, H, zeros.data());
    EXPECT_EQ(zeros[0], Complex());
    EXPECT_EQ(zeros[1], Complex());
    EXPECT_EQ(zeros[15], Complex());
    EXPECT_EQ(zeros[2], none);
    EXPECT_EQ(zeros[14], none);
}

// The lone bin's sum over partitions on pairs gives the quad kernel's bits, for every count
// around the groups of eight and four.
TEST(SpectrumRingMirrored, LoneBinSumOnPairsGivesTheQuadBits)
{
    if (!spectrum_ring_mac::quadsSupported())
        GTEST_SKIP() << "only the pair kernels run here";
    const auto values = filter_test::noise(size_t(4 * 40), 1.0, 23);
    const SpectrumRingBase::Terms terms = {values.data(), values.data() + 40, values.data() + 80,
                                           values.data() + 120, 0};
    for (int count = 0; count <= 40; ++count)
        EXPECT_TRUE(sameBits(spectrum_ring_mac::complexDotQuadOrder(terms, count),
                             spectrum_ring_mac::complexDotQuads(terms, count)))
            << count;
}
