// The economy tone stack: every type's biquad against its network, the stated figures, the
// invalid-type rule, the flush and the re-design behaviour.
#include "amp/tone_stack_iir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "biquad_checks.h"
#include "tone_stack_oracle.h"

namespace
{

using biquad_checks::Complex;
using oracle::Knobs;

// Each row is treble, mids, bass, slope in Knobs order. The rows include pots at 0 and 1, which
// fall outside the oracle's [0.01, 0.999] pot range, and slopes at both ends of its [0.25, 4]
// clamp.
const std::vector<Knobs> kKnobSets = {{0.5, 0.5, 0.5, 1.0},    {0.0, 0.0, 0.0, 1.0},
                                      {1.0, 1.0, 1.0, 1.0},    {0.01, 0.999, 0.3, 0.25},
                                      {0.999, 0.01, 0.8, 4.0}, {0.7, 0.3, 0.6, 2.0}};
const int kRates[] = {44100, 48000, 96000};
const double kFrequencies[] = {50, 100, 300, 1000, 3000, 8000, 15000};

// Maps an economy type to its full-type row. Types 0..15 map to 7..22 and 16..19 map to 24..27.
// Types 20 and 21 have no row and get 1.0. For example, type 2 maps to row 9, whose gain is 1.702.
double economyGain(int type)
{
    if (type <= 15)
        return oracle::typeRow(type + 7).gain;
    if (type <= 19)
        return oracle::typeRow(type + 8).gain;
    return 1.0;
}

// Compares bytes, so two coefficient sets pass only when they are bit-identical; values that are
// merely equal, such as 0.0 and -0.0, fail.
bool sameCoefficients(const BiquadCoefficients& a, const BiquadCoefficients& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Each of the 22 economy types is checked at every knob set and rate. The biquad must be stable,
// must carry economyGain's output gain, and must match the analog network after the bilinear map
// at each test frequency. The tolerance is allowed to vary with frequency and rate.
TEST(ToneStackIIR, EveryTypeRunsItsNetworkThroughTheBilinearMap)
{
    double worst = 0.0;
    for (int type = 0; type < 22; ++type)
        for (const Knobs& k : kKnobSets)
            for (int fs : kRates)
            {
                // Built at other pots and then re-designed, so the result depends only on
                // design()'s arguments.
                CToneStackIIR f(0.5, 0.5, 0.5, fs);
                f.design(type, k.treble, k.mids, k.bass, k.slope, fs);
                const BiquadCoefficients c = f.getCoefficients();
                const std::string where = "type " + std::to_string(type) + " at " +
                                          std::to_string(fs) + " Hz, t " + std::to_string(k.treble);
                // A pole radius below 1 means the biquad is stable.
                EXPECT_LT(biquad_checks::poleRadius(c), 1.0) << where;
                EXPECT_EQ(f.getOutputGain(), economyGain(type)) << where;
                const oracle::Rational h = oracle::economyToneStack(type, k);
                for (double freq : kFrequencies)
                {
                    // The reference evaluates the analog H(s) at the point the bilinear transform
                    // maps freq to, scaled by the same output gain.
                    const Complex want =
                        economyGain(type) * oracle::eval(h, biquad_checks::bilinearImage(freq, fs));
                    const Complex got =
                        f.getOutputGain() * biquad_checks::digitalResponse(c, freq, fs);
                    // This is a relative error, so it relies on the network's response being
                    // nonzero at every test frequency.
                    const double err = std::abs(got - want) / std::abs(want);
                    // Each error is normalised by its own tolerance, so a recorded worst value at
                    // or below 1 means every point passed.
                    worst = std::max(worst, err / biquad_checks::bilinearTolerance(freq, fs));
                    EXPECT_LT(err, biquad_checks::bilinearTolerance(freq, fs))
                        << where << ", " << freq << " Hz";
                }
            }
    // Records the largest normalised error in the test report, even when every check passes.
    RecordProperty("worst_relative_error", std::to_string(worst));
}

TEST(ToneStackIIR, DcGainsOfTheEconomyEnginesTypes)
{
    CToneStackIIR bassOnly(0.5, 0.5, 0.5, 44100), bassTreble(0.5, 0.5, 0.5, 44100);
    bassOnly.design(15, 0.5, 0.5, 0.5, 1.0, 44100);
    bassTreble.design(14, 0.5, 0.5, 0.5, 1.0, 44100);
    auto dc = [](const BiquadCoefficients& c)
    {
        // At DC, z = 1, so every power of z is 1 and H(1) is the coefficient sums' ratio.
        return (c.b0 + c.b1 + c.b2) / (c.a0 + c.a1 + c.a2);
    };
    // Bass pot 0.5 in the full type 22 network gives (68k + 0.5 * 1M) / (1M + 68k + 100k) =
    // 568/1168.
    EXPECT_NEAR(dc(bassOnly.getCoefficients()), 568.0 / 1168.0, 1e-12); // 0.486
    EXPECT_NEAR(dc(bassTreble.getCoefficients()), 68.0 / 668.0, 1e-12); // 0.1018
    // The economy engine sums the two at weights (1, 1): 0.588.
    double sum = 0.0;
    // sum is reassigned, not accumulated, so after 200000 steps of a unit input it holds the two
    // filters' settled step outputs, which tend to their DC gains.
    for (int n = 0; n < 200000; ++n)
        sum = bassOnly.process(1.0) + bassTreble.process(1.0);
    EXPECT_NEAR(sum, 0.588, 5e-4);
}

TEST(ToneStackIIR, ConstructsAsTypeTwoAtTheGivenPots)
{
    // The constructor must equal design(2, ...) with slope 1.0 at the given pots and rate.
    CToneStackIIR f(0.3, 0.6, 0.8, 48000);
    CToneStackIIR g(0.5, 0.5, 0.5, 44100);
    g.design(2, 0.3, 0.6, 0.8, 1.0, 48000);
    EXPECT_EQ(f.getType(), 2);
    EXPECT_TRUE(sameCoefficients(f.getCoefficients(), g.getCoefficients()));
    // Economy type 2 takes the gain of full-type row 9.
    EXPECT_EQ(f.getOutputGain(), 1.702);
    // No sample has been processed yet, so the output starts at zero.
    EXPECT_EQ(f.getOutput(), 0.0);
}

TEST(ToneStackIIR, PotsClampToTheirEnds)
{
    struct Row
    {
        double outside, inside;
    };
    // Each row pairs an out-of-range pot with the end it should clamp to. Values 0, -1 and 0.001
    // should clamp to 0.01, and values 1 and 7 should clamp to 0.999.
    for (const Row& r :
         {Row{0.0, 0.01}, Row{-1.0, 0.01}, Row{0.001, 0.01}, Row{1.0, 0.999}, Row{7.0, 0.999}})
        for (int type : {0, 11, 14, 18})
        {
            CToneStackIIR a(0.5, 0.5, 0.5, 44100), b(0.5, 0.5, 0.5, 44100);
            a.design(type, r.outside, r.outside, r.outside, 1.0, 44100);
            b.design(type, r.inside, r.inside, r.inside, 1.0, 44100);
            EXPECT_TRUE(sameCoefficients(a.getCoefficients(), b.getCoefficients()))
                << type << " " << r.outside;
        }
}

// The invalid values cover one and two past the last type, a negative type and a far larger one.
TEST(ToneStackIIR, AnInvalidTypeSilencesAndKeepsGainAndInverse)
{
    for (int invalid : {22, 23, -1, 1000})
    {
        CToneStackIIR f(0.5, 0.5, 0.5, 44100);
        // Ten samples through a valid design leave nonzero history, so the silencing must hold
        // even with state in the filter.
        f.design(0, 0.5, 0.5, 0.5, 1.0, 44100);
        for (int n = 0; n < 10; ++n)
            f.process(0.3);
        // The inverse of a0 taken from the valid design must survive the invalid one unchanged.
        const double invA0 = f.getInvA0();
        f.design(invalid, 0.5, 0.5, 0.5, 1.0, 44100);
        const BiquadCoefficients c = f.getCoefficients();
        EXPECT_EQ(f.getType(), invalid);
        EXPECT_EQ(c.a0, 1.0);
        EXPECT_EQ(c.a1, 0.0);
        EXPECT_EQ(c.a2, 0.0);
        EXPECT_EQ(c.b0, 0.0);
        EXPECT_EQ(c.b1, 0.0);
        EXPECT_EQ(c.b2, 0.0);
        EXPECT_EQ(f.getInvA0(), invA0);
        // 1.944 is economy type 0's gain, so the invalid design leaves the previous output gain in
        // place.
        EXPECT_EQ(f.getOutputGain(), 1.944);
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(f.process(1.0), 0.0);
    }
}

// From zero state, the first output is the input times b0 / a0. The two inputs therefore place the
// first output at 5e-19 and 2e-18. The test requires the flush to zero the first value and keep
// the second.
TEST(ToneStackIIR, ResultsWithinTheFlushBandBecomeZero)
{
    // Type 10 (a treble shunt network) has b0 * invA0 near 1: scale the input onto the band.
    CToneStackIIR f(0.5, 0.5, 0.5, 44100);
    f.design(10, 0.5, 0.5, 0.5, 1.0, 44100);
    const BiquadCoefficients c = f.getCoefficients();
    const double g = c.b0 / c.a0;
    EXPECT_EQ(f.process(5e-19 / g), 0.0);
    // A fresh filter is used so that h also starts from zero state and its first output is exactly
    // input times g.
    CToneStackIIR h(0.5, 0.5, 0.5, 44100);
    h.design(10, 0.5, 0.5, 0.5, 1.0, 44100);
    EXPECT_NE(h.process(2e-18 / g), 0.0);
}

// A first-order network re-designed while running: its output dies away once the input stops
// (no undamped pole on z = -1 is left ringing).
TEST(ToneStackIIR, FirstOrderTypesFallSilentAfterARedesign)
{
    for (int type : {8, 10, 12, 16, 20})
    {
        CToneStackIIR f(0.5, 0.5, 0.5, 44100);
        f.design(type, 0.2, 0.5, 0.5, 1.0, 44100);
        // The input mixes a sine with a ±0.5 alternation at half the sample rate, which excites
        // any response at z = -1.
        for (int n = 0; n < 300; ++n)
            f.process(std::sin(0.37 * n) + (n % 2 ? 0.5 : -0.5));
        // The re-design changes treble and slope mid-stream while the filter still holds state.
        f.design(type, 0.9, 0.5, 0.5, 2.0, 44100);
        double last = 1.0;
        // After one second of zeros at 44100 Hz the decay must reach exactly zero, which relies on
        // the flush band.
        for (int n = 0; n < 44100; ++n)
            last = f.process(0.0);
        EXPECT_EQ(last, 0.0) << type;
    }
}

// Every type is designed from a NaN treble, infinite mids, negative-infinite bass and a NaN slope.
// Each must still give a stable biquad and finite output for finite, NaN and infinite inputs.
TEST(ToneStackIIR, NonFiniteKnobsAndInputGiveFiniteOutput)
{
    CToneStackIIR f(0.5, 0.5, 0.5, 44100);
    for (int type = 0; type < 22; ++type)
    {
        f.design(type, std::nan(""), HUGE_VAL, -HUGE_VAL, std::nan(""), 44100);
        EXPECT_LT(biquad_checks::poleRadius(f.getCoefficients()), 1.0) << type;
        // The same filter object is re-designed for every type, so state left by one type's NaN or
        // infinite input must not reach the next type's output.
        for (double x : {1.0, std::nan(""), HUGE_VAL, 0.5})
            EXPECT_TRUE(std::isfinite(f.process(x))) << type;
    }
}

} // namespace
