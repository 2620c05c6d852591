/*
 * Checks the complex FFT classes against a direct DFT and checks the wide FftKernel paths against
 * the pair kernel. AFFT is the forward transform, with its result in forwardOutput, and BFFT is
 * the inverse, with its result in inverseOutput. Both can be reached through a CMPLXFFT pointer.
 * FftKernel can be switched between pair, quad and oct stages, and each wide path must match the
 * pair stages bit for bit, in both directions and for every power-of-two size tested.
 */
#include "dsp/afft.h"
#include "dsp/bfft.h"
#include "fft_reference.h"
#include "filter_test_signals.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <type_traits>

using Complex = std::complex<double>;

namespace
{
constexpr double kTolerance = 1e-10; // relative to the spectrum's peak

// n stereo samples from the shared noise, left and right drawn in turn.
std::vector<Complex> randomStereo(int n, unsigned seed)
{
    // Takes 2n draws from the noise and pairs them, so each complex value carries one left and one
    // right sample: x[i] = (draws[2i], draws[2i+1]).
    const std::vector<double> draws = filter_test::noise(2 * static_cast<size_t>(n), 1.0, seed);
    std::vector<Complex> x(static_cast<size_t>(n));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = {draws[2 * i], draws[2 * i + 1]};
    return x;
}
} // namespace

TEST(ComplexFft, ForwardAndInverseMatchDirectDftAndRoundTrip)
{
    for (int n = 2; n <= 2048; n *= 2)
    {
        SCOPED_TRACE(n);
        // Seeding with n gives each size its own input while keeping every run reproducible.
        const std::vector<Complex> x = randomStereo(n, unsigned(n));
        AFFT forward(n);
        BFFT inverse(n);
        forward.transform(x.data());
        // The forward transform uses the exponent sign -1, so it is checked against the direct DFT
        // with sign -1.
        EXPECT_LT(relativeError(forward.forwardOutput, naiveDft(x, -1).data(), n), kTolerance);

        // BFFT::fft on its own gives the unscaled inverse DFT, so it is checked against the direct
        // DFT with sign +1.
        inverse.fft(x.data(), n);
        EXPECT_LT(relativeError(inverse.inverseOutput, naiveDft(x, +1).data(), n), kTolerance);

        inverse.transform(forward.forwardOutput);
        // A forward pass followed by an unscaled inverse pass returns n times the input.
        // scaleInverse must run before the round trip can match x.
        inverse.scaleInverse();
        EXPECT_LT(relativeError(inverse.inverseOutput, x.data(), n), kTolerance);
    }
}

TEST(ComplexFft, TransformsInPlaceInItsOwnBuffer)
{
    const int n = 16;
    const std::vector<Complex> x = randomStereo(n, 3);
    AFFT f(n);
    // The transform's input and output share one buffer, which tests the in-place case.
    std::copy(x.begin(), x.end(), f.forwardOutput);
    f.fft(f.forwardOutput, n);
    EXPECT_LT(relativeError(f.forwardOutput, naiveDft(x, -1).data(), n), kTolerance);
}

TEST(ComplexFft, ImpulseGivesFlatSpectrum)
{
    const int n = 16;
    std::vector<Complex> x(n);
    // A unit impulse at index 0 has every DFT term equal to exactly 1, so exact equality is
    // expected here.
    x[0] = 1.0;
    AFFT f(n);
    f.transform(x.data());
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(f.forwardOutput[k], Complex(1.0, 0.0)) << k;
}

TEST(ComplexFft, BitReversePermutes)
{
    std::vector<Complex> x(8);
    for (int i = 0; i < 8; ++i)
        x[i] = i;
    // Each index is swapped with its 3-bit reversal. For example, 1 (001) and 4 (100) trade
    // places, and so do 3 (011) and 6 (110), while 0, 2, 5 and 7 map to themselves.
    CMPLXFFT::bitReverse(8, x.data());
    const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(x[i].real(), expected[i]) << i;
}

TEST(ComplexFft, RefusesSizesThatAreNotPowersOfTwoAndIgnoresWrongCounts)
{
    for (int n : {-2, 0, 1, 3, 48, 1000})
        EXPECT_THROW(AFFT{n}, std::invalid_argument) << n;
    // 1 is refused and 2 is accepted, so 2 is the smallest valid size.
    EXPECT_NO_THROW(BFFT{2});

    static_assert(std::has_virtual_destructor<CMPLXFFT>::value, "deleted through CMPLXFFT*");
    std::unique_ptr<CMPLXFFT> f = std::make_unique<BFFT>(4);
    std::vector<Complex> big(16, Complex(1.0, 0.0));
    // The count 16 does not match the size 4. The call is expected to leave inverseOutput at its
    // zeroed start.
    f->fft(big.data(), 16);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f->inverseOutput[i], Complex());
}

TEST(ComplexFft, PrintOfAFreshTransformListsZeros)
{
    AFFT f(4);
    testing::internal::CaptureStdout();
    f.print();
    // A range whose start lies past its end prints nothing, so only the four lines from print()
    // are expected.
    f.printRange(3, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "F[0] = (0,0)\nF[1] = (0,0)\nF[2] = (0,0)\nF[3] = (0,0)\n");
}

