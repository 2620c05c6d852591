#pragma once

#include "dsp/sample_guards.h"

#include <cmath>

// One-pole, one-zero DC blocker: H(z) = (1 - z^-1) / (1 - R z^-1), R = 1 - 2 pi fc / fs.
class CDCBlocker
{
public:
    static constexpr double kTwoPi = 6.2831853072; // this class designs with pi = 3.1415926536
    // Results below this level (and not-a-number results) become exactly 0, so a decaying tail
    // never reaches the subnormal range; 1e-30 is 600 dB below full scale.
    static constexpr double kGuardLevel = 1e-30;

    // 5 Hz at 44100 Hz.
    CDCBlocker() : CDCBlocker(5.0, 44100.0) {}
    CDCBlocker(double cutoffHz, double sampleRate) { reset(cutoffHz, sampleRate); }

    // New corner, state cleared.
    void reset(double cutoffHz, double sampleRate);
    // New corner, state kept.
    void design(double cutoffHz, double sampleRate);

    double process(double x)
    {
        x = sample_guards::admitFinite(x); // non-finite input enters as silence
        double y = pole_ * lastOutput_ + x - lastInput_;
        if (!(std::fabs(y) >= kGuardLevel))
            y = 0.0;
        lastInput_ = x;
        lastOutput_ = y;
        return y;
    }

    double getOutput() const { return lastOutput_; }

private:
    double pole_ = 1.0; // R = 1 - 2 pi fc / fs
    double lastInput_ = 0.0;
    double lastOutput_ = 0.0;
};
