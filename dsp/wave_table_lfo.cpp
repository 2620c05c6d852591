/*
 * Fills the seven one-cycle tables at construction: exact sine, saw, triangle and square, plus
 * band-limited versions summed from a few harmonics and scaled to a peak of 1. reset restarts both
 * phases and recomputes the increment, in table points per sample, from rateHz and sampleRate.
 */
#include "dsp/wave_table_lfo.h"

#include <cmath>

namespace
{

constexpr double kPi = 3.141592653589793;
constexpr int kN = CWaveTableLfo::kTableSize;

void normalise(float* table)
{
    // Scales the table so that its largest value becomes exactly 1.
    float peak = table[0];
    for (int i = 1; i < kN; ++i)
        if (table[i] > peak)
            peak = table[i];
    for (int i = 0; i < kN; ++i)
        table[i] /= peak;
}

} // namespace

CWaveTableLfo::CWaveTableLfo()
{
    for (int i = 0; i < kN; ++i)
    {
        // Argument rounded through single precision, each term in double, running sum in float.
        const double x = static_cast<double>(static_cast<float>(i) * (1.0f / kN)) * 2.0 * kPi;
        sineTable[i] = static_cast<float>(std::sin(x));
        // The saw rises from 0 to 511/512 over the first half, then from -511/512 back to 0 at the
        // last point.
        sawTable[i] = (i < kN / 2) ? static_cast<float>(i) / (kN / 2)
                                   : static_cast<float>(i - kN / 2 + 1) / (kN / 2) - 1.0f;
        if (i < kN / 4)
            triangleTable[i] = static_cast<float>(i) / (kN / 4);
        else if (i < 3 * kN / 4)
            triangleTable[i] = 1.0f - static_cast<float>(i - kN / 4) / (kN / 4);
        else
            triangleTable[i] = static_cast<float>(i - 3 * kN / 4) / (kN / 4) - 1.0f;
        squareTable[i] = (i < kN / 2) ? 1.0f : -1.0f;

        float saw = 0.0f;
        for (int h = 1; h <= 6; ++h)
            saw += ((h % 2) ? 1.0 : -1.0) * std::sin(h * x) / h;
        bandLimitedSawTable[i] = saw;

        float triangle = 0.0f;
        for (int h = 1, sign = 1; h <= 7; h += 2, sign = -sign)
            triangle += sign * std::sin(h * x) / (h * h);
        bandLimitedTriangleTable[i] = triangle;

        float square = 0.0f;
        for (int h = 1; h <= 7; h += 2)
            square += std::sin(h * x) / h;
        bandLimitedSquareTable[i] = square;
    }
    normalise(bandLimitedSawTable);
    normalise(bandLimitedTriangleTable);
    normalise(bandLimitedSquareTable);
    increment = computeIncrement();
}

float CWaveTableLfo::computeIncrement() const
{
    // At 440 Hz and 44100 Hz this gives 440 · 1024 / 44100 ≈ 10.22 points per sample; a sample
    // rate of 0 or below yields 0, and the phase stands still.
    return sampleRate > 0 ? rateHz * static_cast<float>(kN) / static_cast<float>(sampleRate) : 0.0f;
}

bool CWaveTableLfo::reset()
{
    phase = 0.0f;
    quadraturePhase = kQuadratureStart;
    increment = computeIncrement();
    return true;
}

// Folds a position more than one table length outside back in; NaN restarts at 0.
float CWaveTableLfo::foldPhase(float position)
{
    position = std::fmod(position, static_cast<float>(kN));
    if (position < 0.0f)
        position += static_cast<float>(kN);
    // A negative position just below 0 can round to exactly 1024 after the addition, and NaN fails
    // both tests; either case returns 0.
    return (position >= 0.0f && position < static_cast<float>(kN)) ? position : 0.0f;
}