// The AVX (quads) and AVX-512 (octs) stages are exact rewrites of the SSE2 ones: same bits, both
// directions, every size, on every kernel this processor runs.
TEST(FftKernelQuads, GiveThePairStagesBitForBit)
{
    enum Path
    {
        Quads,
        Octs
    };
    for (int n = 2; n <= 4096; n *= 2)
    {
        FftKernel pairs(n);
        pairs.useQuads(false);
        ASSERT_FALSE(pairs.usesQuads() || pairs.usesOcts());
        for (Path path : {Quads, Octs})
        {
            SCOPED_TRACE(testing::Message() << n << (path == Octs ? " octs" : " quads"));
            FftKernel wide(n);
            // When the switch is refused, the kernel stays on its earlier stages, and the test
            // only checks that the requested path is not reported as active.
            if (!(path == Octs ? wide.useOcts(true) : wide.useQuads(true)))
            {
                EXPECT_TRUE(n < (path == Octs ? 16 : 4) || !wide.usesOcts());
                EXPECT_FALSE(path == Octs ? wide.usesOcts() : wide.usesQuads());
                continue;
            }
            ASSERT_TRUE(path == Octs ? wide.usesOcts() : wide.usesQuads());
            for (bool inverse : {false, true})
            {
                std::vector<Complex> a = randomStereo(n, unsigned(3 * n + inverse));
                a[size_t(n / 2)] = Complex(0.0, -0.0); // signed zeros must come out the same too
                std::vector<Complex> b = a, c(a.size());
                // In place, out of place, and out of place from an overlapping range.
                std::vector<Complex> d(2 * a.size());
                // The input sits at offset n/2 in d while the output is written from d[0], so the
                // source and destination ranges overlap.
                std::copy(a.begin(), a.end(), d.begin() + n / 2);
                if (inverse)
                {
                    wide.inverse(a.data(), c.data());
                    wide.inverse(d.data() + n / 2, d.data());
                    // The pair kernel, run in place on a, is the reference. The wide kernel is
                    // compared in place on b and out of place on c and d.
                    pairs.inverse(a.data()), wide.inverse(b.data());
                }
                else
                {
                    wide.forward(a.data(), c.data());
                    wide.forward(d.data() + n / 2, d.data());
                    pairs.forward(a.data()), wide.forward(b.data());
                }
                for (int i = 0; i < n; ++i)
                    for (const std::vector<Complex>* v : {&b, &c, &d})
                    {
                        ASSERT_EQ(bitsOf(a[size_t(i)].real()), bitsOf((*v)[size_t(i)].real())) << i;
                        ASSERT_EQ(bitsOf(a[size_t(i)].imag()), bitsOf((*v)[size_t(i)].imag())) << i;
                    }
            }
        }
    }
}

// A new kernel runs the widest stages it can: octs from 16 values, else quads from 4.
TEST(FftKernelQuads, ConstructionChoosesTheWidestKernel)
{
    for (int n = 1; n <= 64; n *= 2)
    {
        SCOPED_TRACE(n);
        FftKernel chosen(n), probe(n);
        // The probe turns octs on first and then quads, which records which of the two this
        // processor and size allow.
        const bool octs = probe.useOcts(true), quads = probe.useQuads(true);
        EXPECT_EQ(chosen.usesOcts(), octs);
        EXPECT_EQ(chosen.usesQuads(), !octs && quads);
        // Turning octs off always succeeds, and the kernel falls back to quads if quads are
        // available.
        EXPECT_TRUE(chosen.useOcts(false));
        EXPECT_FALSE(chosen.usesOcts());
        EXPECT_EQ(chosen.usesQuads(), quads);
    }
}

// Zeros, impulses and real-only input: the exact cancellations where a sign of zero could differ.
TEST(FftKernelQuads, WideKernelsKeepTheSignsOfZeros)
{
    for (int n : {16, 32, 64, 128, 256})
    {
        SCOPED_TRACE(n);
        FftKernel pairs(n), wide(n);
        pairs.useQuads(false);
        for (int pattern = 0; pattern < 3; ++pattern)
            for (bool inverse : {false, true})
            {
                std::vector<Complex> a(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i)
                    a[size_t(i)] = pattern == 0   ? Complex(-0.0, 0.0)
                                   : pattern == 1 ? Complex(i == 3 ? 1.0 : 0.0, i == 5 ? -0.0 : 0.0)
                                                  : Complex(double(i % 5) - 2.0, 0.0);
                std::vector<Complex> b = a;
                if (inverse)
                    pairs.inverse(a.data()), wide.inverse(b.data());
                else
                    pairs.forward(a.data()), wide.forward(b.data());
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_EQ(bitsOf(a[size_t(i)].real()), bitsOf(b[size_t(i)].real())) << i;
                    ASSERT_EQ(bitsOf(a[size_t(i)].imag()), bitsOf(b[size_t(i)].imag())) << i;
                }
            }
    }
}
