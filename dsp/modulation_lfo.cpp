#include "dsp/modulation_lfo.h"

#include <algorithm>
#include <cmath>

namespace
{

void normalise(std::vector<double>& table)
{
    const double peak = *std::max_element(table.begin(), table.end());
    for (double& value : table)
        value /= peak;
}

} // namespace

CModulationLfo::CModulationLfo(int size, int rate, double rate_hz, bool /*invert*/, int waveform_,
                               int bandLimited_, int unipolar_)
    : tableSize(std::max(size, kMinTableSize))
    , sineTable(tableSize)
    , sawTable(tableSize)
    , triangleTable(tableSize)
    , squareTable(tableSize)
    , bandLimitedSawTable(tableSize)
    , bandLimitedTriangleTable(tableSize)
    , bandLimitedSquareTable(tableSize)
    , sampleRate(rate)
    , rateHz(rate_hz)
    , waveform(waveform_)
    , bandLimited(bandLimited_)
    , unipolar(unipolar_)
{
    const int n = tableSize;
    for (int i = 0; i < n; ++i)
    {
        const double x = 2.0 * pi * i / n;
        sineTable[i] = std::sin(x);
        sawTable[i] = (i < n / 2) ? static_cast<double>(i) / (n / 2)
                                  : static_cast<double>(i - n / 2 + 1) / (n / 2) - 1.0;
        if (i < n / 4)
            triangleTable[i] = static_cast<double>(i) / (n / 4);
        else if (i < 3 * n / 4)
            triangleTable[i] = 1.0 - static_cast<double>(i - n / 4) / (n / 4);
        else
            triangleTable[i] = static_cast<double>(i - 3 * n / 4) / (n / 4) - 1.0;
        squareTable[i] = (i < n / 2) ? 1.0 : -1.0;
        bandLimitedSawTable[i] = std::sin(x) - std::sin(2 * x) / 2 + std::sin(3 * x) / 3 -
                                 std::sin(4 * x) / 4 + std::sin(5 * x) / 5 - std::sin(6 * x) / 6;
        bandLimitedTriangleTable[i] =
            std::sin(x) - std::sin(3 * x) / 9 + std::sin(5 * x) / 25 - std::sin(7 * x) / 49;
        bandLimitedSquareTable[i] =
            std::sin(x) + std::sin(3 * x) / 3 + std::sin(5 * x) / 5 + std::sin(7 * x) / 7;
    }
    normalise(bandLimitedSawTable);
    normalise(bandLimitedTriangleTable);
    normalise(bandLimitedSquareTable);
    reset();
}

void CModulationLfo::updateIncrement()
{
    increment = sampleRate > 0 ? tableSize * rateHz / sampleRate : 0.0;
}

void CModulationLfo::reset()
{
    restart();
    updateIncrement();
}

void CModulationLfo::restart()
{
    phase = 0.0;
    quadraturePhase = tableSize / 4;
}

// Folds a position more than one table length outside back in; NaN restarts at 0.
double CModulationLfo::fold(double position, int size)
{
    const double n = size;
    position = std::fmod(position, n);
    if (position < 0.0)
        position += n;
    return (position >= 0.0 && position < n) ? position : 0.0;
}

void CModulationLfo::rebuild(int newSampleRate, double newRateHz, int newWaveform,
                             int newBandLimited, int newUnipolar)
{
    sampleRate = newSampleRate;
    rateHz = newRateHz;
    invert = false;
    waveform = newWaveform;
    bandLimited = newBandLimited;
    unipolar = newUnipolar;
    reset();
}

// The settings cannot change within a run, so they are read once; the phases stay in registers.
void CModulationLfo::stepRun(bool quadrature, double* values, int n)
{
    const double* table = selectTable();
    const int size = tableSize;
    const double step = increment;
    const bool inverted = invert;
    const bool toUnipolar = unipolar == 1;
    double main = phase;
    double ahead = quadraturePhase;
    for (int i = 0; i < n; ++i)
    {
        double value = readTable(table, size, quadrature ? ahead : main);
        main = wrapPosition(main + step, size);
        ahead = wrapPosition(ahead + step, size);
        if (inverted)
            value = -value;
        if (toUnipolar)
            value = (value + 1.0) * 0.5;
        values[i] = value;
    }
    phase = main;
    quadraturePhase = ahead;
}
