#pragma once

#include <cmath>

#include "dsp/env_follower.h"
#include "dsp/sample_guards.h"

// Follows the mean square of the signal with the peak follower's coefficients and reports its
// square root.
class EnvFollowerRMS final : public EnvFollower
{
public:
    using EnvFollower::EnvFollower;
    ~EnvFollowerRMS() override = default;

    // Inline: the dynamics run it every sample. Bounded input keeps the square finite.
    double process(double x) override
    {
        const double a = std::fabs(sample_guards::admitFinite(x));
        rmsLevel_ = std::sqrt(follow(a * a));
        return rmsLevel_;
    }
    double getLevel() override { return rmsLevel_; }
    double getLevelDb() override;
    double getLevelDbDecimated() override;

protected:
    void clear() override;

private:
    double rmsLevel_ = 0.0;
    double rmsLevelDb_ = kMinDb;
};
