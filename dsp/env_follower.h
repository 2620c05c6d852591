#pragma once

#include <algorithm>
#include <cmath>

// Peak envelope follower with separate attack and release times. The time is either the time to
// follow a step to within 1 % (digital) or one time constant, to within 1/e (analog). The level
// in dB can be read every sample or refreshed once per hundredth of a second.
class EnvFollower
{
public:
    // Level at or below which the dB reading is kMinDb.
    static constexpr double kMinLevel = 1.584893e-5;
    static constexpr double kMinDb = -96.0;

    // 1 ms attack and release at 44100 Hz, digital.
    EnvFollower();
    EnvFollower(double attackMs, double releaseMs, int sampleRate, int analog);
    virtual ~EnvFollower() = default;

    // Both clear the envelope; reinit keeps the time definition.
    virtual void init(double attackMs, double releaseMs, int sampleRate, int analog);
    virtual void reinit(double attackMs, double releaseMs, int sampleRate);
    virtual void setDefaults();

    virtual double process(double x);
    virtual double getLevel();
    virtual double getLevelDb();
    virtual double getLevelDbDecimated();

    // Change only the coefficients (and restart the dB countdown). A time or rate that is not
    // positive gives an immediate response.
    void setTimes(double attackMs, double releaseMs, int sampleRate);
    void setTimesAndMode(double attackMs, double releaseMs, int sampleRate, int analog);
    void setAnalog(int analog);
    // The envelope, the levels and the dB refresh count as after setTimes; the times stay.
    void restart()
    {
        clear();
        dbCountdown_ = dbInterval_;
    }

    double getAttackCoef() const { return attackCoef_; }
    double getReleaseCoef() const { return releaseCoef_; }

protected:
    // One detector step on a magnitude a >= 0. Inline: the dynamics run it every sample.
    double follow(double a)
    {
        const double coef = a > envelope_ ? attackCoef_ : releaseCoef_;
        double e = (envelope_ - a) * coef + a;
        if (e != 0.0 && std::fabs(e) < kEnvelopeFloor)
            e = 0.0;
        envelope_ = std::max(std::min(e, 1.0), 0.0);
        return envelope_;
    }
    // Clears the level readings (init, reinit, setDefaults).
    virtual void clear();
    static double toDb(double level);
    // One call of the decimated reading: true when the stored dB value is due for a refresh.
    bool dbRefreshDue();

private:
    // Envelope values below this are kept as exact zero.
    static constexpr double kEnvelopeFloor = 1e-18;

    double coefficient(double ms) const;

    int analog_ = 0;
    double attackMs_ = 0.0;
    double releaseMs_ = 0.0;
    double attackCoef_ = 0.0;
    double releaseCoef_ = 0.0;
    double envelope_ = 0.0;
    double levelDb_ = kMinDb;
    int sampleRate_ = 0;
    int dbCountdown_ = 441;
    int dbInterval_ = 441;
};
