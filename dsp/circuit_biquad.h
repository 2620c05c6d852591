#pragma once

#include "dsp/sample_guards.h"
#include "dsp/sse2_lanes.h"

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
    class Pair;

    double getOutput() const { return output_; }
    // The result of the last step before the output gain.
    double getResult() const { return result_; }
    int getType() const { return type_; }
    double getOutputGain() const { return outputGain_; }
    BiquadCoefficients getCoefficients() const { return {b0_, b1_, b2_, a0_, a1_, a2_}; }
    // The history, the last result and the output back to zero; the design stays.
    void clearHistory() { x1_ = x2_ = y1_ = y2_ = result_ = output_ = 0.0; }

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

    // n frames of two channels, interleaved (left, right), in place through `left` and `right`
    // as step() would run them frame by frame, left before right.
    static void runPair(CCircuitBiquad& left, CCircuitBiquad& right, double* frames, int n,
                        double guardLevel);
    // n samples of one channel in place, as step() would run them.
    void runMono(double* samples, int n, double guardLevel);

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

// Two channels' filters stepped together, the left in the low lane of an SSE2 register and the
// right in the high one. Each lane takes exactly the operations of step(), in its order; the
// state lives in registers until store(). With left and right the same object, both lanes run
// that one filter (their inputs must then be equal).
class CCircuitBiquad::Pair
{
public:
    Pair(CCircuitBiquad& left, CCircuitBiquad& right, double guardLevel)
        : left_(left)
        , right_(right)
        , guard_(_mm_set1_pd(guardLevel))
    {
        b0_ = lanes(&CCircuitBiquad::b0_);
        b1_ = lanes(&CCircuitBiquad::b1_);
        b2_ = lanes(&CCircuitBiquad::b2_);
        a1_ = lanes(&CCircuitBiquad::a1_);
        a2_ = lanes(&CCircuitBiquad::a2_);
        invA0_ = lanes(&CCircuitBiquad::invA0_);
        gain_ = lanes(&CCircuitBiquad::outputGain_);
        silentGain_ = _mm_mul_pd(_mm_setzero_pd(), gain_);
        x1_ = lanes(&CCircuitBiquad::x1_);
        x2_ = lanes(&CCircuitBiquad::x2_);
        y1_ = lanes(&CCircuitBiquad::y1_);
        y2_ = lanes(&CCircuitBiquad::y2_);
        result_ = lanes(&CCircuitBiquad::result_);
        output_ = lanes(&CCircuitBiquad::output_);
    }

    __m128d step(__m128d x)
    {
        x = admit(x);
        __m128d s = _mm_add_pd(_mm_mul_pd(b0_, x), _mm_mul_pd(b1_, x1_));
        s = _mm_add_pd(s, _mm_mul_pd(b2_, x2_));
        s = _mm_sub_pd(s, _mm_mul_pd(a1_, y1_));
        s = _mm_sub_pd(s, _mm_mul_pd(a2_, y2_));
        __m128d y = _mm_mul_pd(s, invA0_);
        const __m128d scaled = _mm_mul_pd(y, gain_);
        const __m128d audible = _mm_cmpgt_pd(_mm_and_pd(y, absMask()), guard_);
        // As in step(): a predictable branch keeps the guard out of the recursion's chain.
        if (_mm_movemask_pd(audible) == 3)
        {
            output_ = scaled;
        }
        else
        {
            y = _mm_and_pd(y, audible);
            output_ = sse2_lanes::select(audible, scaled, silentGain_);
        }
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        result_ = y;
        return output_;
    }

    // Writes the lanes' state back, the right first so that a shared object keeps the left.
    void store() const
    {
        storeLane(right_, 1);
        storeLane(left_, 0);
    }

private:
    __m128d lanes(double CCircuitBiquad::*m) const { return _mm_set_pd(right_.*m, left_.*m); }
    static __m128d absMask() { return _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff)); }
    static double lane(__m128d v, int k)
    {
        return k == 0 ? _mm_cvtsd_f64(v) : _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
    }

    // sample_guards::admitFinite per lane; samples beyond the limit are rare.
    static __m128d admit(__m128d x)
    {
        const __m128d limit = _mm_set1_pd(sample_guards::kInputLimit);
        if (_mm_movemask_pd(_mm_cmple_pd(_mm_and_pd(x, absMask()), limit)) == 3)
            return x;
        return _mm_set_pd(sample_guards::admitFinite(lane(x, 1)),
                          sample_guards::admitFinite(lane(x, 0)));
    }

    void storeLane(CCircuitBiquad& f, int k) const
    {
        f.x1_ = lane(x1_, k);
        f.x2_ = lane(x2_, k);
        f.y1_ = lane(y1_, k);
        f.y2_ = lane(y2_, k);
        f.result_ = lane(result_, k);
        f.output_ = lane(output_, k);
    }

    CCircuitBiquad& left_;
    CCircuitBiquad& right_;
    __m128d guard_;
    __m128d b0_, b1_, b2_, a1_, a2_, invA0_, gain_, silentGain_;
    __m128d x1_, x2_, y1_, y2_, result_, output_;
};
