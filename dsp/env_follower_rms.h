#pragma once

#include "dsp/env_follower.h"

// Follows the mean square of the signal with the peak follower's coefficients and reports its
// square root.
class EnvFollowerRMS final : public EnvFollower
{
public:
    using EnvFollower::EnvFollower;
    ~EnvFollowerRMS() override = default;

    double process(double x) override;
    double getLevel() override { return rmsLevel_; }
    double getLevelDb() override;
    double getLevelDbDecimated() override;

protected:
    void clear() override;

private:
    double rmsLevel_ = 0.0;
    double rmsLevelDb_ = kMinDb;
};
