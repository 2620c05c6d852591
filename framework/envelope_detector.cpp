/*
 * Follows a signal's level for a meter. Each sample is rectified, and squared in the mean-square
 * and RMS modes. It is then smoothed by a one-pole filter that uses the attack coefficient while
 * the level rises and the release coefficient while it falls. The coefficients depend on the
 * sample rate, the times and the kind of time constant, so init and each setter recompute them.
 */
#include "framework/envelope_detector.h"

#include <cmath>

float CEnvelopeDetector::coefficientFor(float timeMs) const
{
    const double k = analogTimeConstant ? kAnalogTimeConstant : kDigitalTimeConstant;
    // Example: 10 ms at 44100 Hz with the digital constant gives exp(-4605.17 / 441000) ≈ 0.98961.
    const float samples = timeMs * sampleRate;
    return static_cast<float>(std::exp(k / static_cast<double>(samples)));
}

void CEnvelopeDetector::init(float rate, float attackMs, float releaseMs, bool analog, int32_t mode,
                             bool logarithmic)
{
    sampleRate = rate;
    attackTimeMs = attackMs;
    releaseTimeMs = releaseMs;
    analogTimeConstant = analog;
    detectMode = mode;
    logOutput = logarithmic;
    envelope = 0.0f;
    attackCoef = coefficientFor(attackTimeMs);
    releaseCoef = coefficientFor(releaseTimeMs);
}

void CEnvelopeDetector::setAttackTime(float ms)
{
    attackTimeMs = ms;
    attackCoef = coefficientFor(attackTimeMs);
}

void CEnvelopeDetector::setReleaseTime(float ms)
{
    releaseTimeMs = ms;
    releaseCoef = coefficientFor(releaseTimeMs);
}

void CEnvelopeDetector::setAnalogTimeConstant(bool analog)
{
    analogTimeConstant = analog;
    attackCoef = coefficientFor(attackTimeMs);
    releaseCoef = coefficientFor(releaseTimeMs);
}

float CEnvelopeDetector::process(float input)
{
    float x = std::fabs(input);
    if (detectMode == kDetectMeanSquare || detectMode == kDetectRms)
        x = static_cast<float>(static_cast<double>(x) * static_cast<double>(x));
    const float coef = x > envelope ? attackCoef : releaseCoef;
    float e = (envelope - x) * coef + x;
    if (std::fabs(e) < 1.175494351e-38f)
        e = 0.0f;
    // Written so that NaN lands on 0 and never sticks in the state.
    e = e > 1.0f ? 1.0f : (e > 0.0f ? e : 0.0f);
    envelope = e;

    // In RMS mode the state holds the mean square, so the root is taken only for the output. In
    // decibels, 0.5 reads about -6.02 and silence reads the floor.
    float output = detectMode == kDetectRms ? std::sqrt(e) : e;
    if (logOutput)
        output = output > 0.0f ? 20.0f * std::log10(output) : kLogFloorDb;
    return output;
}
