/*
 * Tests a state-variable filter with low, high, band and notch outputs. It checks the settled DC
 * response, unity band-pass peak at the cutoff, that design(440, 44100, 0.5) matches the
 * default-constructed filter, and that design keeps state while reset clears it. It also checks
 * that decaying tails neither turn subnormal nor stay nonzero, and that non-finite input is taken
 * as zero. Noise and subnormal checks come from the filter_test helpers.
 */
#include "dsp/state_variable_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "filter_test_signals.h"

namespace
{

constexpr double kPi = 3.141592653589793;

TEST(StateVariableFilter, SettledDcPassesLowAndNotchOnly)
{
    CStateVariableFilter svf(1000, 48000, 0.707);
    // 20000 samples let the transient die out. At DC the low pass gives 1 and the high and band
    // pass give 0, so the notch, which passes DC, gives 1.
    for (int n = 0; n < 20000; ++n)
        svf.process(1.0);
    EXPECT_NEAR(svf.getLowPassOutput(), 1.0, 1e-12);
    EXPECT_NEAR(svf.getHighPassOutput(), 0.0, 1e-12);
    EXPECT_NEAR(svf.getBandPassOutput(), 0.0, 1e-12);
    EXPECT_NEAR(svf.getNotchOutput(), 1.0, 1e-12);
}

// With the cutoff pre-warped, the normalised band-pass has unity gain at the centre.
TEST(StateVariableFilter, NormalisedBandPassIsUnityAtCutoff)
{
    struct Row
    {
        double fc, fs, q;
    };
    const Row rows[] = {{440, 44100, 0.5},
                        {1000, 44100, 0.5},
                        {5000, 48000, 0.5},
                        {15000, 48000, 0.5},
                        {1000, 48000, 4.0}};
    for (const Row& r : rows)
    {
        CStateVariableFilter svf(r.fc, r.fs, r.q);
        // This is the digital angular frequency. For example, 1000 Hz at 48000 is about 0.131 rad
        // per sample.
        const double w = 2 * kPi * r.fc / r.fs;
        const int settle = 40000;
        double peak = 0.0;
        for (int n = 0; n < settle + 2000; ++n)
        {
            const double y = svf.process(std::sin(w * n));
            // Only the 2000 samples after settling count toward the peak.
            if (n >= settle)
                peak = std::max(peak, std::fabs(y));
        }
        // The sampled peak of a sine lies at most half a sample from its true peak.
        EXPECT_NEAR(peak, 1.0, 1 - std::cos(w / 2) + 1e-6) << r.fc << " Hz at " << r.fs;
    }
}

TEST(StateVariableFilter, DesignReproducesTheFixedCoefficients)
{
    CStateVariableFilter fixed;
    // Starting from other settings and redesigning before any input, the exact match over 5000
    // samples shows that design replaces every coefficient.
    CStateVariableFilter designed(1000, 48000, 2.0);
    designed.design(440, 44100, 0.5);
    for (double x : filter_test::noise(5000))
        ASSERT_EQ(fixed.process(x), designed.process(x));
    EXPECT_EQ(fixed.getLowPassOutput(), designed.getLowPassOutput());
    EXPECT_EQ(fixed.getNotchOutput(), designed.getNotchOutput());
}

TEST(StateVariableFilter, DesignKeepsStateResetClearsIt)
{
    CStateVariableFilter a, b;
    for (double x : filter_test::noise(100))
    {
        a.process(x);
        b.process(x);
    }
    a.design(2000, 44100, 1.0);
    // design leaves the integrator states in place, so zero input still yields output; reset
    // zeroes them, so every output reads zero.
    EXPECT_NE(a.process(0.0), 0.0); // the states carry over
    b.reset(2000, 44100, 1.0);
    EXPECT_EQ(b.getLowPassOutput(), 0.0);
    EXPECT_EQ(b.getBandPassOutput(), 0.0);
    EXPECT_EQ(b.getNotchOutput(), 0.0);
    EXPECT_EQ(b.getHighPassOutput(), 0.0);
    EXPECT_EQ(b.process(0.0), 0.0);
}

TEST(StateVariableFilter, DecayingTailHasNoSubnormalsAndReachesZero)
{
    struct Row
    {
        double fc, q;
    };
    for (const Row& r : {Row{20, 0.5}, Row{440, 0.5}, Row{3000, 10.0}, Row{20000, 0.7}})
    {
        CStateVariableFilter svf(r.fc, 44100, r.q);
        // 0.1 s of noise, then about 2.3 s of silence, across cutoffs from 20 Hz to 20 kHz and Q
        // up to 10.
        for (double x : filter_test::noise(4410))
            svf.process(x);
        for (int n = 0; n < 100000; ++n)
        {
            const double y = svf.process(0.0);
            ASSERT_FALSE(filter_test::isSubnormal(y)) << r.fc << " Hz, sample " << n;
            ASSERT_FALSE(filter_test::isSubnormal(svf.getLowPassOutput()));
            ASSERT_FALSE(filter_test::isSubnormal(svf.getHighPassOutput()));
            ASSERT_FALSE(filter_test::isSubnormal(svf.getNotchOutput()));
        }
        // Exact zero at the end implies the decaying states are flushed, not left to shrink
        // forever.
        EXPECT_EQ(svf.getLowPassOutput(), 0.0) << r.fc << " Hz";
        EXPECT_EQ(svf.getBandPassOutput(), 0.0) << r.fc << " Hz";
    }
}

TEST(StateVariableFilter, NonFiniteInputEntersAsSilence)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), inf, -inf})
    {
        // A fresh filter per case keeps one bad value from affecting the next. Finite output
        // afterwards shows the bad input never reached the states.
        CStateVariableFilter svf;
        EXPECT_EQ(svf.process(bad), 0.0) << bad;
        for (int n = 0; n < 8; ++n)
            ASSERT_TRUE(std::isfinite(svf.process(0.5))) << bad;
    }
}

} // namespace
