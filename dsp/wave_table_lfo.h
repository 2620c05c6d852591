#pragma once

#include <cstdint>

// Single-precision wavetable LFO (the tremolo's): seven one-cycle tables of 1024 points read with
// linear interpolation, plus a quadrature output a quarter cycle ahead. The owner writes the
// public settings directly and calls reset() before the first step and after a rate change.
class CWaveTableLfo
{
public:
    static constexpr int kTableSize = 1024;
    static constexpr float kQuadratureStart = kTableSize / 4;
    static constexpr int32_t kDefaultSampleRate = 44100;

    CWaveTableLfo();

    bool reset();
    void process(float* output, float* quadratureOutput);

    float sineTable[kTableSize];
    float sawTable[kTableSize];
    float triangleTable[kTableSize];
    float squareTable[kTableSize];
    float bandLimitedSawTable[kTableSize];
    float bandLimitedTriangleTable[kTableSize];
    float bandLimitedSquareTable[kTableSize];

    float phase = 0.0f;
    float quadraturePhase = kQuadratureStart;
    float increment = 0.0f;
    int32_t sampleRate = kDefaultSampleRate; // never unset: the constructor divides by it
    float rateHz = 440.0f;
    bool invert = false;
    int32_t waveform = 0; // 0 sine, 1 saw, 2 triangle, 3 square; others read the sine
    int32_t bandLimited = 0;
    int32_t unipolar = 0; // 1: outputs mapped from -1..1 to 0..1

private:
    const float* selectTable() const;
    float computeIncrement() const;
};
