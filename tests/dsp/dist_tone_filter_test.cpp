/*
 * Checks the distortion tone filter. It compares the DC and Nyquist gains of types 4 and 17 with
 * literal values, and checks that types 21 and 24 design identical coefficients. It also checks
 * which types switch the output gain from 1.136 to 0.7 and what happens to the gain for type
 * numbers outside the table. Finally it checks that the first-order types, when redesigned while
 * holding state, still decay to an exact zero. The gains are read from the coefficients by
 * evaluating the transfer function at z = 1 and z = -1.
 */
#include "dsp/dist_tone_filter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "filter_test_signals.h"

namespace
{

double dcGain(const BiquadCoefficients& c)
{
    // This is the transfer function at z = 1, the ratio of the coefficient sums.
    return (c.b0 + c.b1 + c.b2) / (c.a0 + c.a1 + c.a2);
}
double nyquistGain(const BiquadCoefficients& c)
{
    // This is the transfer function at z = -1, where the odd terms change sign.
    return (c.b0 - c.b1 + c.b2) / (c.a0 - c.a1 + c.a2);
}

TEST(DistToneFilter, LiteralGains)
{
    for (int fs : {44100, 48000})
    {
        CDistToneFilter f(0.5, fs, 0);
        // For the tone filter the pot is the third argument.
        f.design(4, 0, 0.5, 1.0, fs);
        // The DC gain of type 4 is the exact ratio 83000 / 167000 at both rates; the next check
        // restates it rounded to about 0.49701.
        EXPECT_NEAR(dcGain(f.getCoefficients()), 83000.0 / 167000.0, 1e-13) << fs;
        EXPECT_NEAR(dcGain(f.getCoefficients()), 0.49701, 5e-6) << fs;
        EXPECT_NEAR(nyquistGain(f.getCoefficients()), 0.46703, 5e-6) << fs;
        // Type 17 passes DC at exactly unity and leaves Nyquist just below it, at 0.990099.
        f.design(17, 0, 0.5, 1.0, fs);
        EXPECT_NEAR(dcGain(f.getCoefficients()), 1.0, 1e-13) << fs;
        EXPECT_NEAR(nyquistGain(f.getCoefficients()), 0.990099, 5e-7) << fs;
    }
}

TEST(DistToneFilter, TypesTwentyOneAndTwentyFourAreOneFilter)
{
    // The pots span the low end, the middle and the top of the range, and the two types must agree
    // bit for bit at each.
    for (double pot : {0.01, 0.3, 0.999})
    {
        CDistToneFilter a(pot, 48000, 0), b(pot, 48000, 0);
        a.design(21, 1, pot, 2.0, 48000);
        b.design(24, 1, pot, 2.0, 48000);
        const BiquadCoefficients x = a.getCoefficients(), y = b.getCoefficients();
        EXPECT_TRUE(x.b0 == y.b0 && x.b1 == y.b1 && x.b2 == y.b2 && x.a0 == y.a0 && x.a1 == y.a1 &&
                    x.a2 == y.a2);
    }
}

TEST(DistToneFilter, OutputGainFollowsTheType)
{
    CDistToneFilter f(0.5, 44100, 0);
    EXPECT_EQ(f.getOutputGain(), 1.136);
    // Of all the types in the table, only 20, 21, 23 and 24 set the quieter gain of 0.7.
    for (int type = 0; type < CDistToneFilter::kTypeCount; ++type)
    {
        f.design(type, 0, 0.5, 1.0, 44100);
        const bool quiet = type == 20 || type == 21 || type == 23 || type == 24;
        EXPECT_EQ(f.getOutputGain(), quiet ? 0.7 : 1.136) << "type " << type;
    }
    f.design(26, 0, 0.5, 1.0, 44100); // outside the table: the gain stays
    EXPECT_EQ(f.getOutputGain(), 1.136);
    f.design(21, 0, 0.5, 1.0, 44100);
    // Type -1 is outside the table too, so the 0.7 left by type 21 stays until setDefaults
    // restores 1.136.
    f.design(-1, 0, 0.5, 1.0, 44100);
    EXPECT_EQ(f.getOutputGain(), 0.7);
    f.setDefaults();
    EXPECT_EQ(f.getOutputGain(), 1.136);
}

// Types 14, 19 and 20 are first-order circuits. After a re-design while the filter holds state
// the tail must still die away, with no tone left at half the sample rate.
TEST(DistToneFilter, FirstOrderTypesDecayAfterRedesignUnderState)
{
    struct Row
    {
        int type;
        int capBefore;
        double potBefore;
        int capAfter;
        double potAfter;
    };
    const Row rows[] = {{14, 0, 0.2, 0, 0.9},
                        {14, 1, 0.999, 0, 0.01},
                        {19, 0, 0.5, 1, 0.5},
                        {20, 0, 0.1, 0, 0.95},
                        {20, 1, 0.7, 0, 0.3}};
    // The fixed seed 99 gives the same 2000-sample drive on every run.
    const auto drive = filter_test::noise(2000, 1.0, 99);
    for (int fs : {44100, 48000})
    {
        for (const Row& r : rows)
        {
            CDistToneFilter f(0.5, fs, 0);
            // init sets the settings before the drive; the later design call changes them while
            // the state the drive left behind stays.
            f.init(r.type, r.capBefore, r.potBefore, 1.0, fs);
            for (double x : drive)
                f.process(x);
            f.design(r.type, r.capAfter, r.potAfter, 1.0, fs);
            const int silence = 2 * fs; // the slowest tail here needs about one second
            double lastSecondPeak = 0.0;
            for (int n = 0; n < silence; ++n)
            {
                const double y = f.process(0.0);
                // Only the final fs / 10 samples, a tenth of a second, count towards the peak.
                if (n >= silence - fs / 10)
                    lastSecondPeak = std::max(lastSecondPeak, std::fabs(y));
            }
            // An exact zero is required, so the tail must be flushed, not merely small.
            EXPECT_EQ(lastSecondPeak, 0.0) << "type " << r.type << " at " << fs;
            EXPECT_EQ(f.getOutput(), 0.0);
        }
    }
}

} // namespace
