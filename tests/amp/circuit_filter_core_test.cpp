/*
 * Tests the convolution-and-biquad core through its complex (stereo) and real (mono) tap filters.
 * Taps from setTaps, or built from designed frequency bins, go into impulse. They are weighted by
 * a decay window and a gain into impulseResponse, then reach the output through a partitioned
 * convolution 127 samples late, and a redesign takes effect partition by partition as
 * streamedOutput models it. Separately, the biquad path takes coefficients from setBiquad or the
 * bilinear maps and runs sample by sample through processIIR. On both paths non-finite input
 * counts as silence, and reset clears the running state but keeps the taps.
 */
#include "circuit_filter_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>

using namespace circuit_test;

namespace
{

constexpr double kPi = 3.141592653589793;

// Left in the real part, right in the imaginary, uniform in [-1, 1) and fixed by the seed.
std::vector<Complex> stereoNoise(size_t count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<Complex> out(count);
    for (auto& v : out)
        v = Complex(dist(rng), dist(rng));
    return out;
}

// One channel of the same kind of fixed-seed noise.
std::vector<double> monoNoise(size_t count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> out(count);
    for (auto& v : out)
        v = dist(rng);
    return out;
}

// Sum of absolute taps, used to scale the error bound to the size of the taps.
double sumAbs(const std::vector<double>& taps)
{
    double s = 0.0;
    for (double t : taps)
        s += std::fabs(t);
    return s;
}

// Runs `length` samples; at each listed sample (a block boundary or not) the taps change before
// that sample is processed. Compares every output with the direct model.
template <class Filter, class Sample>
void expectMatchesDirectFir(const std::vector<Sample>& x,
                            const std::map<long, std::vector<double>>& designs)
{
    Filter filter;
    // The design in force at sample s is the one with the largest key not above s; designs must
    // hold key 0, or prev would step before the first entry.
    auto tapsAt = [&](long s) -> const std::vector<double>&
    {
        return std::prev(designs.upper_bound(s))->second;
    };
    // The tolerance follows the largest tap sum, so taps summing to 40 in magnitude allow 4e-11.
    double scale = 0.0;
    for (const auto& d : designs)
        scale = std::max(scale, sumAbs(d.second));
    for (long n = 0; n < long(x.size()); ++n)
    {
        // Taps change before the sample at that key is processed, the same point at which tapsAt
        // switches.
        const auto it = designs.find(n);
        if (it != designs.end())
            filter.setTaps(it->second);
        filter.processConvolution(x[size_t(n)]);
        // streamedOutput computes the model's output at n from the whole input and the design
        // schedule.
        const Sample expected = streamedOutput(x, n, tapsAt);
        ASSERT_LE(std::abs(filter.getConvolutionOutput() - expected), 1e-12 * scale)
            << "at sample " << n;
    }
}

} // namespace

TEST(CircuitFilterCore, ComplexFormMatchesDirectFirOnStereoNoise)
{
    expectMatchesDirectFir<ComplexTapFilter>(stereoNoise(5000, 7), {{0, randomTaps(1)}});
}

TEST(CircuitFilterCore, RealFormMatchesDirectFirOnMonoNoise)
{
    expectMatchesDirectFir<RealTapFilter>(monoNoise(5000, 8), {{0, randomTaps(2)}});
}

// The same schedule runs on both forms, with changes at samples 2500 and 4017 after the first
// design.
TEST(CircuitFilterCore, RedesignWhileRunningArrivesPartitionByPartition)
{
    // Changes at a block boundary and in the middle of a block.
    const std::map<long, std::vector<double>> designs = {
        {0, randomTaps(3)}, {2500, randomTaps(4)}, {4000 + 17, randomTaps(5)}};
    expectMatchesDirectFir<ComplexTapFilter>(stereoNoise(8000, 9), designs);
    expectMatchesDirectFir<RealTapFilter>(monoNoise(8000, 10), designs);
}

