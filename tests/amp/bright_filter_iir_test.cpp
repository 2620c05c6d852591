// The economy bright filter: every network through the bilinear map, the stated coefficients,
// the pot-only type, the invalid-type and gain rules and the flush.
#include "amp/bright_filter_iir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "biquad_checks.h"
#include "tone_stack_oracle.h"

namespace
{

using biquad_checks::Complex;

// Byte-for-byte equality, so coefficient sets that differ only in the sign of a zero count as
// different.
bool sameCoefficients(const BiquadCoefficients& a, const BiquadCoefficients& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(BrightFilterIIR, EveryNetworkRunsThroughTheBilinearMap)
{
    // Every type from 0 to 8, at pots that include both ends and values beyond them, is checked
    // for poles inside the unit circle and for agreement with the oracle's analog network.
    for (int type = 0; type <= 8; ++type)
        for (double pot : {0.0, 0.01, 0.2, 0.5, 0.8, 0.999, 1.0})
            for (double X : {0.5, 1.0, 2.0})
                for (int fs : {44100, 48000, 96000})
                {
                    CBrightFilterIIR f(fs);
                    f.design(type, X, pot, fs);
                    const BiquadCoefficients c = f.getCoefficients();
                    const std::string where = "type " + std::to_string(type) + " pot " +
                                              std::to_string(pot) + " X " + std::to_string(X) +
                                              " at " + std::to_string(fs);
                    EXPECT_LT(biquad_checks::poleRadius(c), 1.0) << where;
                    const oracle::Rational h = oracle::bright(type, X, pot, true);
                    for (double freq : {50.0, 200.0, 1000.0, 5000.0, 15000.0})
                    {
                        // The analog response is taken at the point the bilinear map sends freq
                        // to, so the digital filter should match it up to the rounding tolerance.
                        const Complex want =
                            oracle::eval(h, biquad_checks::bilinearImage(freq, fs));
                        // Type 6 runs invA0 = P over b0 = 1.
                        const Complex got = biquad_checks::digitalResponse(c, freq, fs) *
                                            (type == 6 ? f.getInvA0() : 1.0);
                        EXPECT_LT(std::abs(got - want),
                                  biquad_checks::bilinearTolerance(freq, fs) * std::abs(want))
                            << where << freq;
                    }
                }
}

// b2 and a2 are zero, so the filter is first order. b0 = -b1 puts a zero at z = 1, which blocks
// DC, and a0 + a1 = 2.0.
TEST(BrightFilterIIR, NormalTypeOneAtHalfPot)
{
    CBrightFilterIIR f(44100);
    f.design(1, 1.0, 0.5, 44100);
    const BiquadCoefficients c = f.getCoefficients();
    EXPECT_NEAR(c.b0, 208.016172, 1e-9);
    EXPECT_NEAR(c.b1, -208.016172, 1e-9);
    EXPECT_EQ(c.b2, 0.0);
    EXPECT_NEAR(c.a0, 416.286172, 1e-9);
    EXPECT_NEAR(c.a1, -414.286172, 1e-9);
    EXPECT_EQ(c.a2, 0.0);
    // The output gain is compared exactly, not within a tolerance.
    EXPECT_EQ(f.getOutputGain(), 1.43);
}

TEST(BrightFilterIIR, ConstructsAsBrightTypeZeroWithThePotUp)
{
    // g is built at 48000 but designed at 44100, and it matches f built at 44100: the rate passed
    // to design decides the coefficients.
    CBrightFilterIIR f(44100), g(48000);
    g.design(0, 1.0, 0.999, 44100);
    EXPECT_TRUE(sameCoefficients(f.getCoefficients(), g.getCoefficients()));
    EXPECT_EQ(f.getOutputGain(), 1.43);
    EXPECT_EQ(f.getOutput(), 0.0);
}

TEST(BrightFilterIIR, PotOnlyTypeScalesTheInput)
{
    CBrightFilterIIR f(44100);
    f.design(6, 1.0, 0.25, 44100);
    // Type 6 multiplies by the pot exactly: 1.0 × 0.25 = 0.25 and -0.5 × 0.25 = -0.125.
    EXPECT_EQ(f.process(1.0), 0.25);
    EXPECT_EQ(f.process(-0.5), -0.125);
    EXPECT_EQ(f.getOutputGain(), 1.0);
}

TEST(BrightFilterIIR, PotsClampToTheirEnds)
{
    // Identical coefficients for pots 0 and 0.01, and for 1.0 and 0.999, show the pot is held
    // within 0.01 to 0.999 before designing.
    for (int type = 0; type <= 8; ++type)
    {
        CBrightFilterIIR a(44100), b(44100), c(44100), d(44100);
        a.design(type, 1.0, 0.0, 44100);
        b.design(type, 1.0, 0.01, 44100);
        c.design(type, 1.0, 1.0, 44100);
        d.design(type, 1.0, 0.999, 44100);
        EXPECT_TRUE(sameCoefficients(a.getCoefficients(), b.getCoefficients())) << type;
        EXPECT_TRUE(sameCoefficients(c.getCoefficients(), d.getCoefficients())) << type;
        EXPECT_EQ(a.getInvA0(), b.getInvA0()) << type;
    }
}

TEST(BrightFilterIIR, InvalidTypesChangeNothingAndTypesSevenAndEightKeepTheGain)
{
    CBrightFilterIIR f(44100);
    f.design(6, 1.0, 0.4, 44100); // output gain 1.0
    const BiquadCoefficients before = f.getCoefficients();
    const double invA0 = f.getInvA0();
    // Out-of-range types leave the coefficients, invA0 and the output gain exactly as type 6 set
    // them.
    for (int invalid : {9, -1, 100})
    {
        f.design(invalid, 2.0, 0.9, 44100);
        EXPECT_TRUE(sameCoefficients(f.getCoefficients(), before)) << invalid;
        EXPECT_EQ(f.getInvA0(), invA0);
        EXPECT_EQ(f.getOutputGain(), 1.0);
    }
    // Types 7 and 8 redesign the coefficients yet leave the 1.0 gain from type 6 in place, while
    // type 3 below sets 1.43.
    for (int type : {7, 8})
    {
        f.design(type, 1.0, 0.4, 44100);
        EXPECT_FALSE(sameCoefficients(f.getCoefficients(), before)) << type;
        EXPECT_EQ(f.getOutputGain(), 1.0) << type;
    }
    f.design(3, 1.0, 0.4, 44100);
    EXPECT_EQ(f.getOutputGain(), 1.43);
}

TEST(BrightFilterIIR, ResultsWithinTheFlushBandBecomeZero)
{
    CBrightFilterIIR f(44100);
    f.design(6, 1.0, 0.5, 44100);
    // With the pot at 0.5, 1e-18 gives 5e-19, which is flushed to zero, while 4e-18 gives 2e-18,
    // which is kept. The flush band therefore ends between those two values.
    EXPECT_EQ(f.process(1e-18), 0.0); // 5e-19
    EXPECT_EQ(f.process(4e-18), 2e-18);
}

TEST(BrightFilterIIR, BrightnessOutsideItsRangeDesignsAtTheEnds)
{
    // Brightness 0 and -3 design like 0.5, and 9 designs like 2.0, so X is held within 0.5 to 2
    // for these types.
    for (int type : {0, 2, 4, 7, 8})
    {
        CBrightFilterIIR a(44100), b(44100);
        a.design(type, 0.0, 0.5, 44100);
        b.design(type, 0.5, 0.5, 44100);
        EXPECT_TRUE(sameCoefficients(a.getCoefficients(), b.getCoefficients())) << type;
        a.design(type, -3.0, 0.5, 44100);
        EXPECT_TRUE(sameCoefficients(a.getCoefficients(), b.getCoefficients())) << type;
        a.design(type, 9.0, 0.5, 44100);
        b.design(type, 2.0, 0.5, 44100);
        EXPECT_TRUE(sameCoefficients(a.getCoefficients(), b.getCoefficients())) << type;
    }
}

} // namespace
