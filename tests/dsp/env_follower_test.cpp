/*
 * Checks the peak envelope follower and its RMS subclass. The tests cover coefficients derived
 * from times under the digital and analog definitions, clamping at 1, the flush of tiny levels to
 * zero, the -96 dB floor, and how often the decimated dB value refreshes. They also cover the
 * recomputation of both coefficients by setAnalog, mean-square tracking, recovery from non-finite
 * input, and immediate response for times that are zero, negative or NaN. EnvFollowerRMS is held
 * through unique_ptr<EnvFollower>, so it derives from EnvFollower and shares its decimated-dB
 * path.
 */
#include "dsp/env_follower.h"

#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "dsp/env_follower_rms.h"

namespace
{

// Under the analog definition this is the fraction of a decaying level left after the set time, so
// a rising unit step reaches 1 minus it in the same time.
constexpr double kAnalogBase = 0.367879441;

TEST(EnvFollower, DefaultsAreOneMillisecondDigitalAt44100)
{
    EnvFollower follower;
    // 1 ms at 44100 is 44.1 samples, and 0.01^(1/44.1) is 0.90084..., which leaves the digital
    // base of 1% after the set time.
    EXPECT_DOUBLE_EQ(follower.getAttackCoef(), 0.900841792501361);
    EXPECT_DOUBLE_EQ(follower.getReleaseCoef(), 0.900841792501361);
    EXPECT_EQ(follower.getLevel(), 0.0);
    // The decimated value starts at the -96 dB floor.
    EXPECT_EQ(follower.getLevelDbDecimated(), -96.0);
}

struct StepCase
{
    int analog;
    double reachedAt441; // level of a unit step after 441 samples (10 ms)
};

TEST(EnvFollower, TenMillisecondStepByTimeDefinition)
{
    // Digital: the coefficient raised to the 441st power is 0.01, so a unit step from zero reaches
    // 1 - 0.01 = 0.99.
    const StepCase cases[] = {{0, 0.99}, {1, 1.0 - kAnalogBase}};
    for (const StepCase& c : cases)
    {
        SCOPED_TRACE(c.analog ? "analog" : "digital");
        EnvFollower follower(10.0, 10.0, 44100, c.analog);
        const double base = c.analog ? kAnalogBase : 0.01;
        // The coefficient is base^(1 / samples), with samples = 10 ms * 44100 / 1000 = 441.
        EXPECT_DOUBLE_EQ(follower.getAttackCoef(), std::pow(base, 1.0 / 441.0));
        double level = 0.0;
        for (int i = 0; i < 441; ++i)
            level = follower.process(1.0);
        EXPECT_NEAR(level, c.reachedAt441, 1e-12);
        // Release: the same fraction of the level is left after the same time.
        const double start = follower.process(1.0);
        for (int i = 0; i < 441; ++i)
            level = follower.process(0.0);
        // After 441 zero samples the fraction of the level left is again coefficient^441, which
        // equals 1 - reachedAt441.
        EXPECT_NEAR(level, start * (1.0 - c.reachedAt441), 1e-12);
    }
}

TEST(EnvFollower, EnvelopeIsClampedToOne)
{
    EnvFollower peak(0.01, 10.0, 44100, 0);
    EnvFollowerRMS rms(0.01, 10.0, 44100, 0);
    for (int i = 0; i < 100; ++i)
    {
        // With a 0.01 ms attack an input of 2.0 would carry the level above 1, so the returned
        // level shows the clamp.
        EXPECT_LE(peak.process(2.0), 1.0);
        // The RMS follower gets -2.0, so its level is clamped whatever the sign, reading 1 and 0
        // dB.
        rms.process(-2.0);
    }
    EXPECT_EQ(peak.getLevel(), 1.0);
    EXPECT_EQ(rms.getLevel(), 1.0);
    EXPECT_EQ(rms.getLevelDb(), 0.0);
}

TEST(EnvFollower, TinyEnvelopeBecomesExactZero)
{
    EnvFollower follower;
    // An input of 1e-19 gives exactly 0.0; the 2000-sample decay would reach only about
    // 0.9008^2000 ≈ 2e-91, still a normal double, so the exact zero shows the flush.
    EXPECT_EQ(follower.process(1e-19), 0.0);
    follower.process(1.0);
    for (int i = 0; i < 2000; ++i)
        follower.process(0.0);
    EXPECT_EQ(follower.getLevel(), 0.0);
}

TEST(EnvFollower, DecibelFloor)
{
    struct Case
    {
        double input;
        double db;
    };
    // Attack of 0 ms: the envelope takes each input at once.
    const Case cases[] = {
        {1.0, 0.0}, {0.1, -20.0}, {1.584893e-5, -96.0}, {1e-6, -96.0}, {0.0, -96.0}};
    for (const Case& c : cases)
    {
        EnvFollower follower(0.0, 0.0, 44100, 0);
        follower.process(c.input);
        EXPECT_NEAR(follower.getLevelDb(), c.db, 1e-12) << c.input;
    }
}

TEST(EnvFollower, DecimatedLevelRefreshesEvery442ndCall)
{
    std::unique_ptr<EnvFollower> followers[] = {
        std::make_unique<EnvFollower>(0.0, 0.0, 44100, 0),
        std::make_unique<EnvFollowerRMS>(0.0, 0.0, 44100, 0)};
    for (auto& follower : followers)
    {
        // With a 0 ms attack the level becomes 0.1 (-20 dB) at once, but the decimated value stays
        // stale.
        follower->process(0.1);
        // Countdown 441: calls 1..441 keep the stored value, call 442 refreshes it.
        for (int call = 1; call <= 441; ++call)
            ASSERT_EQ(follower->getLevelDbDecimated(), -96.0);
        EXPECT_NEAR(follower->getLevelDbDecimated(), -20.0, 1e-12);
        // The level jumps to 0 dB, yet the decimated value keeps -20 for another 441 calls, so the
        // countdown restarts after each refresh.
        follower->process(1.0);
        for (int call = 1; call <= 441; ++call)
            ASSERT_NEAR(follower->getLevelDbDecimated(), -20.0, 1e-12);
        EXPECT_EQ(follower->getLevelDbDecimated(), 0.0);
    }
}

TEST(EnvFollower, SetAnalogRecomputesBothCoefficients)
{
    EnvFollower follower;
    follower.setTimes(10.0, 200.0, 44100);
    // The digital release is 0.01^(1000 / (44100 * 200)), from the 200 ms given to setTimes.
    EXPECT_DOUBLE_EQ(follower.getReleaseCoef(), std::pow(0.01, 1000.0 / (44100 * 200.0)));
    // setAnalog alone recomputes both coefficients from the stored times with the analog base.
    follower.setAnalog(1);
    EXPECT_DOUBLE_EQ(follower.getAttackCoef(), std::pow(kAnalogBase, 1000.0 / (44100 * 10.0)));
    EXPECT_DOUBLE_EQ(follower.getReleaseCoef(), std::pow(kAnalogBase, 1000.0 / (44100 * 200.0)));
}

TEST(EnvFollower, RmsFollowsTheMeanSquare)
{
    EnvFollowerRMS rms(1.0, 1.0, 44100, 0);
    // A full-scale square wave and its DC equivalent share the RMS level 0.5.
    for (int i = 0; i < 4410; ++i)
        rms.process(i % 2 ? 0.5 : -0.5);
    // The mean square of ±0.5 is 0.25, and its root gives the level 0.5.
    EXPECT_NEAR(rms.getLevel(), 0.5, 1e-12);
    EXPECT_NEAR(rms.getLevelDb(), 20.0 * std::log10(0.5), 1e-10);
    // init clears the level back to zero.
    rms.init(1.0, 1.0, 44100, 0);
    EXPECT_EQ(rms.getLevel(), 0.0);
}

TEST(EnvFollower, NonFiniteInputNeverSticks)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EnvFollower peak(1.0, 1.0, 44100, 0);
    EnvFollowerRMS rms(1.0, 1.0, 44100, 0);
    // For the RMS follower the square of 1e200 overflows to infinity, which is one more non-finite
    // case.
    for (double x : {0.5, nan, inf, -inf, 1e200, 0.5})
    {
        peak.process(x);
        rms.process(x);
        ASSERT_TRUE(std::isfinite(peak.getLevel()) && std::isfinite(rms.getLevel()));
        ASSERT_TRUE(std::isfinite(peak.getLevelDb()) && std::isfinite(rms.getLevelDb()));
    }
    // A level above 0.5 means the final 0.5 sample started from a higher level, not from a level
    // reset to zero.
    EXPECT_GT(rms.getLevel(), 0.5);
}

TEST(EnvFollower, NonPositiveTimesRespondAtOnce)
{
    for (double ms : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()})
    {
        EnvFollower follower(ms, ms, 44100, 1);
        // A coefficient of 0 makes the level copy each input, so the outputs are 0.25 and then
        // 0.0.
        EXPECT_EQ(follower.getAttackCoef(), 0.0) << ms;
        EXPECT_EQ(follower.process(0.25), 0.25) << ms;
        EXPECT_EQ(follower.process(0.0), 0.0) << ms;
    }
}

} // namespace
