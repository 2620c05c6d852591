/*
 * Checks the real-input forward transform ARFFT and the inverse BRFFT against the direct DFT from
 * fft_reference.h, and pins down how they behave. forwardReal fills forwardOutput with all n bins.
 * inverseReal leaves n times the signal in inverseOutput until scaleInverse is called, and reads
 * only bins 0..n/2 of its argument. Further cases cover the n/2-point complex fft, exact spectra
 * of simple signals, the magnitude helpers, size checks, printing, and the wide kernels
 * reproducing the pair kernel bit for bit, signed zeros included.
 */
#include "dsp/arfft.h"
#include "dsp/brfft.h"
#include "fft_reference.h"
#include "filter_test_signals.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <type_traits>

using Complex = std::complex<double>;

namespace
{
// The round-trip check in the first test also uses this as a bound on an absolute error.
constexpr double kTolerance = 1e-10; // relative to the spectrum's peak

} // namespace

TEST(RealFft, ForwardMatchesDirectDftAndInverseRoundTrips)
{
    // Powers of two from 4 up to 2048; 4 is the smallest size the constructor accepts, as the size
    // test shows.
    for (int n = 4; n <= 2048; n *= 2)
    {
        SCOPED_TRACE(n);
        // Seeding the noise with n gives each size its own signal.
        const std::vector<double> x = filter_test::noise(static_cast<size_t>(n), 1.0, unsigned(n));
        ARFFT forward(n);
        BRFFT inverse(n);
        forward.forwardReal(x.data());

        const std::vector<Complex> expected =
            naiveDft(std::vector<Complex>(x.begin(), x.end()), -1);
        EXPECT_LT(relativeError(forward.forwardOutput, expected.data(), n), kTolerance);
        // For real input the DC bin and bin n/2 are purely real. Their imaginary parts must be
        // exactly zero, not just small.
        EXPECT_EQ(forward.forwardOutput[0].imag(), 0.0);
        EXPECT_EQ(forward.forwardOutput[n / 2].imag(), 0.0);

        // This is a copy because inverseReal writes to its argument, as the lower-half test shows.
        std::vector<Complex> spectrum(forward.forwardOutput, forward.forwardOutput + n);
        inverse.inverseReal(spectrum.data());
        double err = 0;
        for (int i = 0; i < n; ++i)
        {
            // inverseReal does not scale, so its output is n times the signal. For example, n = 4
            // and x[i] = 0.5 give 2.0 before the division.
            err = std::max(err, std::abs(inverse.inverseOutput[i].real() / n - x[i]));
            // Each output sample of a real inverse must have an imaginary part of exactly zero.
            EXPECT_EQ(inverse.inverseOutput[i].imag(), 0.0);
        }
        EXPECT_LT(err, kTolerance);
    }
}

// Checks the n/2-point complex fft. ARFFT's version matches the DFT with sign -1 into
// forwardOutput, and BRFFT's matches the one with sign +1 into inverseOutput.
TEST(RealFft, InnerComplexTransformsMatchDirectDft)
{
    for (int n = 4; n <= 2048; n *= 2)
    {
        SCOPED_TRACE(n);
        const std::vector<double> re = filter_test::noise(static_cast<size_t>(n / 2), 1.0, 1),
                                  im = filter_test::noise(static_cast<size_t>(n / 2), 1.0, 2);
        std::vector<Complex> z(size_t(n / 2));
        for (int i = 0; i < n / 2; ++i)
            z[i] = {re[i], im[i]};
        ARFFT forward(n);
        BRFFT inverse(n);
        // The same z feeds both calls and both references, so fft is expected to leave its input
        // unchanged.
        forward.fft(z.data(), n / 2);
        inverse.fft(z.data(), n / 2);
        EXPECT_LT(relativeError(forward.forwardOutput, naiveDft(z, -1).data(), n / 2), kTolerance);
        EXPECT_LT(relativeError(inverse.inverseOutput, naiveDft(z, +1).data(), n / 2), kTolerance);
    }
}

TEST(RealFft, ImpulseConstantAndEvenSamples)
{
    const int n = 32;
    ARFFT f(n);
    std::vector<double> x(n, 0.0);
    // A unit impulse at sample 0 has a flat spectrum, so every bin must be exactly (1, 0).
    x[0] = 1.0;
    f.forwardReal(x.data());
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(f.forwardOutput[k], Complex(1.0, 0.0)) << k;

    std::fill(x.begin(), x.end(), 1.0);
    // A constant puts n = 32 into bin 0 and, up to rounding, nothing into any other bin.
    f.forwardReal(x.data());
    EXPECT_EQ(f.forwardOutput[0], Complex(n, 0.0));
    for (int k = 1; k < n; ++k)
        EXPECT_LT(std::abs(f.forwardOutput[k]), 1e-12) << k;

    // Ones at even samples repeat with period 2, so only bins 0 and n/2 are non-zero. Each sums
    // n/2 = 16 ones, and bin n/2 is also positive because (-1)^i is 1 at every even i.
    for (int i = 0; i < n; ++i)
        x[i] = i % 2 == 0 ? 1.0 : 0.0;
    f.forwardReal(x.data());
    EXPECT_EQ(f.forwardOutput[0], Complex(n / 2, 0.0));
    EXPECT_EQ(f.forwardOutput[n / 2], Complex(n / 2, 0.0));
    for (int k = 1; k < n; ++k)
    {
        if (k != n / 2)
        {
            EXPECT_LT(std::abs(f.forwardOutput[k]), 1e-12) << k;
        }
    }
}

