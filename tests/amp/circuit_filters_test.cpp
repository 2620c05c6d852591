/*
 * Tests four circuit-filter classes, C, D, E and F, against the analog networks written out in
 * `Network`. Most tests set the sample rate to 44100, where the bilinear map gives s = 88200 (1 -
 * z^-1)/(1 + z^-1). Each first-order network's coefficients can then be checked by hand, and its
 * DC and Nyquist gains can be checked by driving the filter for a long time with `biquadGain`.
 * Other tests check how `design` switches between the biquad and the convolution path, and that a
 * refused design changes nothing. They also check that seeds and phase widths shape the design
 * bins repeatably, even on two threads.
 */
#include "amp/circuit_filter_c.h"
#include "amp/circuit_filter_d.h"
#include "amp/circuit_filter_e.h"
#include "amp/circuit_filter_f.h"
#include "dsp/random_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using Complex = std::complex<double>;

namespace
{

constexpr double kPi = 3.141592653589793;

// The networks again, from the circuit tables: H(s) = (p0 s^3 + ..) / (p4 s^3 + ..).
struct Network
{
    // p[0..3] are the numerator's s^3, s^2, s^1 and s^0 coefficients, and p[4..7] are the
    // denominator's.
    double p[8];
    Complex at(double w) const
    {
        // w is an angular frequency in rad/s, so s = jw lies on the imaginary axis.
        const Complex s(0.0, w);
        return (p[0] * s * s * s + p[1] * s * s + p[2] * s + p[3]) /
               (p[4] * s * s * s + p[5] * s * s + p[6] * s + p[7]);
    }
};
// kBand[0] is first order, H = 0.00094 s / (0.004794 s + 1). At 44100 it maps to b0 = -b1 =
// 0.00094 * 88200 = 82.908, a0 = 0.004794 * 88200 + 1 = 423.8308 and a1 = 1 - 422.8308 =
// -421.8308, the figures the type-0 tests expect.
const Network kBand[3] = {{{0, 0, 0.00094, 0, 0, 0, 0.004794, 1}},
                          {{0, 3.920486248800001e-06, 0.0001452, 0, 5.8649184e-10,
                            1.3980985893600003e-05, 0.027517594000000003, 1}},
                          {{0, 4.860106920000001e-06, 0.00027, 0, 8.76744e-10,
                            2.0738339640000003e-05, 0.019149796000000004, 1}}};
// Builds H = (h s + e) / (g s + f), whose DC gain is e/f and whose gain at infinite frequency is
// h/g. For kShelf0 these are 1000/3125 = 0.32 and 1.5/2.4375.
Network shelf(double h, double e, double g, double f)
{
    return {{0, 0, h, e, 0, 0, g, f}};
}
const Network kShelf0 = shelf(1.5, 1000, 2.4375, 3125);
const Network kShelf3 = shelf(3.96, 2200, 5.085, 4625);

// Steady gain of the biquad path for a constant (DC) or alternating (Nyquist) input.
double biquadGain(const std::function<double(double)>& step, bool nyquist)
{
    double y = 0.0;
    // 200000 samples let the first-order transient die out. Nyquist input alternates +1, -1, which
    // is z = -1, the point where the bilinear map sends s to infinity.
    for (int n = 0; n < 200000; ++n)
        y = step(nyquist && n % 2 ? -1.0 : 1.0);
    // The sign is dropped because the last Nyquist sample is -1 (n = 199999 is odd).
    return std::fabs(y);
}

// Response of the weighted taps at frequency f: sum of ir[d] exp(-j 2 pi f d / fs).
Complex tapResponse(const double* ir, double f, int fs)
{
    Complex sum;
    // Sums all 2048 entries of the array at `ir` as a DTFT at f, with the phase measured in
    // samples.
    for (int d = 0; d < 2048; ++d)
        sum += ir[d] * std::polar(1.0, -2 * kPi * f * d / fs);
    return sum;
}

std::vector<double> impulse(const CCircuitFilterCore& filter)
{
    // Copies the first 2048 values of `impulse()`, so a test can compare a snapshot taken before a
    // call with the values after it.
    return std::vector<double>(filter.impulse().data(), filter.impulse().data() + 2048);
}

void expectCoefficients(const CCircuitFilterCore& filter, double b0, double b1, double a0,
                        double a1)
{
    const BiquadCoefficients c = filter.getCoefficients();
    // The tolerances are relative to each expected value, so an expected 0 must match exactly.
    EXPECT_NEAR(c.b0, b0, 1e-12 * std::fabs(b0));
    EXPECT_NEAR(c.b1, b1, 1e-12 * std::fabs(b1));
    EXPECT_NEAR(c.a0, a0, 1e-12 * std::fabs(a0));
    EXPECT_NEAR(c.a1, a1, 1e-12 * std::fabs(a1));
    // First-order designs leave the second-order terms exactly zero.
    EXPECT_EQ(c.b2, 0.0);
    EXPECT_EQ(c.a2, 0.0);
    EXPECT_DOUBLE_EQ(filter.getInvA0(), 1.0 / c.a0);
}

void expectSilentBiquad(const CCircuitFilterCore& filter, double a1)
{
    const BiquadCoefficients c = filter.getCoefficients();
    // A zero numerator makes the biquad's output zero for any input. The caller passes the a1 that
    // the class under test leaves behind.
    EXPECT_EQ(c.b0, 0.0);
    EXPECT_EQ(c.b1, 0.0);
    EXPECT_EQ(c.b2, 0.0);
    EXPECT_EQ(c.a0, 1.0);
    EXPECT_EQ(c.a1, a1);
    EXPECT_EQ(c.a2, 0.0);
}

} // namespace

