/*
 * Turns meter input into a smoothed level between 0 and 1. process rectifies the input, squaring
 * it for mean-square and RMS modes, then moves the stored envelope toward it with the attack or
 * release coefficient and clamps the result. When the log scale is on, it then maps the result
 * onto -60..0 dB. The coefficients are cached, and each setter that changes a time or the kind of
 * time constant recomputes them through coefficient.
 */
#include "editor/views/meter_envelope_detector.h"

#include <cmath>

namespace VSTGUI
{

namespace
{
constexpr float kSmallestNormal = 1.175494351e-38f;
constexpr double kFloorDb = -60.0;
constexpr float kPerDb = 0.016666668f; // 1 / 60
} // namespace

float CMeterEnvelopeDetector::coefficient(float ms) const
{
    // With ms 10 at 44100 and the digital constant, steps is 441000 and the result is
    // exp(-0.01044), about 0.9896. An ms of 0 gives exp of minus infinity, a coefficient of 0 that
    // follows the input at once.
    const double k = analogTimeConstant ? kAnalogTimeConstant : kDigitalTimeConstant;
    const float steps = ms * sampleRate; // single precision, as specified
    return static_cast<float>(std::exp(-k / static_cast<double>(steps)));
}

void CMeterEnvelopeDetector::init(float rate, float attack, float release, bool analog, int32 mode,
                                  bool log)
{
    sampleRate = rate;
    detectMode = mode;
    attackMs = attack;
    envelope = 0.f;
    analogTimeConstant = analog;
    logScale = log;
    // sampleRate and analogTimeConstant are stored above first, because coefficient reads both.
    attackCoefficient = coefficient(attackMs);
    releaseMs = release;
    releaseCoefficient = coefficient(releaseMs);
}

void CMeterEnvelopeDetector::setAttackTime(float ms)
{
    attackMs = ms;
    attackCoefficient = coefficient(attackMs);
}

void CMeterEnvelopeDetector::setReleaseTime(float ms)
{
    releaseMs = ms;
    releaseCoefficient = coefficient(releaseMs);
}

void CMeterEnvelopeDetector::setAnalogTimeConstant(bool analog)
{
    analogTimeConstant = analog;
    attackCoefficient = coefficient(attackMs);
    releaseCoefficient = coefficient(releaseMs);
}

float CMeterEnvelopeDetector::process(float input)
{
    float x = std::fabs(input);
    if (detectMode == kMeanSquare || detectMode == kRms)
        x = static_cast<float>(static_cast<double>(x) * static_cast<double>(x));
    // Equal input counts as falling. With c 0.99, envelope 0 and x 1, e is 0.99 * (0 - 1) + 1 =
    // 0.01.
    const float c = x > envelope ? attackCoefficient : releaseCoefficient;
    float e = c * (envelope - x) + x;
    if (e != 0.f && e > -kSmallestNormal && e < kSmallestNormal)
        e = 0.f;
    const float upper = static_cast<float>(std::fmin(static_cast<double>(e), 1.0));
    envelope = static_cast<float>(std::fmax(static_cast<double>(upper), 0.0));
    if (!logScale)
        return envelope;
    return toDecibelScale();
}

float CMeterEnvelopeDetector::toDecibelScale() const
{
    // In mean-square mode the logarithm is taken of the squared envelope itself. A value of r at
    // 0.1 gives -20 dB, and (-20 + 60) / 60 is about 0.667. Anything at or below -60 dB maps to 0.
    const float r = detectMode == kRms ? std::sqrt(envelope) : envelope;
    if (r <= 0.f)
        return 0.f;
    const float db = static_cast<float>(20.0 * std::log10(static_cast<double>(r)));
    const float floored = static_cast<float>(std::fmax(kFloorDb, static_cast<double>(db)));
    return (floored + 60.f) * kPerDb;
}

} // namespace VSTGUI
