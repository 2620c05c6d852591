#pragma once

#include "editor/toolkit/types.h"

// The envelope a meter view shows: peak, mean-square or RMS detection with one-pole attack and
// release smoothing, and an optional decibel scale mapping -60..0 dB onto 0..1. Stepped once per
// draw of its meter; a plain value object.
namespace VSTGUI
{

class CMeterEnvelopeDetector
{
public:
    enum DetectMode : int32
    {
        kPeak = 0,
        kMeanSquare = 1,
        kRms = 2 // any other mode behaves as peak
    };

    // exp(-K / (ms * rate)): the distance to a constant input shrinks to 1 % (digital) or to
    // 36.7 % (analog) after ms milliseconds.
    static constexpr double kDigitalTimeConstant = 4605.17019;
    static constexpr double kAnalogTimeConstant = 1002.39343;

    CMeterEnvelopeDetector() = default;
    ~CMeterEnvelopeDetector() = default;

    void init(float sampleRate, float attackMs, float releaseMs, bool analogTimeConstant,
              int32 detectMode, bool logScale);
    void reset() { envelope = 0.f; }
    void setAttackTime(float ms);
    void setReleaseTime(float ms);
    void setAnalogTimeConstant(bool analog);
    // One step; the result lies in 0..1.
    float process(float input);

    int32 detectMode = kPeak;
    float attackCoefficient = 0.f;
    float releaseCoefficient = 0.f;
    float attackMs = 0.f;
    float releaseMs = 0.f;
    float sampleRate = 44100.f;
    float envelope = 0.f; // within 0..1 after every step
    bool analogTimeConstant = false;
    bool logScale = false;

private:
    float coefficient(float ms) const;
    float toDecibelScale() const;
};

} // namespace VSTGUI
