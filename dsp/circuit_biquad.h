#pragma once

#include "dsp/sample_guards.h"

#include <cmath>

// Coefficients of one biquad, unnormalised:
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2).
struct BiquadCoefficients
{
    double b0, b1, b2;
    double a0, a1, a2;
};

// Analog prototype H(s) = (n2 s^2 + n1 s + n0) / (d2 s^2 + d1 s + d0), component values in ohms
// and farads.
struct AnalogPrototype
{
    double n2, n1, n0;
    double d2, d1, d0;
};

// Shared core of the circuit-modelled pedal and stage filters: a direct-form-I biquad designed
// from an analog prototype by the bilinear transform (h = 2 * sampleRate, no prewarp), with an
// output gain and a guard band that flushes tiny and not-a-number results to exactly 0.
// The derived classes own the circuit tables, the guard level and the public operations.
class CCircuitBiquad
{
public:
    double getOutput() const { return output_; }
    // The result of the last step before the output gain.
    double getResult() const { return result_; }
    int getType() const { return type_; }
    double getOutputGain() const { return outputGain_; }
    BiquadCoefficients getCoefficients() const { return {b0_, b1_, b2_, a0_, a1_, a2_}; }

protected:
    CCircuitBiquad(int channel, double outputGain) : channel_(channel), outputGain_(outputGain) {}
    ~CCircuitBiquad() = default; // not deleted through the base

    // Replaces the coefficients and keeps the state. A first-order prototype (n2 = d2 = 0) takes
    // the first-order transform: the second-order one would add a cancelling pole-zero pair on
    // z = -1, whose pole never decays once a re-design leaves the state inconsistent.
    void applyBilinear(const AnalogPrototype& p, int sampleRate);
    // b = 0, a0 = 1, a1 = a2 = 0 and the state cleared: no pole anywhere, every step returns 0.
    void silence();
    // Zero coefficients apart from a0 = invA0 = 1, zero state and output, the given output gain.
    void clearAll(double outputGain);

    double step(double x, double guardLevel)
    {
        x = sample_guards::admitFinite(x); // non-finite input enters as silence
        double y = (b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_) * invA0_;
        // Written so that g++ branches on the guard test (predictable) instead of a select that
        // lengthens the dependency chain through every step; a flushed step still gives 0 * gain.
        const double scaled = y * outputGain_;
        const bool audible = std::fabs(y) > guardLevel; // false inside the band, or not a number
        if (!audible)
            y = 0.0;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        result_ = y;
        output_ = audible ? scaled : 0.0 * outputGain_;
        return output_;
    }

    int type_ = 0;
    int channel_ = 0; // 0 left, 1 right; kept for the owner's bookkeeping
    double a0_ = 1.0, a1_ = 0.0, a2_ = 0.0;
    double invA0_ = 1.0;
    double b0_ = 0.0, b1_ = 0.0, b2_ = 0.0;
    double x2_ = 0.0, x1_ = 0.0;
    double y2_ = 0.0, y1_ = 0.0;
    double result_ = 0.0;
    double output_ = 0.0;
    double outputGain_ = 1.0;
};