// Bins above n/2 are set to NaN. The inverse must still reproduce n*x, leave those bins untouched,
// and modify the lower half it works in.
TEST(RealFft, InverseReadsAndOverwritesOnlyTheLowerHalf)
{
    const int n = 64;
    const std::vector<double> x = filter_test::noise(static_cast<size_t>(n), 1.0, 7);
    ARFFT f(n);
    BRFFT b(n);
    f.forwardReal(x.data());
    std::vector<Complex> spectrum(f.forwardOutput, f.forwardOutput + n);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int k = n / 2 + 1; k < n; ++k)
        spectrum[k] = {nan, nan};
    b.inverseReal(spectrum.data());

    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(b.inverseOutput[i].real(), n * x[i], 1e-10) << i;
    for (int k = n / 2 + 1; k < n; ++k)
        EXPECT_TRUE(std::isnan(spectrum[k].real())) << k;
    bool changed = false;
    // At least one of bins 0..n/2 must differ afterwards, which shows that inverseReal uses its
    // argument as scratch space.
    for (int k = 0; k <= n / 2; ++k)
        changed |= spectrum[k] != f.forwardOutput[k];
    EXPECT_TRUE(changed);
}

TEST(RealFft, ScaleAndMagnitude)
{
    const int n = 8;
    ARFFT f(n);
    BRFFT b(n);
    std::vector<double> x{3, -1, 0, 2, 0, 0, 1, 0};
    f.forwardReal(x.data());
    const Complex bin1 = f.forwardOutput[1];
    // magnitude replaces the real part of a bin with its modulus and keeps the imaginary part, as
    // checked here for bin 1.
    f.magnitude();
    EXPECT_DOUBLE_EQ(f.forwardOutput[1].real(), std::abs(bin1));
    EXPECT_EQ(f.forwardOutput[1].imag(), bin1.imag());

    std::vector<double> zero(n, 0.0);
    f.forwardReal(zero.data());
    // With an all-zero input bin 0 has magnitude 0, and its decibel value is expected to be minus
    // infinity.
    f.magnitudeDb();
    EXPECT_EQ(f.forwardOutput[0].real(), -std::numeric_limits<double>::infinity());

    f.forwardReal(x.data());
    b.inverseReal(f.forwardOutput);
    // Called without an argument, scaleInverse divides by n and gives back x.
    b.scaleInverse();
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(b.inverseOutput[i].real(), x[i], 1e-14);
    // A second call with 2n is expected to leave 2*x, as checked below.
    b.scaleInverse(2.0 * n);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(b.inverseOutput[i].real(), 2 * x[i], 1e-14);
}

// Negative sizes, zero, sizes below 4 and non-powers of two such as 6, 12, 100 and 2047 must
// throw.
TEST(RealFft, RefusesSizesThatAreNotPowersOfTwo)
{
    for (int n : {-4, 0, 1, 2, 3, 6, 12, 100, 2047})
        EXPECT_THROW(ARFFT{n}, std::invalid_argument) << n;
    EXPECT_THROW(BRFFT{24}, std::invalid_argument);
    EXPECT_NO_THROW(ARFFT{4});
}

TEST(RealFft, WrongCountIsIgnoredAndDeletionThroughTheBaseIsSafe)
{
    static_assert(std::has_virtual_destructor<RFFT>::value, "deleted through RFFT*");
    // The static_assert makes deleting through the RFFT pointer well defined. A 64-point fft call
    // on this 8-point transform must be ignored, so forwardOutput stays all zero.
    std::unique_ptr<RFFT> f = std::make_unique<ARFFT>(8);
    std::vector<Complex> big(64, Complex(1.0, 1.0));
    f->fft(big.data(), 64);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(f->forwardOutput[i], Complex());
}

