/*
 * Checks the DC blockers, which follow y = R·y[n-1] + x − x[n-1]. CDCBlocker runs this on one
 * channel, and CDCBlockerStereo runs it separately on the real (left) and imaginary (right) parts.
 * reset and setDefaults clear the filter state, while design changes only the pole and keeps the
 * history. Non-finite input is treated as 0, and a decaying tail is flushed to 0 rather than
 * becoming subnormal.
 */
#include "dsp/dc_blocker.h"
#include "dsp/dc_blocker_stereo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "filter_test_signals.h"

namespace
{

using Stereo = std::complex<double>;

// Rounding of y = R y[n-1] + x - x[n-1]: a few units in the last place per step.
constexpr double kStepTolerance = 4e-16;

TEST(DCBlocker, DefaultStepResponseIsOneThenPowersOfPole)
{
    const double R = 0.9992876207134694; // 5 Hz at 44100 Hz, pi = 3.1415926536
    CDCBlocker blocker;
    // With no history, the first step is 0 + 1 − 0 = 1. The second is R·1 + 1 − 1 = R, and sample
    // n is R^n.
    EXPECT_EQ(blocker.process(1.0), 1.0);
    EXPECT_NEAR(blocker.process(1.0), R, kStepTolerance);
    for (int n = 2; n < 10000; ++n)
        ASSERT_NEAR(blocker.process(1.0), std::pow(R, n), n * kStepTolerance) << "sample " << n;
    EXPECT_NEAR(blocker.getOutput(), std::pow(R, 9999), 1e-12);
    EXPECT_LT(blocker.getOutput(), 0.001); // decays toward 0
}

TEST(DCBlocker, ResetClearsStateAndDesignKeepsIt)
{
    // The pole for 5 Hz at 48000 Hz is R = 1 − a48. The second step of a unit input is therefore 1
    // − a48.
    const double a48 = 5 * 6.2831853072 / 48000;
    EXPECT_NEAR(a48, 0.0006544984695, 1e-16);

    CDCBlocker blocker;
    blocker.process(0.5);
    blocker.reset(5, 48000);
    EXPECT_EQ(blocker.getOutput(), 0.0);
    EXPECT_EQ(blocker.process(1.0), 1.0);
    EXPECT_NEAR(blocker.process(1.0), 1.0 - a48, kStepTolerance);

    // design keeps x[n-1] = 1 and y[n-1]: a step continues without restarting.
    CDCBlocker kept;
    kept.process(1.0);
    // Because x[n-1] = 1 and y[n-1] = 1 survive the redesign, the next unit input gives R·1 + 1 −
    // 1 with the new pole.
    kept.design(5, 48000);
    EXPECT_NEAR(kept.process(1.0), 1.0 - a48, kStepTolerance);
}

TEST(DCBlocker, StereoDefaultsUseDoublePrecisionPi)
{
    // This is the stereo default pole, which is 1 − 2π·5/44100 computed with full double-precision
    // π. It differs in the last digits from the mono pole used above.
    const double R = 0.9992876207134717;
    CDCBlockerStereo blocker;
    blocker.process(Stereo(1.0, 0.0));
    EXPECT_EQ(blocker.getOutput(), Stereo(1.0, 0.0));
    blocker.process(Stereo(1.0, 0.0));
    EXPECT_NEAR(blocker.getOutput().real(), R, kStepTolerance);
    EXPECT_EQ(blocker.getOutput().imag(), 0.0);
    // The mono blocker's pole differs in the last digits, by more than the rounding.
    CDCBlocker mono;
    mono.process(1.0);
    EXPECT_GT(std::fabs(mono.process(1.0) - blocker.getOutput().real()), 1.5e-15);

    // setDefaults clears the stored output as well as restoring the defaults.
    blocker.setDefaults();
    EXPECT_EQ(blocker.getOutput(), Stereo(0.0, 0.0));
    blocker.reset(5, 48000);
    blocker.process(Stereo(0.0, 1.0));
    blocker.process(Stereo(0.0, 1.0));
    EXPECT_EQ(blocker.getOutput().real(), 0.0);
    EXPECT_NEAR(blocker.getOutput().imag(), 1.0 - 5 * 6.283185307179586 / 48000, kStepTolerance);
}

TEST(DCBlocker, StereoSidesRunIndependently)
{
    const auto left = filter_test::noise(2000, 1.0, 7);
    CDCBlockerStereo stereo(5, 44100);
    const double stereoPole = 1.0 - 5 * 6.283185307179586 / 44100;
    double expectedPrev = 0.0, inPrev = 0.0;
    for (double x : left)
    {
        stereo.process(Stereo(x, 0.0));
        // Shows the stereo recurrence written out for the left side only. A zero right input must
        // leave the imaginary output at exactly 0.
        const double expected = stereoPole * expectedPrev + x - inPrev;
        expectedPrev = expected;
        inPrev = x;
        ASSERT_EQ(stereo.getOutput().imag(), 0.0);
        // ASSERT_DOUBLE_EQ allows a few units in the last place, so the order of rounding may
        // differ from the expression above.
        ASSERT_DOUBLE_EQ(stereo.getOutput().real(), expected);
    }
}

// Loud noise, then a long silence: the tail decays to exactly 0 without passing through
// subnormal numbers.
TEST(DCBlocker, DecayingTailHasNoSubnormalsAndReachesZero)
{
    CDCBlocker mono;
    CDCBlockerStereo stereo;
    for (double x : filter_test::noise(4410, 1.0))
    {
        mono.process(x);
        stereo.process(Stereo(x, -x));
    }
    const int silence = 200000; // 4.5 s: 1e-30 is reached after about 2.2 s
    for (int n = 0; n < silence; ++n)
    {
        const double y = mono.process(0.0);
        stereo.process(Stereo(0.0, 0.0));
        // Each channel, including both halves of the stereo output, is checked on every sample, so
        // one subnormal anywhere in the tail fails the test.
        ASSERT_FALSE(filter_test::isSubnormal(y)) << "sample " << n;
        ASSERT_FALSE(filter_test::isSubnormal(stereo.getOutput().real())) << "sample " << n;
        ASSERT_FALSE(filter_test::isSubnormal(stereo.getOutput().imag())) << "sample " << n;
    }
    EXPECT_EQ(mono.getOutput(), 0.0);
    EXPECT_EQ(stereo.getOutput(), Stereo(0.0, 0.0));
}

TEST(DCBlocker, NonFiniteInputEntersAsSilence)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), inf, -inf})
    {
        CDCBlocker blocker;
        // A NaN or infinite input yields 0. Because the next input of 1.0 gives 1.0, the stored
        // previous input must also have been 0 rather than the bad value.
        EXPECT_EQ(blocker.process(bad), 0.0) << bad;
        EXPECT_EQ(blocker.process(1.0), 1.0) << bad;

        CDCBlockerStereo stereo;
        stereo.process(Stereo(bad, 1.0));
        // The bad left sample becomes 0, while the right side still gives its own first step of 1.
        EXPECT_EQ(stereo.getOutput(), Stereo(0.0, 1.0)) << bad;
    }
}

} // namespace
