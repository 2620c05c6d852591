// The full tone stack: every type's biquad and impulse response against its network, the
// dispatch between the two paths, the invalid-type rule and which knobs each design reads.
#include "amp/tone_stack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "biquad_checks.h"
#include "fir_checks.h"
#include "tone_stack_oracle.h"

namespace
{

using Complex = std::complex<double>;
using oracle::Knobs;

const int kRates[] = {44100, 48000, 96000};

bool isBiquadType(int type)
{
    return oracle::typeRow(type).biquad;
}

std::string describe(int type, const Knobs& k, int fs)
{
    return "type " + std::to_string(type) + " t " + std::to_string(k.treble) + " m " +
           std::to_string(k.mids) + " b " + std::to_string(k.bass) + " K " +
           std::to_string(k.slope) + " at " + std::to_string(fs);
}

// Each biquad type is designed at every knob set and rate in turn, and its digital response is
// checked against the analog network taken through the bilinear map.
TEST(ToneStack, BiquadTypesRunTheirNetworkThroughTheBilinearMap)
{
    // The knob sets cover the middle, both ends, near-ends and slope shifts from 0.25 to 4.
    const std::vector<Knobs> knobs = {{0.5, 0.5, 0.5, 1.0},    {0.0, 0.0, 0.0, 0.25},
                                      {1.0, 1.0, 1.0, 4.0},    {0.999, 0.01, 0.7, 2.0},
                                      {0.01, 0.999, 0.2, 0.5}, {0.3, 0.6, 0.9, 1.0}};
    CToneStack f(0.5, 0.5, 0.5, 44100);
    for (int type = 0; type < 30; ++type)
    {
        // The oracle's row flag picks the types that design a biquad; the rest are left to the
        // impulse tests.
        if (!isBiquadType(type))
            continue;
        for (const Knobs& k : knobs)
            for (int fs : kRates)
            {
                f.design(type, k.treble, k.mids, k.bass, k.slope, fs);
                const BiquadCoefficients c = f.getCoefficients();
                // A pole radius below 1 means the recursion decays for these knobs and this rate.
                EXPECT_LT(biquad_checks::poleRadius(c), 1.0) << describe(type, k, fs);
                EXPECT_EQ(f.getOutputGain(), oracle::typeRow(type).gain) << type;
                const oracle::Rational h = oracle::toneStack(type, k);
                for (double freq : {50.0, 100.0, 300.0, 1000.0, 3000.0, 8000.0, 15000.0})
                {
                    // The network is evaluated at the s-point that the bilinear map sends to this
                    // frequency, so only the biquad's rounding separates got from want.
                    const Complex want = oracle::eval(h, biquad_checks::bilinearImage(freq, fs));
                    const Complex got = biquad_checks::digitalResponse(c, freq, fs);
                    // The bound is relative to the size of the response and depends on frequency
                    // and rate, so quiet bands are not held to an absolute error they cannot
                    // reach.
                    EXPECT_LT(std::abs(got - want),
                              biquad_checks::bilinearTolerance(freq, fs) * std::abs(want))
                        << describe(type, k, fs) << ", " << freq << " Hz";
                }
            }
    }
}

// Every design prepares the impulse response too, biquad types included. One test per rate.
class ToneStackImpulse : public ::testing::TestWithParam<int>
{
};

// Every type is checked here, including the biquad types, because each design also fills the
// impulse response.
TEST_P(ToneStackImpulse, MatchesTheNetworkWithinTheTruncationBound)
{
    const int fs = GetParam();
    const std::vector<Knobs> knobs = {
        {0.5, 0.5, 0.5, 1.0}, {0.0, 1.0, 0.8, 2.0}, {1.0, 0.2, 0.0, 0.25}};
    CToneStack f(0.5, 0.5, 0.5, 44100);
    for (int type = 0; type < 30; ++type)
        for (const Knobs& k : knobs)
        {
            f.design(type, k.treble, k.mids, k.bass, k.slope, fs);
            const oracle::Rational h = oracle::toneStack(type, k);
            // compare is given the taps, the network as a function of s, the type row's scale and
            // the rate; worstExcess at most 0 means the response stays within the truncation
            // bound, and tapError measures the taps themselves.
            const fir_checks::Result r = fir_checks::compare(
                f.impulse().data(), [&](Complex s) { return oracle::eval(h, s); },
                oracle::typeRow(type).scale, fs);
            EXPECT_LE(r.worstExcess, 0.0) << describe(type, k, fs);
            EXPECT_LT(r.tapError, 1e-9) << describe(type, k, fs);
        }
}

INSTANTIATE_TEST_SUITE_P(Rates, ToneStackImpulse, ::testing::ValuesIn(kRates));

// Where the response has no deep low-frequency dip the truncation is mild: the full engine's
// type 4 at the middle pots stays within 0.4 dB of its network over 50 Hz - 5 kHz at 44.1 kHz.
TEST(ToneStack, TypeFourImpulseResponseIsWithinAFractionOfADecibel)
{
    CToneStack f(0.5, 0.5, 0.5, 44100);
    for (double pot : {0.5, 0.999})
    {
        // Treble and bass move together and mids stay at 0.5, so the oracle call on the next line
        // is given the same four knobs.
        f.design(4, pot, 0.5, pot, 1.0, 44100);
        const oracle::Rational h = oracle::toneStack(4, {pot, 0.5, pot, 1.0});
        const fir_checks::Result r = fir_checks::compare(
            f.impulse().data(), [&](Complex s) { return oracle::eval(h, s); }, 0.9, 44100);
        EXPECT_LT(r.worstDb, 0.4) << pot;
    }
}

// First index at which the output of `process` differs from 0 for a unit impulse on both parts.
int firstResponse(CToneStack& f, int limit)
{
    // An impulse of 1 + 1i at n = 0 and zeros after it; the result is the first n with any nonzero
    // output, or -1 if none comes within `limit` samples.
    for (int n = 0; n < limit; ++n)
    {
        f.process(n == 0 ? Complex(1.0, 1.0) : Complex(0.0, 0.0));
        const Complex y = f.getOutput();
        if (y != Complex(0.0, 0.0))
            return n;
    }
    return -1;
}

TEST(ToneStack, BiquadTypesRunWithoutLatencyAndTheOthersWith127Samples)
{
    CToneStack biquad(0.5, 0.5, 0.5, 44100);
    // Type 7 runs the biquad, so its output already moves at the impulse sample.
    biquad.design(7, 0.5, 0.5, 0.5, 1.0, 44100);
    EXPECT_TRUE(biquad.runsBiquad());
    EXPECT_EQ(firstResponse(biquad, 400), 0);

    CToneStack convolution(0.5, 0.5, 0.5, 44100);
    convolution.design(0, 0.5, 0.5, 0.5, 1.0, 44100);
    // As the next test shows, the convolution path outputs nothing until this is called.
    convolution.setDecayRate(0.0, 44100);
    EXPECT_FALSE(convolution.runsBiquad());
    // Type 0 runs the convolution, whose first nonzero output arrives 127 samples after the
    // impulse.
    EXPECT_EQ(firstResponse(convolution, 400), 127);
}

TEST(ToneStack, ConvolutionIsSilentUntilTheWindowIsSet)
{
    CToneStack f(0.5, 0.5, 0.5, 44100);
    // There has been neither a design nor a setDecayRate call, so 600 samples stay silent.
    EXPECT_EQ(firstResponse(f, 600), -1);
}

TEST(ToneStack, AnInvalidTypeKeepsTheConvolutionAndSilencesTheBiquad)
{
    for (int invalid : {30, 31, -1, 1000})
    {
        CToneStack f(0.5, 0.5, 0.5, 44100), reference(0.5, 0.5, 0.5, 44100);
        // Type 9 sets the output gain to 1.702, which the later designs must leave in place
        // (checked below).
        f.design(9, 0.5, 0.5, 0.5, 1.0, 44100); // output gain 1.702
        f.design(0, 0.3, 0.5, 0.5, 1.0, 44100);
        reference.design(0, 0.3, 0.5, 0.5, 1.0, 44100);
        // The knobs differ from the type 0 design, so any knob the invalid design wrongly read
        // would show up in the checks that follow.
        f.design(invalid, 0.9, 0.1, 0.9, 2.0, 44100);
        EXPECT_EQ(f.getType(), invalid);
        EXPECT_FALSE(f.runsBiquad());
        // The impulse response of all 2048 doubles must be byte-identical to the type 0 reference.
        EXPECT_EQ(
            std::memcmp(f.impulse().data(), reference.impulse().data(), sizeof(double) * 2048), 0);
        const BiquadCoefficients c = f.getCoefficients();
        // Zero numerator coefficients with a0 = 1 make the biquad output nothing.
        EXPECT_EQ(c.b0, 0.0);
        EXPECT_EQ(c.b1, 0.0);
        EXPECT_EQ(c.b2, 0.0);
        EXPECT_EQ(c.a0, 1.0);
        EXPECT_EQ(c.a1, 0.0);
        EXPECT_EQ(c.a2, 0.0);
        EXPECT_EQ(f.getInvA0(), 1.0);
        EXPECT_EQ(f.getOutputGain(), 1.702);
        // process runs the convolution: the same output as the type 0 filter.
        f.setDecayRate(0.0, 44100);
        reference.setDecayRate(0.0, 44100);
        // Different sine and cosine inputs on the two parts exercise both channels; ASSERT stops
        // at the first sample that differs.
        for (int n = 0; n < 300; ++n)
        {
            const Complex x(std::sin(0.1 * n), std::cos(0.07 * n));
            f.process(x);
            reference.process(x);
            ASSERT_EQ(f.getOutput(), reference.getOutput()) << n;
        }
    }
}

// Two designs count as the same only if the impulse response and the coefficient struct match byte
// for byte and the gains are equal.
bool sameDesign(const CToneStack& a, const CToneStack& b)
{
    const BiquadCoefficients ca = a.getCoefficients(), cb = b.getCoefficients();
    return std::memcmp(a.impulse().data(), b.impulse().data(), sizeof(double) * 2048) == 0 &&
           std::memcmp(&ca, &cb, sizeof ca) == 0 && a.getOutputGain() == b.getOutputGain();
}

TEST(ToneStack, TurningAKnobATypeDoesNotReadLeavesItsDesignBitIdentical)
{
    const Knobs base{0.4, 0.6, 0.7, 1.5};
    // Each row turns exactly one knob away from base, in the order treble, mids, bass, slope
    // shift.
    const Knobs turned[4] = {
        {0.9, 0.6, 0.7, 1.5}, {0.4, 0.15, 0.7, 1.5}, {0.4, 0.6, 0.2, 1.5}, {0.4, 0.6, 0.7, 0.5}};
    const char* names[4] = {"treble", "mids", "bass", "slope shift"};
    CToneStack a(0.5, 0.5, 0.5, 44100), b(0.5, 0.5, 0.5, 44100);
    for (int type = 0; type < 30; ++type)
    {
        const oracle::Reads r = oracle::reads(type, false);
        const bool read[4] = {r.treble, r.mids, r.bass, r.slope};
        a.design(type, base.treble, base.mids, base.bass, base.slope, 44100);
        for (int knob = 0; knob < 4; ++knob)
        {
            const Knobs& k = turned[knob];
            b.design(type, k.treble, k.mids, k.bass, k.slope, 44100);
            // The design must change exactly when the oracle says the type reads the knob that was
            // turned.
            EXPECT_EQ(!sameDesign(a, b), read[knob]) << "type " << type << ", " << names[knob];
        }
    }
}

TEST(ToneStack, PotsOutsideTheirRangeDesignAtTheEnds)
{
    CToneStack a(0.5, 0.5, 0.5, 44100), b(0.5, 0.5, 0.5, 44100);
    for (int type : {0, 4, 7, 18, 28})
    {
        // Out-of-range and near-end pots clamp: 0.0, -1.0 and 0.001 design the same as 0.01, while
        // 1.0 and 2.0 design the same as 0.999.
        a.design(type, 0.0, -1.0, 0.001, 1.0, 44100);
        b.design(type, 0.01, 0.01, 0.01, 1.0, 44100);
        EXPECT_TRUE(sameDesign(a, b)) << type;
        a.design(type, 1.0, 2.0, 1.0, 1.0, 44100);
        b.design(type, 0.999, 0.999, 0.999, 1.0, 44100);
        EXPECT_TRUE(sameDesign(a, b)) << type;
    }
}

TEST(ToneStack, NonFiniteKnobsGiveAFiniteStableDesign)
{
    CToneStack f(0.5, 0.5, 0.5, 44100);
    for (int type = 0; type < 30; ++type)
    {
        // NaN and both infinities go into the knobs; the design must still have stable poles and
        // finite taps.
        f.design(type, std::nan(""), HUGE_VAL, -HUGE_VAL, std::nan(""), 44100);
        EXPECT_LT(biquad_checks::poleRadius(f.getCoefficients()), 1.0) << type;
        for (int i = 0; i < 1024; ++i)
            ASSERT_TRUE(std::isfinite(f.impulse().get(i))) << type;
    }
}

// A first-order type re-designed while running falls silent once the input stops.
TEST(ToneStack, FirstOrderTypesFallSilentAfterARedesign)
{
    // These are the four types that take the first-order bilinear map.
    for (int type : {15, 17, 19, 24})
    {
        CToneStack f(0.5, 0.5, 0.5, 44100);
        f.design(type, 0.2, 0.5, 0.5, 1.0, 44100);
        for (int n = 0; n < 300; ++n)
            f.process(Complex(std::sin(0.37 * n), n % 2 ? 0.5 : -0.5));
        // A redesign with new treble and slope while the state holds 300 samples of history.
        f.design(type, 0.9, 0.5, 0.5, 2.0, 44100);
        // One second of silence at 44.1 kHz; the output must then be exactly zero, not merely
        // small.
        for (int n = 0; n < 44100; ++n)
            f.process(Complex(0.0, 0.0));
        EXPECT_EQ(f.getOutput(), Complex(0.0, 0.0)) << type;
    }
}

} // namespace