TEST(CircuitFilterC, Type0FiguresAt44100)
{
    CCircuitFilterC filter(44100);
    EXPECT_EQ(filter.getType(), 0);
    // These are the kBand[0] figures worked out above.
    expectCoefficients(filter, 82.908, -82.908, 423.8308, -421.8308);
    auto step = [&](double x)
    {
        filter.process(Complex(x, -x));
        return filter.getOutput().real();
    };
    EXPECT_NEAR(biquadGain(step, false), 0.0, 1e-12);
    // At z = -1, (b0 - b1)/(a0 - a1) = 165.816/845.6616 ≈ 0.196 (the network's h/g), times C's
    // output gain 1.43.
    EXPECT_NEAR(biquadGain(step, true), 165.816 / 845.6616 * 1.43, 1e-9);
    // Input (x, -x) gives output (y, -y), because the real and imaginary parts go through the same
    // real-coefficient filter.
    EXPECT_NEAR(-filter.getOutput().imag(), filter.getOutput().real(), 1e-15);
}

TEST(CircuitFilterC, TypeDecidesThePathOfProcess)
{
    CCircuitFilterC filter(44100);
    // The convolution stays silent until a decay rate is set, as
    // SilentConvolutionUntilTheWindowIsSet shows.
    filter.setDecayRate(0.0, 44100);
    ASSERT_TRUE(filter.design(1, 44100));
    expectSilentBiquad(filter, 0.0);
    EXPECT_EQ(filter.getInvA0(), 1.0);
    for (int n = 0; n < 3000; ++n)
    {
        filter.process(Complex(std::sin(n * 0.1), std::cos(n * 0.07)));
        ASSERT_EQ(filter.getOutput(), filter.getConvolutionOutput());
    }
    EXPECT_NE(filter.getOutput(), Complex());
    // The IIR output staying zero shows that type 1 skips the biquad entirely, not just its
    // contribution.
    EXPECT_EQ(filter.getIIROutput(), Complex()); // the biquad did not run

    // An unknown code keeps the impulse, selects the convolution and silences the biquad.
    const auto before = impulse(filter);
    ASSERT_TRUE(filter.design(5, 44100));
    EXPECT_EQ(filter.getType(), 5);
    EXPECT_EQ(impulse(filter), before);
    expectSilentBiquad(filter, 0.0);
    filter.process(Complex(1.0, 1.0));
    EXPECT_EQ(filter.getOutput(), filter.getConvolutionOutput());

    // Back to type 0: the biquad path at once.
    ASSERT_TRUE(filter.design(0, 44100));
    filter.process(Complex(1.0, 0.0));
    EXPECT_EQ(filter.getOutput(), filter.getIIROutput());
    // From a zero history, the first output is b0/a0 times x times 1.43.
    EXPECT_NEAR(filter.getOutput().real(), 82.908 / 423.8308 * 1.43, 1e-12);
}

