#pragma once

#include "dsp/circuit_biquad.h"

// Second-order RC high-pass coupling stage whose level follows the pedal's volume pot. 17
// circuit types; any other type is silent and clears the state.
class CStageFilterB : public CCircuitBiquad
{
public:
    static constexpr int kTypeCount = 17;
    static constexpr double kOutputGain = 1.13;
    static constexpr double kGuardLevel = 1e-18;

    // The first argument is not read. Designs type 0 with the flag at 0 and the pot at 0.999.
    CStageFilterB(double unused, int sampleRate, int channel);

    void init(int type, int capFlag, double volumePot, int sampleRate);
    // Replaces the coefficients and keeps the state; capFlag 1 doubles both capacitors.
    void design(int type, int capFlag, double volumePot, int sampleRate);
    // A silent filter with zero state.
    void setDefaults();

    double process(double x) { return step(x, kGuardLevel); }
    // n frames of two channels, interleaved (left, right), in place: as process() frame by
    // frame, left before right.
    static void processRun(CStageFilterB& left, CStageFilterB& right, double* frames, int n)
    {
        runPair(left, right, frames, n, kGuardLevel);
    }
    // n samples of this channel in place, as process() one by one.
    void processRun(double* samples, int n) { runMono(samples, n, kGuardLevel); }
    // Both channels stepped together, for a chain that runs its stages frame by frame.
    static Pair pair(CStageFilterB& left, CStageFilterB& right)
    {
        return Pair(left, right, kGuardLevel);
    }
};
