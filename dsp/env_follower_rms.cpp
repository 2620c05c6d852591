/*
 * Points clear and both dB readings at the RMS level, the square root of the followed mean square,
 * while keeping the base class's countdown.
 */
#include "dsp/env_follower_rms.h"

#include <cmath>

#include "dsp/sample_guards.h"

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
