#pragma once

#include <cstdint>

// Meter envelope detector: peak, mean-square or RMS, with attack and release one-pole
// coefficients and an optional decibel output.
class CEnvelopeDetector
{
public:
    static constexpr int32_t kDetectPeak = 0;
    static constexpr int32_t kDetectMeanSquare = 1;
    static constexpr int32_t kDetectRms = 2;
    // exp(K / (T * rate)) reaches 1 % (digital) or the analog RC point of a step in T ms.
    static constexpr double kAnalogTimeConstant = -1002.39343;
    static constexpr double kDigitalTimeConstant = -4605.17019;
    static constexpr float kLogFloorDb = -96.0f;

    int32_t reservedValue = 0;
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float attackTimeMs = 0.0f;
    float releaseTimeMs = 0.0f;
    float sampleRate = 44100.0f;
    float envelope = 0.0f; // kept within 0..1
    int32_t detectMode = kDetectPeak;
    bool analogTimeConstant = false;
    bool logOutput = false;

    CEnvelopeDetector() = default;
    ~CEnvelopeDetector() = default;

    void init(float sampleRate, float attackMs, float releaseMs, bool analogTimeConstant,
              int32_t detectMode, bool logOutput);
    void setAttackTime(float ms);
    void setReleaseTime(float ms);
    void setAnalogTimeConstant(bool analog);
    float process(float input);

private:
    float coefficientFor(float timeMs) const;
};
