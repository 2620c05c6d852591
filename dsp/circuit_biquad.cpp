/*
 * Designs the coefficients by the bilinear transform and runs blocks through Pair. Pair loads each
 * filter's coefficients and state into SSE2 lanes, steps frame by frame, and writes the state back
 * in store(). runMono puts one filter in both lanes, so its store writes the low lane last.
 */
#include "dsp/circuit_biquad.h"

void CCircuitBiquad::applyBilinear(const AnalogPrototype& p, int sampleRate)
{
    // At 44100 Hz, h is 88200, the factor of the bilinear substitution s = h (1 - z^-1) / (1 +
    // z^-1).
    const double h = 2.0 * sampleRate;
    if (p.n2 == 0.0 && p.d2 == 0.0)
    {
        b0_ = h * p.n1 + p.n0;
        b1_ = p.n0 - h * p.n1;
        b2_ = 0.0;
        a0_ = h * p.d1 + p.d0;
        a1_ = p.d0 - h * p.d1;
        a2_ = 0.0;
    }
    else
    {
        b0_ = p.n2 * h * h + p.n1 * h + p.n0;
        b1_ = 2.0 * p.n0 - 2.0 * p.n2 * h * h;
        b2_ = p.n2 * h * h - p.n1 * h + p.n0;
        a0_ = p.d2 * h * h + p.d1 * h + p.d0;
        a1_ = 2.0 * p.d0 - 2.0 * p.d2 * h * h;
        a2_ = p.d2 * h * h - p.d1 * h + p.d0;
    }
    invA0_ = 1.0 / a0_;
}

void CCircuitBiquad::silence()
{
    b0_ = b1_ = b2_ = 0.0;
    a0_ = invA0_ = 1.0;
    a1_ = a2_ = 0.0;
    x1_ = x2_ = y1_ = y2_ = 0.0;
    result_ = output_ = 0.0;
}

void CCircuitBiquad::clearAll(double outputGain)
{
    silence();
    outputGain_ = outputGain;
}

void CCircuitBiquad::runPair(CCircuitBiquad& left, CCircuitBiquad& right, double* frames, int n,
                             double guardLevel)
{
    Pair pair(left, right, guardLevel);
    for (int i = 0; i < n; ++i)
        _mm_storeu_pd(frames + 2 * i, pair.step(_mm_loadu_pd(frames + 2 * i)));
    pair.store();
}

void CCircuitBiquad::runMono(double* samples, int n, double guardLevel)
{
    Pair pair(*this, *this, guardLevel);
    for (int i = 0; i < n; ++i)
        samples[i] = _mm_cvtsd_f64(pair.step(_mm_set1_pd(samples[i])));
    pair.store();
}
