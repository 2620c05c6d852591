#pragma once

#include "dsp/circuit_biquad.h"

// First-order RC high-pass coupling stage of the pedal, 18 circuit types; any other type is
// silent and clears the state.
class CStageFilterC : public CCircuitBiquad
{
public:
    static constexpr int kTypeCount = 18;
    static constexpr double kOutputGain = 0.924;
    static constexpr double kGuardLevel = 1e-12;

    // Designs type 0 with the flag at 0.
    CStageFilterC(int sampleRate, int channel);

    // Replaces the coefficients and keeps the state; capFlag 1 doubles the capacitor.
    void design(int type, int capFlag, int sampleRate);
    // A silent filter with zero state.
    void setDefaults();

    double process(double x) { return step(x, kGuardLevel); }
    // n frames of two channels, interleaved (left, right), in place: as process() frame by
    // frame, left before right.
    static void processRun(CStageFilterC& left, CStageFilterC& right, double* frames, int n)
    {
        runPair(left, right, frames, n, kGuardLevel);
    }
    // n samples of this channel in place, as process() one by one.
    void processRun(double* samples, int n) { runMono(samples, n, kGuardLevel); }
    // Both channels stepped together, for a chain that runs its stages frame by frame.
    static Pair pair(CStageFilterC& left, CStageFilterC& right)
    {
        return Pair(left, right, kGuardLevel);
    }
};
