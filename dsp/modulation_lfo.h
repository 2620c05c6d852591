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
    void process(double* output, double* quadratureOutput);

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
    const double* selectTable() const;
    double read(const double* table, double position) const;
    double wrap(double position) const;
};
