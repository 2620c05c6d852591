#pragma once

#include "dsp/circuit_biquad.h"

// The distortion pedal's gain network around its 100 kOhm gain pot: a second-order high-pass
// whose high-frequency gain grows with the pot. 11 circuit types; any other type is silent.
class CDistGainFilter : public CCircuitBiquad
{
public:
    static constexpr int kTypeCount = 11;
    static constexpr double kOutputGain = 2.0;
    static constexpr double kGuardLevel = 1e-9;

    // The first argument is not read. Designs type 0 with the pot at 0.999.
    CDistGainFilter(double unused, int sampleRate, int channel);

    void init(int type, int capFlagA, int capFlagB, double gainPot, int sampleRate);
    // Replaces the coefficients and keeps the state. capFlagA doubles the capacitors, capFlagB
    // scales them by 0.1.
    void design(int type, int capFlagA, int capFlagB, double gainPot, int sampleRate);
    // A silent filter with zero state.
    void setDefaults();

    double process(double x) { return step(x, kGuardLevel); }
    // n frames of two channels, interleaved (left, right), in place: as process() frame by
    // frame, left before right.
    static void processRun(CDistGainFilter& left, CDistGainFilter& right, double* frames, int n)
    {
        runPair(left, right, frames, n, kGuardLevel);
    }
    // n samples of this channel in place, as process() one by one.
    void processRun(double* samples, int n) { runMono(samples, n, kGuardLevel); }
    // Both channels stepped together, for a chain that runs its stages frame by frame.
    static Pair pair(CDistGainFilter& left, CDistGainFilter& right)
    {
        return Pair(left, right, kGuardLevel);
    }
};
