// The full bright filter: the networks' stated figures, the biquad and impulse response against
// each network, the pot-only type, the type rules, and agreement with the economy filter.
#include "amp/bright_filter.h"
#include "amp/bright_filter_circuits.h"
#include "amp/bright_filter_iir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "biquad_checks.h"
#include "fir_checks.h"
#include "tone_stack_oracle.h"

namespace
{

using Complex = std::complex<double>;
namespace bfc = bright_filter_circuits;

// Checks bfc::circuit's analog prototypes for networks 0, 1, 7 and 8 against closed forms in the
// pot position c and the brightness factor X, over every pairing of the listed values; the
// tolerances are absolute, so each is sized to its coefficient's magnitude.
TEST(BrightFilterCircuits, StatedCoefficients)
{
    for (double c : {0.01, 0.3, 0.5, 0.999})
        for (double X : {0.5, 1.0, 2.0})
        {
            const AnalogPrototype p0 = bfc::circuit(0, X, c); // carried negated
            EXPECT_NEAR(-p0.n1, 4.7e-3 * c, 1e-18);
            EXPECT_NEAR(-p0.d1, 5.17e-3 + (1 - c) * 2.2e-4 * X, 1e-17);
            EXPECT_EQ(p0.d0, -1.0);
            EXPECT_NEAR(bfc::circuit(1, X, c).n1, 4.7e-9 * (1e6 * c + 1800), 1e-17);
            const AnalogPrototype p7 = bfc::circuit(7, X, c);
            // The allowance scales with c, so at c = 0.01 it is 1e-10, tight against a coefficient
            // near 101024.
            EXPECT_NEAR(-p7.n1, 10102400 * c, 1e-8 * c);
            EXPECT_NEAR(-p7.n0, 8.2e9 * c, 1e-5);
            EXPECT_NEAR(-p7.d0, 1.37602e11, 1e-3);
            // S is the c-dependent sum of products; at c = 0.5, S = 4.1e9 + 1.5e10 + 1.23e10 =
            // 3.14e10, so with X = 1 the X term is 3.14e10 × 1e-9 × 561e3 = 17615400 and -d1 must
            // be 61575624.
            const double S = (1 - c) * 82e3 * 100e3 + 150e3 * 100e3 + 82e3 * 150e3;
            EXPECT_NEAR(-p7.d1 - S * X * 1e-9 * 561e3, 43960224, 1e-6);
            const AnalogPrototype p8 = bfc::circuit(8, X, c);
            EXPECT_NEAR(-p8.d0, 811000, 1e-9);
            // Once the c- and X-dependent term is removed, what is left must be the same constant
            // for every c and X; at c = 1 that term is zero.
            EXPECT_NEAR(-p8.d1 - (1 - c) * 250e3 * X * 1e-9 * (c * 250e3 + 561e3), 309.232, 1e-10);
        }
    // Spot values at the pot's middle with X = 1; unlike network 0's, these d1 values are compared
    // without negation.
    EXPECT_NEAR(bfc::circuit(1, 1.0, 0.5).d1, 0.00470846, 1e-18);
    EXPECT_NEAR(bfc::circuit(3, 1.0, 0.5).d1, 0.00220396, 1e-18);
    EXPECT_NEAR(bfc::circuit(5, 1.0, 0.5).d1, 0.0010018, 1e-18);
}

// Types 0 to 6 each design a biquad, and its digital response must equal the network's analog
// response at the bilinear image of each test frequency, within bilinearTolerance.
TEST(BrightFilter, BiquadTypesRunTheirNetworkThroughTheBilinearMap)
{
    // One filter is redesigned for every case, so each design must replace all the state the
    // previous one set.
    CBrightFilter f(44100);
    for (int type = 0; type <= 6; ++type)
        for (double pot : {0.0, 0.01, 0.2, 0.5, 0.8, 0.999, 1.0})
            for (double X : {0.5, 1.0, 2.0})
                for (int fs : {44100, 48000, 96000})
                {
                    f.design(type, X, pot, fs);
                    const BiquadCoefficients c = f.getCoefficients();
                    const std::string where = "type " + std::to_string(type) + " pot " +
                                              std::to_string(pot) + " X " + std::to_string(X) +
                                              " at " + std::to_string(fs);
                    EXPECT_LT(biquad_checks::poleRadius(c), 1.0) << where;
                    // Every biquad type reports output gain 1.43 except the pot-only type 6, which
                    // reports 1.0.
                    EXPECT_EQ(f.getOutputGain(), type == 6 ? 1.0 : 1.43) << where;
                    const oracle::Rational h = oracle::bright(type, X, pot);
                    for (double freq : {50.0, 200.0, 1000.0, 5000.0, 15000.0})
                    {
                        // Evaluating the oracle at the frequency's bilinear image rather than at
                        // j·2πf leaves the map's frequency warping out of the error.
                        const Complex want =
                            oracle::eval(h, biquad_checks::bilinearImage(freq, fs));
                        // Only type 6's digital response is multiplied by getInvA0 before the
                        // comparison; for the other types the raw coefficients' response is
                        // compared as it stands.
                        const Complex got = biquad_checks::digitalResponse(c, freq, fs) *
                                            (type == 6 ? f.getInvA0() : 1.0);
                        EXPECT_LT(std::abs(got - want),
                                  biquad_checks::bilinearTolerance(freq, fs) * std::abs(want))
                            << where << ", " << freq << " Hz";
                    }
                }
}

// Skips type 6 and adds 7 and 8: each designed impulse is compared with its network by
// fir_checks::compare for every pot and rate listed.
TEST(BrightFilter, ImpulseResponsesMatchTheirNetworkWithinTheTruncationBound)
{
    CBrightFilter f(44100);
    for (int type : {0, 1, 2, 3, 4, 5, 7, 8})
        for (double pot : {0.0, 0.5, 1.0})
            for (int fs : {44100, 48000, 96000})
            {
                f.design(type, 1.0, pot, fs);
                const oracle::Rational h = oracle::bright(type, 1.0, pot);
                const fir_checks::Result r = fir_checks::compare(
                    f.impulse().data(), [&](Complex s) { return oracle::eval(h, s); }, 1.75, fs);
                EXPECT_LE(r.worstExcess, 0.0) << type << " " << pot << " " << fs;
                EXPECT_LT(r.tapError, 1e-9) << type << " " << pot << " " << fs;
            }
    // Bright type 0 at the middle of the pot: within 0.4 dB over 50 Hz - 5 kHz at 44.1 kHz.
    f.design(0, 1.0, 0.5, 44100);
    const oracle::Rational h = oracle::bright(0, 1.0, 0.5);
    EXPECT_LT(fir_checks::compare(
                  f.impulse().data(), [&](Complex s) { return oracle::eval(h, s); }, 1.75, 44100)
                  .worstDb,
              0.4);
}

// Type 6 has no network: the IIR path multiplies each input by the pot, and the convolution path
// holds the pot as a single tap, heard 127 samples late.
TEST(BrightFilter, PotOnlyTypeReturnsThePotTimesTheInput)
{
    CBrightFilter f(44100);
    f.design(6, 1.0, 0.3, 44100);
    // A zero decay rate leaves the tap unweighted, so the delayed output is exactly 0.3 times the
    // impulse.
    f.setDecayRate(0.0, 44100);
    for (int n = 0; n < 300; ++n)
    {
        const Complex x = n == 0 ? Complex(1.0, -0.5) : Complex(0.0, 0.0);
        // The IIR input is the same on every sample, so any dependence on history would show as
        // drift away from 0.3 times it.
        f.processIIR(Complex(0.25, -2.0));
        EXPECT_EQ(f.getIIROutput(), Complex(0.3 * 0.25, 0.3 * -2.0));
        f.processConvolution(x);
        const Complex y = f.getConvolutionOutput();
        // At n = 127 the impulse (1, -0.5) comes out as 0.3 × (1, -0.5) = (0.3, -0.15); it is
        // expected on this first pass, so the tap is in force straight after design.
        if (n == 127)
        {
            EXPECT_NEAR(y.real(), 0.3, 1e-15);
            EXPECT_NEAR(y.imag(), -0.15, 1e-15);
        }
        else
        {
            EXPECT_NEAR(std::abs(y), 0.0, 1e-15) << n;
        }
    }
}

// Compares raw bytes, so the two designs must agree bit for bit; 0.0 and -0.0 count as different.
bool sameCoefficients(const BiquadCoefficients& a, const BiquadCoefficients& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameImpulse(const CBrightFilter& a, const CBrightFilter& b)
{
    // Covers the first 2048 doubles of each impulse.
    return std::memcmp(a.impulse().data(), b.impulse().data(), sizeof(double) * 2048) == 0;
}

// A type outside 0 to 8 must change nothing, even though X and the pot differ from the kept
// design; types 7 and 8 replace the impulse but leave the type 0 biquad in place.
TEST(BrightFilter, TypesOutsideTheTableKeepTheDesignAndSevenAndEightKeepTheBiquad)
{
    CBrightFilter f(44100), reference(44100);
    f.design(0, 1.5, 0.4, 44100);
    reference.design(0, 1.5, 0.4, 44100);
    for (int invalid : {9, -1, 50})
    {
        f.design(invalid, 1.0, 0.9, 44100);
        EXPECT_TRUE(sameImpulse(f, reference)) << invalid;
        EXPECT_TRUE(sameCoefficients(f.getCoefficients(), reference.getCoefficients()));
        EXPECT_EQ(f.getOutputGain(), 1.43);
    }
    for (int type : {7, 8})
    {
        f.design(type, 1.0, 0.4, 44100);
        EXPECT_FALSE(sameImpulse(f, reference)) << type;
        EXPECT_TRUE(sameCoefficients(f.getCoefficients(), reference.getCoefficients())) << type;
    }
    // The loop ended on type 8, whose gain is 1.43; type 7 then switches it to 1.0.
    EXPECT_EQ(f.getOutputGain(), 1.43); // type 8
    f.design(7, 1.0, 0.4, 44100);
    EXPECT_EQ(f.getOutputGain(), 1.0);
}

TEST(BrightFilter, PotsAndBrightnessOutsideTheirRangeDesignAtTheEnds)
{
    for (int type = 0; type <= 8; ++type)
    {
        // Fresh filters for each type, so no earlier design can hide a difference.
        CBrightFilter a(44100), b(44100);
        a.design(type, 0.0, 0.0, 44100);
        b.design(type, 0.5, 0.01, 44100);
        EXPECT_TRUE(sameImpulse(a, b)) << type;
        EXPECT_TRUE(sameCoefficients(a.getCoefficients(), b.getCoefficients())) << type;
        a.design(type, 5.0, 1.0, 44100);
        b.design(type, 2.0, 0.999, 44100);
        EXPECT_TRUE(sameImpulse(a, b)) << type;
        EXPECT_TRUE(sameCoefficients(a.getCoefficients(), b.getCoefficients())) << type;
    }
}

// For types 0 to 6 the full and economy filters must give the same biquad to 1e-12, except type 4,
// whose coefficients must differ by more than 1e-3; the output gain must match for every type.
TEST(BrightFilter, AgreesWithTheEconomyFilterExceptTypeFour)
{
    for (int fs : {44100, 96000})
        for (double pot : {0.01, 0.5, 0.999})
            for (int type = 0; type <= 6; ++type)
            {
                CBrightFilter full(fs);
                CBrightFilterIIR eco(fs);
                full.design(type, 1.3, pot, fs);
                eco.design(type, 1.3, pot, fs);
                const BiquadCoefficients a = full.getCoefficients(), b = eco.getCoefficients();
                const double pa[] = {a.b0, a.b1, a.b2, a.a0, a.a1, a.a2, full.getInvA0()};
                const double pb[] = {b.b0, b.b1, b.b2, b.a0, b.a1, b.a2, eco.getInvA0()};
                double worst = 0.0;
                for (int i = 0; i < 7; ++i)
                    worst = std::max(worst, std::fabs(pa[i] - pb[i]) /
                                                std::max(std::fabs(pa[i]), std::fabs(pa[3])));
                if (type == 4)
                    EXPECT_GT(worst, 1e-3) << fs << " " << pot;
                else
                    EXPECT_LT(worst, 1e-12) << type << " " << fs << " " << pot;
                EXPECT_EQ(full.getOutputGain(), eco.getOutputGain()) << type;
            }
}

// A default-constructed filter must hold exactly what design(0, 1.0, 0.999, 44100) produces, gain
// included.
TEST(BrightFilter, ConstructsAsBrightTypeZeroWithThePotUp)
{
    CBrightFilter f(44100), g(44100);
    g.design(0, 1.0, 0.999, 44100);
    EXPECT_TRUE(sameImpulse(f, g));
    EXPECT_TRUE(sameCoefficients(f.getCoefficients(), g.getCoefficients()));
    EXPECT_EQ(f.getOutputGain(), 1.43);
}

} // namespace