TEST(CircuitFilterCore, SteadyStateIsTheFirDelayed127)
{
    // Once 32 blocks have passed the model reduces to y[n] = sum ir[d] x[n-127-d].
    const auto taps = randomTaps(11);
    const auto x = monoNoise(6000, 12);
    RealTapFilter filter;
    filter.setTaps(taps);
    for (long n = 0; n < long(x.size()); ++n)
    {
        filter.processConvolution(x[size_t(n)]);
        // The first checked sample is 2048 + 127 + 1024 = 3199, whose oldest input in the sum,
        // 3199 - 127 - 1023 = 2049, comes after the first 2048 samples.
        if (n < 2048 + 127 + 1024)
            continue;
        double expected = 0.0;
        // Only the first 1024 taps enter the direct sum.
        for (long d = 0; d < 1024; ++d)
            expected += taps[size_t(d)] * x[size_t(n - 127 - d)];
        ASSERT_NEAR(filter.getConvolutionOutput(), expected, 1e-12 * sumAbs(taps)) << n;
    }
}

TEST(CircuitFilterCore, UnitTapsComeOutAt127PlusTheirDelay)
{
    const std::vector<std::pair<int, double>> cases = {
        {0, 1.0}, {5, -0.5}, {64, 2.0}, {1023, 0.25}};
    // A single tap at each delay, including the first and last of 1024, with different signs and
    // sizes.
    for (const auto& [delay, value] : cases)
    {
        std::vector<double> taps(1024, 0.0);
        taps[size_t(delay)] = value;
        ComplexTapFilter filter;
        filter.setTaps(taps);
        // Let the taps stream in (32 blocks), then send an impulse on the left.
        for (int n = 0; n < 2048; ++n)
            filter.processConvolution(Complex());
        // 1300 samples reach past 127 + 1023 = 1150, the latest the tap can appear, so stray
        // output after it is caught too.
        for (int n = 0; n < 1300; ++n)
        {
            filter.processConvolution(n == 0 ? Complex(1.0, 0.0) : Complex());
            const Complex y = filter.getConvolutionOutput();
            // Only the output at 127 + delay may be nonzero, and the right channel must stay
            // silent throughout.
            const double expected = n == 127 + delay ? value : 0.0;
            ASSERT_NEAR(y.real(), expected, 1e-14) << "delay " << delay << " sample " << n;
            ASSERT_NEAR(y.imag(), 0.0, 1e-14);
        }
    }
}

TEST(CircuitFilterCore, SilentUntilTheWindowIsFilled)
{
    ComplexTapFilter filter;
    // Taps in `impulse` but an all-zero window (construction and reset clear it).
    filter.setTaps(randomTaps(13));
    // reset zeroes the decay window, so updateImpulse multiplies every tap by zero and the
    // response is silent although impulse still holds taps.
    filter.reset();
    filter.updateImpulse();
    const auto x = stereoNoise(3000, 14);
    for (const Complex& v : x)
    {
        filter.processConvolution(v);
        ASSERT_EQ(filter.getConvolutionOutput(), Complex());
    }
}

// Each tap is weighted by exp(-i × rate / fs): at rate 30 and 44100 Hz, tap 97 is scaled by
// exp(-0.066) ≈ 0.936.
TEST(CircuitFilterCore, DecayRateWeightsEachTap)
{
    RealTapFilter filter;
    filter.setTaps(randomTaps(15));
    const double* impulse = filter.impulse().data();
    struct Case
    {
        double rate;
        int sampleRate;
    };
    for (const Case c : {Case{0.0, 44100}, Case{30.0, 44100}, Case{250.0, 96000}})
    {
        ASSERT_TRUE(filter.setDecayRate(c.rate, c.sampleRate));
        // Every 97th tap is checked rather than all 2048.
        for (int i = 0; i < 2048; i += 97)
            EXPECT_DOUBLE_EQ(filter.impulseResponse()[i],
                             std::exp(-(i * c.rate) / c.sampleRate) * impulse[i]);
    }
    // The gain stacks with the decay still in force, here 250 at 96000 Hz, and a negative gain is
    // accepted.
    EXPECT_TRUE(filter.setImpulseGain(-2.0));
    EXPECT_DOUBLE_EQ(filter.impulseResponse()[3],
                     -2.0 * impulse[3] * std::exp(-(3 * 250.0) / 96000));
}

