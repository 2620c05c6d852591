/*
 * Computes the trapezoidal filter's coefficients from cutoff and Q; reset also zeroes the outputs
 * and the integrator states.
 */
#include "dsp/state_variable_filter.h"

void CStateVariableFilter::design(double cutoffHz, double sampleRate, double q)
{
    const double omegaC = cutoffHz * kTwoPi;
    const double samplePeriod = 1.0 / sampleRate;
    // Pre-warped so that g = tan(π·cutoff/rate); Q 0.5 gives damping 1.
    const double omegaA = std::tan(omegaC * samplePeriod * 0.5) * (2.0 / samplePeriod);
    damping_ = 0.5 / q;
    g_ = omegaA * samplePeriod * 0.5;
    twoRPlusG_ = 2.0 * damping_ + g_;
    h_ = 1.0 / (2.0 * damping_ * g_ + 1.0 + g_ * g_);
}

void CStateVariableFilter::reset(double cutoffHz, double sampleRate, double q)
{
    design(cutoffHz, sampleRate, q);
    lowPass_ = bandPass_ = notch_ = highPass_ = 0.0;
    state1_ = state2_ = 0.0;
}
