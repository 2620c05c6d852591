#include "dsp/env_follower_rms.h"

#include <cmath>

#include "dsp/sample_guards.h"

double EnvFollowerRMS::process(double x)
{
    // Bounded input keeps the square finite.
    const double a = std::fabs(sample_guards::admitFinite(x));
    rmsLevel_ = std::sqrt(follow(a * a));
    return rmsLevel_;
}

void EnvFollowerRMS::clear()
{
    EnvFollower::clear();
    rmsLevel_ = 0.0;
    rmsLevelDb_ = kMinDb;
}

double EnvFollowerRMS::getLevelDb()
{
    rmsLevelDb_ = toDb(rmsLevel_);
    return rmsLevelDb_;
}

double EnvFollowerRMS::getLevelDbDecimated()
{
    if (dbRefreshDue())
        rmsLevelDb_ = toDb(rmsLevel_);
    return rmsLevelDb_;
}