// Every refused call returns false and leaves all 2048 weighted taps as they were.
TEST(CircuitFilterCore, RefusesBadWeightsAndChangesNothing)
{
    RealTapFilter filter;
    filter.setTaps(randomTaps(16));
    const std::vector<double> before(filter.impulseResponse(), filter.impulseResponse() + 2048);
    EXPECT_FALSE(filter.setDecayRate(-1.0, 44100));
    EXPECT_FALSE(filter.setDecayRate(NAN, 44100));
    EXPECT_FALSE(filter.setDecayRate(INFINITY, 44100));
    EXPECT_FALSE(filter.setDecayRate(1.0, 0));
    EXPECT_FALSE(filter.setImpulseGain(NAN));
    EXPECT_FALSE(filter.setImpulseGain(-INFINITY));
    EXPECT_EQ(std::vector<double>(filter.impulseResponse(), filter.impulseResponse() + 2048),
              before);
    // A non-finite gain written directly gives silent taps, never poisoned ones.
    filter.irGain = NAN;
    filter.updateImpulse();
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(filter.impulseResponse()[i], 0.0);
}

TEST(CircuitFilterCore, NonFiniteInputEntersTheConvolutionAsSilence)
{
    ComplexTapFilter filter;
    filter.setTaps(randomTaps(17));
    for (int n = 0; n < 6000; ++n)
    {
        // The bad value cycles through NaN, infinity and subnormal with n mod 3; every 500th
        // sample spoils the left channel, every other one the right.
        const double bad = n % 3 == 0 ? NAN : (n % 3 == 1 ? INFINITY : 1e-310);
        filter.processConvolution(n % 500 == 0 ? Complex(bad, 0.5) : Complex(0.1, bad));
        const Complex y = filter.getConvolutionOutput();
        // Outputs must be finite and, where nonzero, not subnormal.
        ASSERT_TRUE(std::isfinite(y.real()) && std::isfinite(y.imag())) << n;
        ASSERT_NE(std::fpclassify(y.real()), FP_SUBNORMAL);
        ASSERT_NE(std::fpclassify(y.imag()), FP_SUBNORMAL);
    }
}

// setBinsCubic takes the bin, the numerator and denominator coefficients from s³ down, the length
// and the rate; it writes H at the bin's frequency, scaled by 4e-4, into bin k and its conjugate
// into bin N - k.
TEST(CircuitFilterCore, SetBinsWritesTheBinAndItsMirror)
{
    ComplexTapFilter filter;
    const int fs = 44100;
    // H(s) = (s + 3) / (2 s + 5): a first-order test network.
    auto H = [](double w)
    {
        return Complex(3.0, w) / Complex(5.0, 2.0 * w);
    };
    auto omega = [&](int k)
    {
        // Bin k's angular frequency in rad/s: at 44100 Hz, bin 1 is 2π × 44100 / 2048 ≈ 135.3.
        return 2 * kPi * k * fs / 2048.0;
    };
    // Numerator 0, 0, 1, 3 and denominator 0, 0, 2, 5 give H(s) = (s + 3) / (2s + 5).
    filter.setBinsCubic(1, 0, 0, 1, 3, 0, 0, 2, 5, 2048, fs);
    const Complex* bins = filter.designBins();
    for (int i = 0; i < 2048; ++i)
    {
        if (i == 1 || i == 2047)
            continue;
        ASSERT_EQ(bins[i], Complex()) << i;
    }
    EXPECT_NEAR(std::abs(bins[1] - H(omega(1)) * 4e-4), 0.0, 1e-18);
    EXPECT_EQ(bins[2047], std::conj(bins[1]));

    // Bin 0 has no mirror: it takes the real part of H(0), 3/5 × 4e-4 = 2.4e-4, and bin 1024 takes
    // the imaginary part of H at bin 1024's frequency; bins 1 and 2047 keep their earlier values,
    // which the loop skips.
    filter.setBinsCubic(0, 0, 0, 1, 3, 0, 0, 2, 5, 2048, fs);
    EXPECT_EQ(bins[0], Complex(H(0).real() * 4e-4, 0.0));
    EXPECT_NEAR(bins[1024].real(), H(omega(1024)).imag() * 4e-4, 1e-19);
    EXPECT_EQ(bins[1024].imag(), 0.0);
    for (int i = 2; i < 2047; ++i)
    {
        if (i == 1024)
            continue;
        ASSERT_EQ(bins[i], Complex()) << i;
    }
}

