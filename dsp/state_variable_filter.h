#pragma once

#include "dsp/sample_guards.h"

#include <cmath>

// Second-order state-variable filter in the trapezoidal (topology-preserving) form with a
// pre-warped cutoff; one step yields high-pass, band-pass, low-pass and notch at once.
class CStateVariableFilter
{
public:
    static constexpr double kTwoPi = 6.2831853072; // designs with pi = 3.1415926536
    // Inputs and integrator states below this level (and not-a-number values) become exactly 0,
    // so a decaying tail never reaches the subnormal range; 1e-30 is 600 dB below full scale.
    static constexpr double kGuardLevel = 1e-30;

    // 440 Hz at 44100 Hz with Q 0.5, the coefficients precomputed.
    CStateVariableFilter() = default;
    CStateVariableFilter(double cutoffHz, double sampleRate, double q)
    {
        reset(cutoffHz, sampleRate, q);
    }

    // New coefficients; outputs and states carry over. cutoffHz must stay below half the
    // sample rate and q must be positive.
    void design(double cutoffHz, double sampleRate, double q);
    // As design, then outputs and states cleared.
    void reset(double cutoffHz, double sampleRate, double q);

    // One step; returns the band-pass normalised to unity gain at the centre (2R * band-pass).
    double process(double x)
    {
        x = sample_guards::admitFinite(x); // non-finite input enters as silence
        if (!(std::fabs(x) >= kGuardLevel))
            x = 0.0;
        highPass_ = (x - state1_ * twoRPlusG_ - state2_) * h_;
        const double v = highPass_ * g_;
        bandPass_ = v + state1_;
        state1_ = flush(bandPass_ + v);
        notch_ = x - 2.0 * damping_ * bandPass_;
        const double w = bandPass_ * g_;
        lowPass_ = w + state2_;
        state2_ = flush(lowPass_ + w);
        return 2.0 * damping_ * bandPass_;
    }

    double getLowPassOutput() const { return lowPass_; }
    double getBandPassOutput() const { return bandPass_; } // not normalised
    double getNotchOutput() const { return notch_; }
    double getHighPassOutput() const { return highPass_; }

private:
    static double flush(double v) { return std::fabs(v) >= kGuardLevel ? v : 0.0; }

    // Defaults: 440 Hz at 44100 Hz, Q 0.5 (omegaC 2764.601535168 rad/s, pre-warped omegaA
    // 2765.5072884571537 rad/s).
    double damping_ = 1.0;            // R = 0.5/Q
    double g_ = 0.031354957919015346; // omegaA T/2 = tan(omegaC T/2)
    double h_ = 0.9401208372372161;   // 1/(1 + 2R g + g^2)
    double twoRPlusG_ = 2.0313549579190155;
    double lowPass_ = 0.0;
    double bandPass_ = 0.0;
    double notch_ = 0.0;
    double highPass_ = 0.0;
    double state1_ = 0.0;
    double state2_ = 0.0;
};
