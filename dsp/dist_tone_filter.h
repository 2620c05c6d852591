#pragma once

#include "dsp/circuit_biquad.h"

// The distortion pedal's tone network: tone pot, slope control and 26 circuit types, each a
// first- or second-order analog prototype. Any other type is silent and clears the state.
class CDistToneFilter : public CCircuitBiquad
{
public:
    static constexpr int kTypeCount = 26;
    static constexpr double kOutputGain = 1.136;
    static constexpr double kQuietOutputGain = 0.7; // types 20, 21, 23 and 24
    static constexpr double kGuardLevel = 1e-18;

    // Designs type 0 with the flag at 0 and the slope at 1.0.
    CDistToneFilter(double tonePot, int sampleRate, int channel);

    void init(int type, int capFlag, double tonePot, double slopeShift, int sampleRate);
    // Replaces the coefficients and the output gain for the type; keeps the state. capFlag 1
    // doubles the capacitors marked as scalable; slopeShift scales the slope resistor.
    void design(int type, int capFlag, double tonePot, double slopeShift, int sampleRate);
    // A silent filter with zero state.
    void setDefaults();

    double process(double x) { return step(x, kGuardLevel); }
    // n frames of two channels, interleaved (left, right), in place: as process() frame by
    // frame, left before right.
    static void processRun(CDistToneFilter& left, CDistToneFilter& right, double* frames, int n)
    {
        runPair(left, right, frames, n, kGuardLevel);
    }
    // n samples of this channel in place, as process() one by one.
    void processRun(double* samples, int n) { runMono(samples, n, kGuardLevel); }
    // Both channels stepped together, for a chain that runs its stages frame by frame.
    static Pair pair(CDistToneFilter& left, CDistToneFilter& right)
    {
        return Pair(left, right, kGuardLevel);
    }
};