// evalCubic and evalQuartic must equal the rational function at s = jω for bins up to half the
// length, binOmega must give 2πk·fs/2048, and an extra phase argument rotates the result by that
// many radians.
TEST(CircuitFilterCore, EvaluatorsMatchTheRationalFunction)
{
    ComplexTapFilter filter;
    const double p[10] = {1.5e-12, -2e-9, 3e-6, 0.7, 2.0, 4e-13, 5e-10, 6e-7, 1e-3, 1.0};
    for (int fs : {44100, 96000})
        for (int k : {0, 1, 100, 1023, 1024})
        {
            const double w = 2 * kPi * k * fs / 2048.0;
            EXPECT_NEAR(filter.binOmega(k, fs), w, 1e-12 * (w + 1));
            const Complex s(0.0, w);
            const Complex cubic = (p[0] * s * s * s + p[1] * s * s + p[2] * s + p[3]) /
                                  (p[4] * s * s * s + p[5] * s * s + p[6] * s + p[7]);
            const Complex quartic =
                (p[0] * s * s * s * s + p[1] * s * s * s + p[2] * s * s + p[3] * s + p[4]) /
                (p[5] * s * s * s * s + p[6] * s * s * s + p[7] * s * s + p[8] * s + p[9]);
            const Complex c =
                filter.evalCubic(k, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], fs);
            const Complex q = filter.evalQuartic(k, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7],
                                                 p[8], p[9], fs);
            EXPECT_NEAR(std::abs(c - cubic), 0.0, 1e-13 * std::abs(cubic)) << k;
            EXPECT_NEAR(std::abs(q - quartic), 0.0, 1e-13 * std::abs(quartic)) << k;
            const Complex turned =
                filter.evalCubic(k, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], fs, 0.3);
            EXPECT_NEAR(std::abs(turned - cubic * std::polar(1.0, 0.3)), 0.0,
                        1e-13 * std::abs(cubic));
        }
}