TEST(CircuitFilterC, RefusesAndKeepsItsDesign)
{
    // A zero sample rate throws at construction, whereas `design` reports a bad rate by returning
    // false.
    EXPECT_THROW(CCircuitFilterC(0), std::invalid_argument);
    CCircuitFilterC filter(44100);
    ASSERT_TRUE(filter.design(2, 48000));
    const auto before = impulse(filter);
    EXPECT_FALSE(filter.design(1, -44100));
    EXPECT_EQ(filter.getType(), 2);
    EXPECT_EQ(impulse(filter), before);
}

TEST(CircuitFilterC, ResetKeepsTypeAndImpulse)
{
    CCircuitFilterC filter(44100);
    filter.design(2, 44100);
    const auto before = impulse(filter);
    filter.reset();
    EXPECT_EQ(filter.getType(), 2);
    EXPECT_EQ(impulse(filter), before);
    // `reset` keeps the design and output gain but zeroes all 2048 decay-window entries, so the
    // convolution is silent again until `setDecayRate` is called.
    EXPECT_EQ(filter.getOutputGain(), 1.43);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(filter.decayWindow()[i], 0.0);
}

TEST(CircuitFilterC, SilentConvolutionUntilTheWindowIsSet)
{
    CCircuitFilterC filter(44100);
    filter.design(1, 44100);
    for (int n = 0; n < 4000; ++n)
    {
        filter.processConvolution(Complex(1.0, -1.0));
        ASSERT_EQ(filter.getConvolutionOutput(), Complex());
    }
    filter.setDecayRate(0.0, 44100);
    double peak = 0.0;
    for (int n = 0; n < 4000; ++n)
    {
        // A square wave with a 20-sample period is 2205 Hz at 44100.
        filter.processConvolution(Complex(n % 20 < 10 ? 1.0 : -1.0, 0.0));
        peak = std::max(peak, std::abs(filter.getConvolutionOutput()));
    }
    EXPECT_GT(peak, 0.1);
}

TEST(CircuitFilterD, Type0FiguresAt44100)
{
    CCircuitFilterD filter(44100);
    // These are kShelf0 at 44100: b0 = 1.5 * 88200 + 1000 = 133300, b1 = -131300, a0 = 2.4375 *
    // 88200 + 3125 = 218112.5 and a1 = -211862.5.
    expectCoefficients(filter, 133300, -131300, 218112.5, -211862.5);
    auto step = [&](double x)
    {
        return filter.processIIR(x);
    };
    // D scales its output by 0.924 rather than C's 1.43.
    EXPECT_NEAR(biquadGain(step, false), 0.32 * 0.924, 1e-12);
    EXPECT_NEAR(biquadGain(step, true), 1.5 / 2.4375 * 0.924, 1e-9);
    EXPECT_EQ(filter.getIIROutput(), filter.processIIR(1.0));
}

TEST(CircuitFilterD, FlushesResultsUpTo1e12)
{
    CCircuitFilterD filter(44100);
    // Unit DC gain before the output gain: 1000/3125 * x.
    EXPECT_EQ(filter.processIIR(5e-13 * 3.125), 0.0);
    EXPECT_EQ(filter.getIIROutput(), 0.0);
}

TEST(CircuitFilterD, EqualSeedsGiveEqualResponses)
{
    // The two filters start at different rates, so the match also shows that the constructor's
    // rate does not carry into a later design at 48000.
    CCircuitFilterD a(44100), b(48000);
    a.design(3, 48000, 0.4, -201);
    b.design(6, 48000, 0.1, -7); // earlier designs do not matter
    b.design(3, 48000, 0.4, -201);
    EXPECT_EQ(impulse(a), impulse(b));
    // Repeatable with any seed: a positive seed draws as seed 0 does.
    a.design(3, 48000, 0.4, 17);
    b.design(3, 48000, 0.4, 0);
    EXPECT_EQ(impulse(a), impulse(b));
}

TEST(CircuitFilterD, SeedsTurnPhasesNotMagnitudes)
{
    CCircuitFilterD left(44100), right(44100);
    left.design(0, 44100, 0.5, -245);
    right.design(0, 44100, 0.5, -155);
    int phaseDiffers = 0;
    // Bins above N/2 keep the designed values (the inverse transform works on 0 .. N/2).
    for (int k = 1025; k < 2048; ++k)
    {
        const Complex l = left.designBins()[k], r = right.designBins()[k];
        // Magnitudes agree to 1e-15 relative in every checked bin, so the seed moves only the
        // phase.
        ASSERT_NEAR(std::abs(l), std::abs(r), 1e-15 * std::abs(l)) << k;
        phaseDiffers += std::fabs(std::arg(l) - std::arg(r)) > 1e-6;
    }
    // More than 1000 of the 1023 bins must differ in phase, so nearly every bin's phase depends on
    // the seed.
    EXPECT_GT(phaseDiffers, 1000);
    EXPECT_NE(impulse(left), impulse(right));
}

