#pragma once

#include <cstdint>

#include "dsp/all_pass_delay.h"
#include "dsp/delay_line.h"

// One channel of a Schroeder reverberator: four feedback combs in parallel on the input, their
// sum through two all-pass sections in series. Delays are in samples (integer part used).
class CReverb
{
public:
    CReverb(int sampleRate, double comb1Delay, double comb1Gain, double comb2Delay,
            double comb2Gain, double comb3Delay, double comb3Gain, double comb4Delay,
            double comb4Gain, double allPass1Delay, double allPass1Gain, double allPass2Delay,
            double allPass2Gain);

    // Restarts every line from silence.
    void setParameters(double comb1Delay, double comb1Gain, double comb2Delay, double comb2Gain,
                       double comb3Delay, double comb3Gain, double comb4Delay, double comb4Gain,
                       double allPass1Delay, double allPass1Gain, double allPass2Delay,
                       double allPass2Gain);
    // Keeps the tail already in the lines.
    void setGains(double comb1Gain, double comb2Gain, double comb3Gain, double comb4Gain,
                  double allPass1Gain, double allPass2Gain);
    // Effective at the lines' next positioning (setParameters, clear or reset).
    void setDelays(double comb1Delay, double comb2Delay, double comb3Delay, double comb4Delay,
                   double allPass1Delay, double allPass2Delay);
    void prepare(int sampleRate, double comb1Delay, double comb1Gain, double comb2Delay,
                 double comb2Gain, double comb3Delay, double comb3Gain, double comb4Delay,
                 double comb4Gain, double allPass1Delay, double allPass1Gain, double allPass2Delay,
                 double allPass2Gain);
    void setSampleRate(int sampleRate);
    void setBufferLength(int length);
    void clear();
    void reset();

    double process(double x);
    double getOutput() const { return output; }
    // n frames through left and, unless it is null (mono), right: out holds each sample's
    // getOutput(), as n process calls on each would leave it. Outputs do not overlap inputs.
    static void processFrames(CReverb& left, CReverb* right, const double* leftIn,
                              const double* rightIn, double* leftOut, double* rightOut, int n);

    int32_t getSampleRate() const { return sampleRate; }

private:
    static constexpr int kRunPiece = 256; // frames per piece of a run: the stages' scratch

    // One channel's run, stage by stage over pieces of the run.
    void processRun(const double* x, double* y, int n);

    template <class Action>
    void forEachLine(Action action)
    {
        action(comb1), action(comb2), action(comb3), action(comb4);
        action(allPass1), action(allPass2);
    }

    CDelayLine comb1, comb2, comb3, comb4;
    CAllPassDelay allPass1, allPass2;
    int32_t bufferLength;
    int32_t sampleRate;
    double comb1Delay, comb2Delay, comb3Delay, comb4Delay, allPass1Delay, allPass2Delay;
    double comb1Gain, comb2Gain, comb3Gain, comb4Gain, allPass1Gain, allPass2Gain;
    double output = 0.0;
};