// Independent inverse DFT of the designed bins, with bins 0 and N/2 as buildImpulse leaves them:
// the complex form runs both as DC; the real form's inverse reads the packed bin 0 (DC, X) as
// DC - X for both.
template <class Filter>
void expectImpulseIsTheInverseOfTheBins(double edgeFromDcAndX(double, double))
{
    Filter filter;
    const int fs = 48000;
    // Bins 0 to 1023 are designed; bin 1024 gets its value only through bin 0's packing, and the
    // upper half through each bin's conjugate.
    for (int k = 0; k < 1024; ++k)
        filter.setBinsCubic(k, 0, 3.9e-6, 1.45e-4, 0, 5.9e-10, 1.4e-5, 0.0275, 1, 2048, fs);
    std::vector<Complex> bins(filter.designBins(), filter.designBins() + 2048);
    const double edge = edgeFromDcAndX(bins[0].real(), bins[1024].real());
    bins[0] = bins[1024] = Complex(edge, 0.0);
    filter.buildImpulse(2048, 1.75);
    const double* impulse = filter.impulse().data();
    for (int i = 0; i < 2048; ++i)
    {
        // Only the first 1024 taps are kept; the second half must be zero.
        if (i >= 1024)
        {
            ASSERT_EQ(impulse[i], 0.0) << i;
            continue;
        }
        // Every 31st tap is checked against the reference.
        if (i % 31 != 0)
            continue;
        double sum = 0.0;
        for (int k = 0; k < 2048; ++k)
        {
            // Reducing k·i modulo 2048 first keeps the cosine and sine arguments below 2π, so the
            // reference keeps its accuracy at large indices.
            const double angle = 2 * kPi * double((long(k) * i) % 2048) / 2048.0;
            sum +=
                bins[size_t(k)].real() * std::cos(angle) - bins[size_t(k)].imag() * std::sin(angle);
        }
        // The reference sum has no 1/N, so the 1.75 passed to buildImpulse is the whole scale.
        ASSERT_NEAR(impulse[i], 1.75 * sum, 1e-14) << i;
    }
}

TEST(CircuitFilterCore, ComplexBuildImpulseRunsBinHalfAsSecondDc)
{
    expectImpulseIsTheInverseOfTheBins<ComplexTapFilter>([](double dc, double) { return dc; });
}

TEST(CircuitFilterCore, RealBuildImpulseReadsThePackedBinZero)
{
    expectImpulseIsTheInverseOfTheBins<RealTapFilter>([](double dc, double x) { return dc - x; });
}

TEST(CircuitFilterCore, BiquadWithUnitNumeratorIsAGain)
{
    ComplexTapFilter complexFilter;
    // With these arguments each output is 0.25 times its own input.
    complexFilter.setBiquad(1, 0, 0, 0, 0, 0.25);
    complexFilter.processIIR(Complex(2.0, -4.0));
    EXPECT_EQ(complexFilter.getIIROutput(), Complex(0.5, -1.0)); // output gain 1
    complexFilter.processIIR(Complex(3e-18, 0.5));               // 7.5e-19: flushed on its own
    // The tiny left output is flushed to zero while the right output, 0.125, passes: the flush
    // works per channel.
    EXPECT_EQ(complexFilter.getIIROutput(), Complex(0.0, 0.125));

    RealTapFilter realFilter;
    realFilter.setBiquad(1, 0, 0, 0, 0, 0.25);
    EXPECT_EQ(realFilter.processIIR(2.0), 0.5);
    // 4e-18 × 0.25 = 1e-18 is flushed, and getIIROutput reports the same zero that processIIR
    // returned.
    EXPECT_EQ(realFilter.processIIR(4e-18), 0.0);
    EXPECT_EQ(realFilter.getIIROutput(), 0.0);
}

TEST(CircuitFilterCore, BiquadTakesNonFiniteInputAsSilenceAndClearsItsState)
{
    RealTapFilter filter;
    // A first-order section; 100 samples of 1.0 build up state for the bad input to clear.
    filter.setBilinearFirstOrder(1.5, 1000, 2.4375, 3125, 44100);
    for (int n = 0; n < 100; ++n)
        filter.processIIR(1.0);
    // After the bad sample the filter behaves as a fresh one fed 0 then the same input.
    EXPECT_EQ(filter.processIIR(NAN), 0.0);
    RealTapFilter fresh;
    fresh.setBilinearFirstOrder(1.5, 1000, 2.4375, 3125, 44100);
    fresh.processIIR(0.0);
    for (int n = 0; n < 50; ++n)
        ASSERT_EQ(filter.processIIR(0.3), fresh.processIIR(0.3));
    EXPECT_EQ(filter.processIIR(INFINITY), 0.0);

    // On the complex form only the NaN channel is zeroed; the right channel still gives a finite
    // nonzero output.
    ComplexTapFilter stereo;
    stereo.setBilinearFirstOrder(1.5, 1000, 2.4375, 3125, 44100);
    stereo.processIIR(Complex(1.0, 1.0));
    stereo.processIIR(Complex(NAN, 1.0));
    const Complex y = stereo.getIIROutput();
    EXPECT_EQ(y.real(), 0.0);
    EXPECT_TRUE(std::isfinite(y.imag()));
    EXPECT_NE(y.imag(), 0.0);
}

