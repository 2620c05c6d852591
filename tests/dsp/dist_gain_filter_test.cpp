/*
 * Checks the distortion gain filter's biquad design. It compares the coefficients at half pot with
 * literal values at two sample rates, and checks that out-of-range pots clamp, that some types
 * share one design and that type 11 outputs silence. It also checks that tiny results are flushed
 * by the gain filter but not by the tone filter, and that setDefaults clears the filter. The
 * helpers read DC and Nyquist gain straight from the coefficients, by evaluating the transfer
 * function at z = 1 and z = -1.
 */
#include "dsp/dist_gain_filter.h"
#include "dsp/dist_tone_filter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Each coefficient must lie within relTol times the magnitude of its expected value, so an
// expected value of exactly zero would demand an exact match; the order b0, b1, b2, a0, a1, a2
// matches the literal rows.
void expectCoefficients(const BiquadCoefficients& c, const double (&expected)[6], double relTol)
{
    const double got[6] = {c.b0, c.b1, c.b2, c.a0, c.a1, c.a2};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], expected[i], relTol * std::fabs(expected[i])) << "coefficient " << i;
}

double dcGain(const BiquadCoefficients& c)
{
    // At z = 1 every delay term becomes 1, so the gain is the ratio of the coefficient sums; for
    // the 44100 row 396741.24 - 793482.48 + 396741.24 sums to 0, which is why the DC check is
    // exact.
    return (c.b0 + c.b1 + c.b2) / (c.a0 + c.a1 + c.a2);
}
double nyquistGain(const BiquadCoefficients& c)
{
    // At z = -1 the z^-1 terms change sign while the z^-2 terms keep theirs.
    return (c.b0 - c.b1 + c.b2) / (c.a0 - c.a1 + c.a2);
}

bool sameCoefficients(const BiquadCoefficients& x, const BiquadCoefficients& y)
{
    // Plain == with no tolerance: two designs pass only if they produce the same doubles.
    return x.b0 == y.b0 && x.b1 == y.b1 && x.b2 == y.b2 && x.a0 == y.a0 && x.a1 == y.a1 &&
           x.a2 == y.a2;
}

TEST(DistGainFilter, LiteralCoefficientsAtHalfPot)
{
    struct Row
    {
        int fs;
        double c[6];
    };
    const Row rows[] = {
        {44100, {396741.24, -793482.48, 396741.24, 1064956.024, -2125286.368, 1060334.344}},
        {48000, {470016.0, -940032.0, 470016.0, 1261421.8, -2517809.2, 1256391.4}},
    };
    for (const Row& r : rows)
    {
        CDistGainFilter f(0.0, r.fs, 0);
        // The fourth argument is the pot; 0.5 is the setting the literal rows were computed for.
        f.design(0, 0, 0, 0.5, r.fs);
        const BiquadCoefficients c = f.getCoefficients();
        expectCoefficients(c, r.c, 1e-13);
        EXPECT_EQ(dcGain(c), 0.0) << r.fs;
        EXPECT_NEAR(nyquistGain(c), 0.37335, 5e-6) << r.fs;
        // The output gain is 2.0 at both sample rates.
        EXPECT_EQ(f.getOutputGain(), 2.0);
    }
}

TEST(DistGainFilter, PotAboveRangeDesignsAsTheConstructor)
{
    CDistGainFilter constructed(0.0, 44100, 1);
    CDistGainFilter clamped(0.0, 44100, 1);
    clamped.design(0, 0, 0, 1.0, 44100);
    EXPECT_TRUE(sameCoefficients(constructed.getCoefficients(), clamped.getCoefficients()));
    clamped.design(0, 0, 0, 0.999, 44100);
    EXPECT_TRUE(sameCoefficients(constructed.getCoefficients(), clamped.getCoefficients()));
    CDistGainFilter low(0.0, 44100, 1), lowest(0.0, 44100, 1);
    low.design(0, 0, 0, 0.01, 44100);
    lowest.design(0, 0, 0, -3.0, 44100);
    EXPECT_TRUE(sameCoefficients(low.getCoefficients(), lowest.getCoefficients()));
}

TEST(DistGainFilter, TypesSharingANetworkDesignAlike)
{
    // Each row lists three type numbers that must give bit-identical coefficients at the same
    // settings; failures report the row's first type.
    const int groups[][3] = {{0, 9, 9}, {1, 3, 8}, {2, 6, 10}};
    for (const auto& g : groups)
    {
        CDistGainFilter a(0.0, 48000, 0), b(0.0, 48000, 0), c(0.0, 48000, 0);
        a.design(g[0], 1, 0, 0.3, 48000);
        b.design(g[1], 1, 0, 0.3, 48000);
        c.design(g[2], 1, 0, 0.3, 48000);
        EXPECT_TRUE(sameCoefficients(a.getCoefficients(), b.getCoefficients())) << g[0];
        EXPECT_TRUE(sameCoefficients(a.getCoefficients(), c.getCoefficients())) << g[0];
    }
}

TEST(DistGainFilter, TypeElevenIsSilent)
{
    CDistGainFilter f(0.0, 44100, 0);
    // Processing a sample first leaves nonzero state, so the silence that follows shows type 11
    // outputs zero even with stored history.
    f.process(0.8);
    f.design(11, 0, 0, 0.5, 44100);
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ(f.process(n % 2 ? 1.0 : -1.0), 0.0);
    EXPECT_EQ(f.getOutput(), 0.0);
}

// The gain filter's guard band is 1e-9, the tone filter's 1e-18.
TEST(DistGainFilter, TinyResultIsFlushedByTheGainFilterOnly)
{
    // 5e-10 lies inside the gain filter's 1e-9 guard band but far outside the tone filter's 1e-18.
    const double target = 5e-10;
    CDistGainFilter gain(0.0, 44100, 0);
    const BiquadCoefficients g = gain.getCoefficients();
    // From zero state only the b0 term acts on the first sample, so an input of target * a0 / b0
    // makes the raw result exactly target before any flush.
    EXPECT_EQ(gain.process(target * g.a0 / g.b0), 0.0);
    EXPECT_EQ(gain.getResult(), 0.0);

    CDistToneFilter tone(0.5, 44100, 0);
    const BiquadCoefficients t = tone.getCoefficients();
    const double y = tone.process(target * t.a0 / t.b0);
    EXPECT_NEAR(tone.getResult(), target, 1e-22);
    // The returned sample is the result times the tone filter's output gain of 1.136, compared
    // exactly.
    EXPECT_EQ(y, tone.getResult() * 1.136);
}

TEST(DistGainFilter, SetDefaultsSilences)
{
    CDistGainFilter f(0.0, 44100, 0);
    // This leaves nonzero state for setDefaults to clear.
    f.process(1.0);
    f.setDefaults();
    EXPECT_EQ(f.getOutput(), 0.0);
    EXPECT_EQ(f.process(1.0), 0.0);
    EXPECT_EQ(f.getOutputGain(), 2.0);
}

} // namespace
