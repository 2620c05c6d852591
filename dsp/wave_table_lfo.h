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
    // Inline: one step per sample of the tremolo.
    void process(float* output, float* quadratureOutput)
    {
        const float* table = selectTable();
        float value = readTable(table, phase);
        float quadrature = readTable(table, quadraturePhase);

        phase = wrapPhase(phase + increment);
        quadraturePhase = wrapPhase(quadraturePhase + increment);

        if (invert)
        {
            value = -value;
            quadrature = -quadrature;
        }
        if (unipolar == 1)
        {
            value = (value + 1.0f) * 0.5f;
            quadrature = (quadrature + 1.0f) * 0.5f;
        }
        *output = value;
        *quadratureOutput = quadrature;
    }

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
    const float* selectTable() const
    {
        switch (waveform)
        {
            case 1:
                return bandLimited ? bandLimitedSawTable : sawTable;
            case 2:
                return bandLimited ? bandLimitedTriangleTable : triangleTable;
            case 3:
                return bandLimited ? bandLimitedSquareTable : squareTable;
            default:
                return sineTable;
        }
    }

    static float readTable(const float* table, float position)
    {
        const int k = static_cast<int>(position);
        const float f = position - static_cast<float>(k);
        const int k1 = (k + 1 > kTableSize - 1) ? 0 : k + 1;
        return f * table[k1] + (1.0f - f) * table[k];
    }

    // One wrap per step covers every rate below the sample rate, either sign; anything else
    // (huge increments, NaN) goes to the slow fold.
    static float wrapPhase(float position)
    {
        constexpr float n = static_cast<float>(kTableSize);
        if (position >= n)
            position -= n;
        else if (position < 0.0f)
            position += n;
        if (position >= 0.0f && position < n)
            return position;
        return foldPhase(position);
    }
    static float foldPhase(float position);

    float computeIncrement() const;
};