TEST(CircuitFilterD, PhasesFollowTheSeededDraws)
{
    const int fs = 96000;
    const double width = 0.65;
    CCircuitFilterD filter(fs);
    filter.design(10, fs, width, -250);
    // This is the network the test expects for D's type 10 at 96000.
    const Network net = shelf(8.200000000000001, 1000, 13.325000000000001, 2445);
    CRandomGenerator generator;
    int32_t seed = -250;
    for (int k = 0; k < 1024; ++k)
    {
        // Each phase lies in [-width*pi, width*pi]. A draw is also taken for k = 0, which is not
        // checked, so that the draw sequence lines up with the design's.
        const double phase = (2 * generator.uniform(seed) - 1) * width * kPi;
        if (k == 0)
            continue;
        const Complex expected = net.at(2 * kPi * k * fs / 2048.0) * std::polar(1.0, phase) * 4e-4;
        const Complex bin = std::conj(filter.designBins()[2048 - k]);
        ASSERT_NEAR(std::abs(bin - expected), 0.0, 1e-13 * std::abs(expected)) << k;
    }
}

TEST(CircuitFilterD, WidthZeroIgnoresTheSeed)
{
    CCircuitFilterD a(44100), b(44100);
    // With width 0 every drawn phase is multiplied to zero, so two different seeds give the same
    // impulse.
    a.design(4, 44100, 0.0, -300);
    b.design(4, 44100, 0.0, -101);
    EXPECT_EQ(impulse(a), impulse(b));
}

TEST(CircuitFilterD, DesignsOnTwoThreadsMatchOneThread)
{
    CCircuitFilterD a(44100), b(44100), refA(44100), refB(44100);
    refA.design(0, 44100, 0.6, -211);
    refB.design(0, 44100, 0.6, -122);
    for (int round = 0; round < 20; ++round)
    {
        // Two instances are designed at the same time for 20 rounds. Their impulses would differ
        // from the single-threaded references if the designs disturbed each other through shared
        // state.
        std::thread ta([&] { a.design(0, 44100, 0.6, -211); });
        std::thread tb([&] { b.design(0, 44100, 0.6, -122); });
        ta.join();
        tb.join();
        ASSERT_EQ(impulse(a), impulse(refA));
        ASSERT_EQ(impulse(b), impulse(refB));
    }
}

TEST(CircuitFilterD, UnknownTypeKeepsTheImpulseAndSilencesTheBiquad)
{
    CCircuitFilterD filter(44100);
    filter.design(3, 44100, 0.3, -150);
    const auto before = impulse(filter);
    for (int type : {5, 7, 9, 13, -1})
    {
        // Unknown codes, including -1, are accepted and return true. They keep the previous
        // impulse and leave D's biquad with a1 = 1 and zero output.
        ASSERT_TRUE(filter.design(type, 44100, 0.3, -150));
        EXPECT_EQ(impulse(filter), before) << type;
        expectSilentBiquad(filter, 1.0);
        EXPECT_EQ(filter.processIIR(0.7), 0.0);
    }
    // A NaN width or a zero rate is refused instead.
    EXPECT_FALSE(filter.design(3, 44100, NAN, -150));
    EXPECT_FALSE(filter.design(3, 0, 0.3, -150));
}

TEST(CircuitFilterE, Type3FiguresAt44100)
{
    CCircuitFilterE filter(44100);
    filter.design(3, 44100);
    // These are kShelf3 at 44100: b0 = 3.96 * 88200 + 2200 = 351472 and a0 = 5.085 * 88200 + 4625
    // = 453122.
    expectCoefficients(filter, 351472, -347072, 453122, -443872);
    auto step = [&](double x)
    {
        return filter.processIIR(x);
    };
    EXPECT_NEAR(biquadGain(step, false), 2200.0 / 4625 * 1.43, 1e-9);
    EXPECT_NEAR(biquadGain(step, true), 3.96 / 5.085 * 1.43, 1e-9);
    // These two lines pin the gains to six decimals as a check on the figures themselves.
    EXPECT_NEAR(2200.0 / 4625 * 1.43, 0.680216, 1e-6);
    EXPECT_NEAR(3.96 / 5.085 * 1.43, 1.113628, 1e-6);
}