TEST(CircuitFilterCore, BilinearMapsMatchTheirFormulas)
{
    RealTapFilter filter;
    const double P = 2.0 * 48000;
    // Arguments are the numerator's s², s and constant terms, then the denominator's, then the
    // rate: with P = 96000, b0 = 2e-9·P² + 3e-4·P + 1 = 18.432 + 28.8 + 1 = 48.232.
    filter.setBilinearSecondOrder(2e-9, 3e-4, 1.0, 4e-9, 5e-4, 2.0, 48000);
    BiquadCoefficients c = filter.getCoefficients();
    EXPECT_DOUBLE_EQ(c.b0, 2e-9 * P * P + 3e-4 * P + 1.0);
    EXPECT_DOUBLE_EQ(c.b1, 2.0 - 2.0 * 2e-9 * P * P);
    EXPECT_DOUBLE_EQ(c.b2, 2e-9 * P * P - 3e-4 * P + 1.0);
    EXPECT_DOUBLE_EQ(c.a0, 4e-9 * P * P + 5e-4 * P + 2.0);
    EXPECT_DOUBLE_EQ(c.a1, 4.0 - 2.0 * 4e-9 * P * P);
    EXPECT_DOUBLE_EQ(c.a2, 4e-9 * P * P - 5e-4 * P + 2.0);
    // invA0 is the reciprocal of a0 from the same design.
    EXPECT_DOUBLE_EQ(filter.getInvA0(), 1.0 / c.a0);
    filter.setBilinearFirstOrder(3e-4, 1.0, 5e-4, 2.0, 48000);
    c = filter.getCoefficients();
    EXPECT_DOUBLE_EQ(c.b0, 3e-4 * P + 1.0);
    EXPECT_DOUBLE_EQ(c.b1, 1.0 - 3e-4 * P);
    EXPECT_DOUBLE_EQ(c.a0, 5e-4 * P + 2.0);
    EXPECT_DOUBLE_EQ(c.a1, 2.0 - 5e-4 * P);
    EXPECT_EQ(c.b2, 0.0);
    EXPECT_EQ(c.a2, 0.0);
}

// reset clears the running state (output, decay window and biquad, back to a0 = 1, b0 = 0, invA0 =
// 1) but keeps the taps in impulse and the weighted response, so a later setDecayRate can weight
// them again.
TEST(CircuitFilterCore, ResetClearsBlocksAndDesignButNotTheImpulse)
{
    ComplexTapFilter filter;
    filter.setTaps(randomTaps(18));
    for (int n = 0; n < 3000; ++n)
        filter.processConvolution(Complex(0.5, -0.5));
    const std::vector<double> impulse(filter.impulse().data(), filter.impulse().data() + 2048);
    const std::vector<double> ir(filter.impulseResponse(), filter.impulseResponse() + 2048);
    filter.reset();
    EXPECT_EQ(std::vector<double>(filter.impulse().data(), filter.impulse().data() + 2048),
              impulse);
    EXPECT_EQ(std::vector<double>(filter.impulseResponse(), filter.impulseResponse() + 2048), ir);
    EXPECT_EQ(filter.getConvolutionOutput(), Complex());
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(filter.decayWindow()[i], 0.0);
    const BiquadCoefficients c = filter.getCoefficients();
    EXPECT_EQ(c.a0, 1.0);
    EXPECT_EQ(c.b0, 0.0);
    EXPECT_EQ(filter.getInvA0(), 1.0);
}