TEST(RealFft, PrintListsOutputBins)
{
    ARFFT f(4);
    BRFFT b(4);
    const Complex bins[2] = {{0.5, -1.25}, {2.0, 0.0}};
    // The two input bins get their 2-point DFT. (0.5-1.25i)+(2+0i) gives (2.5,-1.25), and
    // (0.5-1.25i)-(2+0i) gives (-1.5,-1.25).
    f.fft(bins, 2);
    testing::internal::CaptureStdout();
    // A negative start, an empty range and a reversed range must print nothing.
    f.printRange(-1, 4);
    f.printRange(0, 0);
    f.printRange(3, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    f.printRange(0, 2);
    // A BRFFT that was never run prints all four of its zero outputs, labelled with lower-case f.
    b.print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "F[0] = (2.5,-1.25)\nF[1] = (-1.5,-1.25)\n"
              "f[0] = (0,0)\nf[1] = (0,0)\nf[2] = (0,0)\nf[3] = (0,0)\n");
}

// The real transforms on the widest kernel this processor runs (with its own split and merge
// loops where that is the AVX-512 one) give the bits of the SSE2 kernel and scalar loops.
TEST(RealFft, WideKernelsGiveThePairResultsBitForBit)
{
    for (int n = 4; n <= 8192; n *= 2)
    {
        SCOPED_TRACE(n);
        ARFFT forwardPairs(n), forwardWide(n);
        BRFFT inversePairs(n), inverseWide(n);
        // One transform of each pair is forced onto the pair kernels. The other keeps the widest
        // kernel this processor runs.
        forwardPairs.kernel().useQuads(false);
        inversePairs.kernel().useQuads(false);
        std::vector<double> x = filter_test::noise(static_cast<size_t>(n), 1.0, unsigned(5 * n));
        // A negative zero in the input checks that the wide path keeps the sign of zero exactly as
        // the pair path does.
        x[1] = -0.0;
        forwardPairs.forwardReal(x.data());
        forwardWide.forwardReal(x.data());
        for (int k = 0; k < n; ++k)
        {
            ASSERT_EQ(bitsOf(forwardPairs.forwardOutput[k].real()),
                      bitsOf(forwardWide.forwardOutput[k].real()))
                << k;
            ASSERT_EQ(bitsOf(forwardPairs.forwardOutput[k].imag()),
                      bitsOf(forwardWide.forwardOutput[k].imag()))
                << k;
        }

        std::vector<Complex> a(forwardPairs.forwardOutput, forwardPairs.forwardOutput + n);
        // Bin 1 becomes (0, -0) so that the inverse paths also see signed zeros.
        a[1] = Complex(0.0, -0.0);
        std::vector<Complex> b = a;
        inversePairs.inverseReal(a.data());
        inverseWide.inverseReal(b.data());
        for (int k = 0; k < n; ++k)
        {
            // inverseReal overwrites its argument, so the scratch contents of a and b must match
            // bit for bit as well as the outputs.
            ASSERT_EQ(bitsOf(a[size_t(k)].real()), bitsOf(b[size_t(k)].real())) << k;
            ASSERT_EQ(bitsOf(a[size_t(k)].imag()), bitsOf(b[size_t(k)].imag())) << k;
            ASSERT_EQ(bitsOf(inversePairs.inverseOutput[k].real()),
                      bitsOf(inverseWide.inverseOutput[k].real()))
                << k;
            ASSERT_EQ(bitsOf(inversePairs.inverseOutput[k].imag()),
                      bitsOf(inverseWide.inverseOutput[k].imag()))
                << k;
        }
    }
}

// Silence and a constant: every cancellation is exact, so signs of zeros must match too.
TEST(RealFft, WideKernelsKeepTheSignsOfZeros)
{
    for (int n : {32, 64, 128, 256})
        for (double level : {0.0, -0.0, 0.25})
        {
            SCOPED_TRACE(testing::Message() << n << ' ' << level);
            ARFFT pairs(n), wide(n);
            BRFFT inversePairs(n), inverseWide(n);
            pairs.kernel().useQuads(false);
            inversePairs.kernel().useQuads(false);
            const std::vector<double> x(static_cast<size_t>(n), level);
            pairs.forwardReal(x.data());
            wide.forwardReal(x.data());
            // These are separate copies because inverseReal overwrites its argument.
            std::vector<Complex> a(pairs.forwardOutput, pairs.forwardOutput + n), b = a;
            inversePairs.inverseReal(a.data());
            inverseWide.inverseReal(b.data());
            for (int k = 0; k < n; ++k)
            {
                ASSERT_EQ(bitsOf(pairs.forwardOutput[k].real()),
                          bitsOf(wide.forwardOutput[k].real()));
                ASSERT_EQ(bitsOf(pairs.forwardOutput[k].imag()),
                          bitsOf(wide.forwardOutput[k].imag()));
                ASSERT_EQ(bitsOf(inversePairs.inverseOutput[k].real()),
                          bitsOf(inverseWide.inverseOutput[k].real()));
                ASSERT_EQ(bitsOf(inversePairs.inverseOutput[k].imag()),
                          bitsOf(inverseWide.inverseOutput[k].imag()));
            }
        }
}
