#pragma once

#include <cstdint>
#include <vector>

// Double-precision wavetable LFO of the modulated delays and the phaser: seven one-cycle tables
// of N points with linear interpolation and a quadrature output N/4 points ahead. Owners write
// the public settings directly and call updateIncrement() after a rate change.
class CModulationLfo
{
public:
    static constexpr int32_t kMinTableSize = 4;

    CModulationLfo(int tableSize, int sampleRate, double rateHz, bool invert, int waveform,
                   int bandLimited, int unipolar);

    void updateIncrement();
    void reset();
    void restart();
    // The same as constructing anew with these settings, keeping the tables' memory.
    void rebuild(int newSampleRate, double newRateHz, int newWaveform, int newBandLimited,
                 int newUnipolar);
    void setSampleRate(int rate) { sampleRate = rate; }
    void process(double* output, double* quadratureOutput)
    {
        const double* table = selectTable();
        const double value = read(table, phase);
        const double quadrature = read(table, quadraturePhase);
        advance();
        *output = shape(value);
        *quadratureOutput = shape(quadrature);
    }
    // One step of process() yielding only the output asked for (quadrature or main); the
    // other is not read, both phases advance the same.
    double step(bool quadrature)
    {
        const double value = read(selectTable(), quadrature ? quadraturePhase : phase);
        advance();
        return shape(value);
    }
    // step(quadrature) for each of n samples, the outputs into values.
    void stepRun(bool quadrature, double* values, int n);
    // stepRun of two LFOs side by side: values[2i] from a, values[2i + 1] from b.
    static void stepPairRun(CModulationLfo& a, bool aQuadrature, CModulationLfo& b,
                            bool bQuadrature, double* values, int n);

    const double pi = 3.141592653589793;
    const int32_t tableSize;
    std::vector<double> sineTable;
    std::vector<double> sawTable;
    std::vector<double> triangleTable;
    std::vector<double> squareTable;
    std::vector<double> bandLimitedSawTable;
    std::vector<double> bandLimitedTriangleTable;
    std::vector<double> bandLimitedSquareTable;

    double phase = 0.0;
    double quadraturePhase = 0.0;
    double increment = 0.0;
    int32_t sampleRate;
    double rateHz;
    bool invert = false; // the constructor's argument is deliberately not read
    int32_t waveform;    // 0 sine, 1 saw, 2 triangle, 3 square; others read the sine
    int32_t bandLimited;
    int32_t unipolar; // 1: outputs mapped from -1..1 to 0..1

private:
    const double* selectTable() const
    {
        switch (waveform)
        {
            case 1:
                return (bandLimited ? bandLimitedSawTable : sawTable).data();
            case 2:
                return (bandLimited ? bandLimitedTriangleTable : triangleTable).data();
            case 3:
                return (bandLimited ? bandLimitedSquareTable : squareTable).data();
            default:
                return sineTable.data();
        }
    }

    double read(const double* table, double position) const
    {
        return readTable(table, tableSize, position);
    }
    static double readTable(const double* table, int size, double position)
    {
        const int k = static_cast<int>(position);
        const double f = position - k;
        const int k1 = (k + 1 > size - 1) ? 0 : k + 1;
        return f * table[k1] + (1.0 - f) * table[k];
    }

    double wrap(double position) const { return wrapPosition(position, tableSize); }
    // One wrap per step covers every rate below the sample rate, either sign; anything else
    // (huge increments, NaN) goes to the slow fold.
    static double wrapPosition(double position, int size)
    {
        const double n = size;
        if (position >= n)
            position -= n;
        else if (position < 0.0)
            position += n;
        if (position >= 0.0 && position < n)
            return position;
        return fold(position, size);
    }
    static double fold(double position, int size);

    void advance()
    {
        phase = wrap(phase + increment);
        quadraturePhase = wrap(quadraturePhase + increment);
    }

    double shape(double value) const { return shapeValue(value, invert, unipolar == 1); }
    static double shapeValue(double value, bool inverted, bool toUnipolar)
    {
        if (inverted)
            value = -value;
        if (toUnipolar)
            value = (value + 1.0) * 0.5;
        return value;
    }
};
