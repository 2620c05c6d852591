/*
 * Sets up and reads the peak follower: setTimes turns each time into a one-pole coefficient,
 * process hands the rectified sample to follow, and the dB readers convert the envelope on every
 * call or, through a countdown that setTimes restarts, once per interval.
 */
#include "dsp/env_follower.h"

#include <algorithm>
#include <cmath>

#include "dsp/sample_guards.h"

namespace
{

// A coefficient c = base^(1000/(rate*ms)) leaves this fraction of a step after ms milliseconds: 10
// ms at 44100 Hz is 441 samples, and 0.01^(1/441) is about 0.9896.
constexpr double kDigitalBase = 0.01;
constexpr double kAnalogBase = 0.367879441;

} // namespace

EnvFollower::EnvFollower()
{
    setDefaults();
}

EnvFollower::EnvFollower(double attackMs, double releaseMs, int sampleRate, int analog)
    : analog_(analog)
{
    setTimes(attackMs, releaseMs, sampleRate);
}

void EnvFollower::init(double attackMs, double releaseMs, int sampleRate, int analog)
{
    clear();
    analog_ = analog;
    setTimes(attackMs, releaseMs, sampleRate);
}

// Unlike init, this keeps analog_, so the times keep their current definition.
void EnvFollower::reinit(double attackMs, double releaseMs, int sampleRate)
{
    clear();
    setTimes(attackMs, releaseMs, sampleRate);
}

void EnvFollower::setDefaults()
{
    sampleRate_ = 44100;
    clear();
    attackMs_ = 1.0;
    releaseMs_ = 1.0;
    // analog_ becomes 0 below, so the digital base is used directly; 441 is 44100/100.
    attackCoef_ = releaseCoef_ = std::pow(kDigitalBase, 1000.0 / 44100.0);
    analog_ = 0;
    dbInterval_ = dbCountdown_ = 441;
}

void EnvFollower::clear()
{
    envelope_ = 0.0;
    levelDb_ = kMinDb;
}

double EnvFollower::coefficient(double ms) const
{
    const double base = analog_ != 0 ? kAnalogBase : kDigitalBase;
    const double c = std::pow(base, 1000.0 / (sampleRate_ * ms));
    // Only a positive time and rate give a coefficient in [0, 1]; anything else responds at once.
    return (c >= 0.0 && c <= 1.0) ? c : 0.0;
}

void EnvFollower::setTimes(double attackMs, double releaseMs, int sampleRate)
{
    attackMs_ = attackMs;
    releaseMs_ = releaseMs;
    sampleRate_ = sampleRate;
    attackCoef_ = coefficient(attackMs);
    releaseCoef_ = coefficient(releaseMs);
    dbInterval_ = dbCountdown_ = std::max(0, sampleRate / 100);
}

void EnvFollower::setTimesAndMode(double attackMs, double releaseMs, int sampleRate, int analog)
{
    analog_ = analog;
    setTimes(attackMs, releaseMs, sampleRate);
}

// The base changes with the mode, so both coefficients are recomputed from the stored times.
void EnvFollower::setAnalog(int analog)
{
    analog_ = analog;
    setTimes(attackMs_, releaseMs_, sampleRate_);
}

double EnvFollower::process(double x)
{
    return follow(std::fabs(sample_guards::admitFinite(x)));
}

double EnvFollower::getLevel()
{
    return envelope_;
}

double EnvFollower::toDb(double level)
{
    return level <= kMinLevel ? kMinDb : 20.0 * std::log10(level);
}

double EnvFollower::getLevelDb()
{
    levelDb_ = toDb(envelope_);
    return levelDb_;
}

// True when the count read is 0, which then reloads it: from 441 the 442nd call refreshes, and
// every 442nd call after it; an interval of 0 refreshes on every call.
bool EnvFollower::dbRefreshDue()
{
    const int c = dbCountdown_;
    dbCountdown_ = c - 1;
    if (dbCountdown_ < 0)
        dbCountdown_ = dbInterval_;
    return c == 0;
}

double EnvFollower::getLevelDbDecimated()
{
    if (dbRefreshDue())
        levelDb_ = toDb(envelope_);
    return levelDb_;
}