TEST(CircuitFilterE, FlushesOnlyUpTo1e18)
{
    CCircuitFilterE filter(44100); // type 0: DC gain 0.32 before the output gain
    // The divisor is kShelf0's b0 at 44100, so the first output b0/a0 * x is exactly 5e-13 before
    // the gain. Unlike D, E returns it unflushed.
    const double x = 5e-13 / (1.5 * 88200 + 1000) * 218112.5;
    EXPECT_NEAR(filter.processIIR(x), 5e-13 * 1.43, 1e-25);
    CCircuitFilterE tiny(44100);
    // An input of 1e-18 gives a first output below E's threshold, so it is flushed to zero.
    EXPECT_EQ(tiny.processIIR(1e-18), 0.0);
}

TEST(CircuitFilterE, Type9KeepsImpulseAndGain)
{
    CCircuitFilterE filter(44100);
    filter.design(3, 44100);
    const auto before = impulse(filter);
    filter.design(9, 44100);
    EXPECT_EQ(impulse(filter), before);
    EXPECT_EQ(filter.getOutputGain(), 1.43);
    expectSilentBiquad(filter, 1.0);
    EXPECT_EQ(filter.processIIR(1.0), 0.0);
}

TEST(CircuitFilterF, Type0FiguresAt44100)
{
    CCircuitFilterF filter(44100);
    // F uses kBand[0] like C, but without an output gain, so its Nyquist gain is just 0.196.
    expectCoefficients(filter, 82.908, -82.908, 423.8308, -421.8308);
    auto step = [&](double x)
    {
        filter.process(x);
        return filter.getOutput();
    };
    EXPECT_NEAR(biquadGain(step, false), 0.0, 1e-12);
    EXPECT_NEAR(biquadGain(step, true), 165.816 / 845.6616, 1e-9);
    EXPECT_NEAR(165.816 / 845.6616, 0.196, 1e-3);
}

TEST(CircuitFilterF, TypeDecidesThePathOfProcess)
{
    CCircuitFilterF filter(44100);
    filter.setDecayRate(0.0, 44100);
    // Type 2 selects the convolution path, as type 1 does in C.
    filter.design(2, 44100);
    for (int n = 0; n < 3000; ++n)
    {
        filter.process(std::sin(n * 0.05));
        ASSERT_EQ(filter.getOutput(), filter.getConvolutionOutput());
    }
    EXPECT_NE(filter.getOutput(), 0.0);
    EXPECT_EQ(filter.getIIROutput(), 0.0);
    const auto before = impulse(filter);
    filter.design(4, 44100);
    EXPECT_EQ(impulse(filter), before);
    EXPECT_EQ(filter.getType(), 4);
    // F's silent biquad keeps a1 = 0, as C's does.
    expectSilentBiquad(filter, 0.0);
    filter.process(1.0);
    EXPECT_EQ(filter.getOutput(), filter.getConvolutionOutput());
}

// Every biquad design equals its analog network through the bilinear map, at several rates, with
// its poles inside the unit circle.
TEST(CircuitFilterDesigns, BiquadsAreTheBilinearMapOfTheNetwork)
{
    struct Row
    {
        const char* name;
        // The factories return unique_ptr, which converts into the shared_ptr the std::function
        // declares.
        std::function<std::shared_ptr<CCircuitFilterCore>(int fs)> make;
        Network network;
        // The output gain each class is expected to apply on top of the network.
        double gain;
    };
    const std::vector<Row> rows = {
        {"C0", [](int fs) { return std::make_unique<CCircuitFilterC>(fs); }, kBand[0], 1.43},
        {"F0", [](int fs) { return std::make_unique<CCircuitFilterF>(fs); }, kBand[0], 1.0},
        {"D0", [](int fs) { return std::make_unique<CCircuitFilterD>(fs); }, kShelf0, 0.924},
        {"D3",
         [](int fs)
         {
             auto f = std::make_unique<CCircuitFilterD>(fs);
             // D designs take a width and seed, but this test checks only the biquad, so their
             // values do not enter the comparison.
             f->design(3, fs, 0.5, -120);
             return f;
         },
         kShelf3, 0.924},
        {"D11",
         [](int fs)
         {
             auto f = std::make_unique<CCircuitFilterD>(fs);
             f->design(11, fs, 0.0, -120);
             return f;
         },
         shelf(27.000000000000004, 1000, 43.87500000000001, 4325), 0.924},
        {"E3",
         [](int fs)
         {
             auto f = std::make_unique<CCircuitFilterE>(fs);
             f->design(3, fs);
             return f;
         },
         kShelf3, 1.43},
        {"E8",
         [](int fs)
         {
             auto f = std::make_unique<CCircuitFilterE>(fs);
             f->design(8, fs);
             return f;
         },
         shelf(3.3, 1000, 5.3625, 4925), 1.43},
    };
    for (const Row& row : rows)
        for (int fs : {44100, 48000, 96000})
        {
            const auto filter = row.make(fs);
            const BiquadCoefficients c = filter->getCoefficients();
            for (double f : {20.0, 100.0, 1000.0, 5000.0, 15000.0})
            {
                // This is z^-1 on the unit circle at frequency f.
                const Complex z1 = std::polar(1.0, -2 * kPi * f / fs);
                const Complex digital = (c.b0 + c.b1 * z1 + c.b2 * z1 * z1) /
                                        (c.a0 + c.a1 * z1 + c.a2 * z1 * z1) *
                                        filter->getOutputGain();
                // The bilinear map sends z = e^{j 2 pi f / fs} to s = j 2 fs tan(pi f / fs). The
                // network is therefore compared at that warped frequency, so the two should agree
                // to rounding.
                const Complex analog = row.gain * row.network.at(2.0 * fs * std::tan(kPi * f / fs));
                // The 1e-15 absolute term covers frequencies where the expected response is near
                // zero, such as the C0 and F0 bandpass at 20 Hz.
                EXPECT_NEAR(std::abs(digital - analog), 0.0, 1e-12 * std::abs(analog) + 1e-15)
                    << row.name << " at " << fs << " Hz, f = " << f;
            }
            // First-order sections: one pole at -a1/a0.
            EXPECT_LT(std::fabs(c.a1 / c.a0), 1.0) << row.name;
        }
}

// The sampled responses of the convolution path follow the network (the design's net scale is
// 1.75 * 4e-4 * 2048 = 1.4336) inside the band where the truncation to 1024 taps is harmless.
TEST(CircuitFilterDesigns, ConvolutionTapsFollowTheNetwork)
{
    struct Row
    {
        const char* name;
        std::function<std::shared_ptr<CCircuitFilterCore>(int fs)> make;
        Network network;
    };
    const std::vector<Row> rows = {
        {"C0", [](int fs) { return std::make_unique<CCircuitFilterC>(fs); }, kBand[0]},
        {"C1",
         [](int fs)
         {
             auto f = std::make_unique<CCircuitFilterC>(fs);
             f->design(1, fs);
             return f;
         },
         kBand[1]},
        {"F2",
         [](int fs)
         {
             auto f = std::make_unique<CCircuitFilterF>(fs);
             f->design(2, fs);
             return f;
         },
         kBand[2]},
        {"D0", [](int fs) { return std::make_unique<CCircuitFilterD>(fs); }, kShelf0},
        {"E3",
         [](int fs)
         {
             auto f = std::make_unique<CCircuitFilterE>(fs);
             f->design(3, fs);
             return f;
         },
         kShelf3},
    };
    for (const Row& row : rows)
        for (int fs : {44100, 96000})
        {
            const auto filter = row.make(fs);
            // The convolution taps are silent until a decay rate is set. This test sets it as in
            // the tests above before reading the impulse response.
            filter->setDecayRate(0.0, fs);
            for (double f : {100.0, 300.0, 1000.0, 3000.0, 5000.0})
            {
                const double got = std::abs(tapResponse(filter->impulseResponse(), f, fs));
                // Unlike the biquad test, the network is read at the unwarped 2 pi f, because the
                // taps come from sampling H directly. The check allows 0.5 dB.
                const double want = 1.4336 * std::abs(row.network.at(2 * kPi * f));
                EXPECT_NEAR(20 * std::log10(got / want), 0.0, 0.5)
                    << row.name << " at " << fs << " Hz, f = " << f;
            }
        }
}
