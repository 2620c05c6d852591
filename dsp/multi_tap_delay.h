#pragma once

#include <array>

#include "dsp/line_memory.h"

#include "dsp/loop_bound.h"

// Multi-tap echo for one channel: eleven taps at fixed fractions of one delay time, with weights
// falling from 0.5 to 0.01, summed into one echo that is fed back and mixed onto the full dry
// signal.
class CMultiTapDelay
{
public:
    static constexpr int kTapCount = 11;

    // Allocates two seconds of line at sampleRate, then setParameters.
    CMultiTapDelay(int sampleRate, double delayMs, double feedbackPct, double wetPct);

    // Follows a new host rate: re-sizes the line (allocates; call while preparing, never while
    // processing) and re-places the taps for the current delay time, which restarts the line empty.
    void setSampleRate(int sampleRate);

    // Restarts the line empty. Delays are clamped to [0, 4 s) (the longest tap sits at half the
    // delay); a non-finite setting counts as 0.
    void setParameters(double delayMs, double feedbackPct, double wetPct);
    // Changes only the mix; the echoes in the line carry on.
    void setWetMix(double wetPct);

    void process(double x);
    double getOutput() const { return output_; }
    // n frames through left and, unless it is null (mono), right, in place: each sample becomes
    // that line's getOutput(), as n process calls on each would leave it.
    static void processFrames(CMultiTapDelay& left, CMultiTapDelay* right, double* leftSamples,
                              double* rightSamples, int n);

    // Samples behind the input at which tap k reads.
    int getTapOffset(int k) const { return tapOffset_[k]; }
    // True when the loop runs bounded: feedback at or beyond the stable limit, or so close below it
    // that the echo would take more than loop_bound::kLongestSettleSeconds to settle.
    bool isLoopBounded() const { return loopBounded_; }
    int getSampleRate() const { return sampleRate_; }

    // Steady-signal gain of the eleven taps together: feedback below 1 / kTapWeightSum decays.
    static constexpr double kTapWeightSum = 1.625;
    // In a bounded loop the recirculated signal passes unchanged up to kLoopKnee and eases
    // toward kLoopCeiling above it (loop_bound::bound), so a runaway echo settles near full scale.
    static constexpr double kLoopKnee = loop_bound::kKnee;
    static constexpr double kLoopCeiling = loop_bound::kCeiling;
    static double boundLoop(double v);

private:
    static constexpr int kRunPiece = 256; // samples per piece of a run: the echoes' scratch

    // One channel's run in place.
    void processRun(double* samples, int n);
    // A piece of a run no longer than the shortest tap, so that every tap reads values stored
    // before the piece.
    void processPiece(double* samples, int n);
    // The echo sums of the next n samples, each as process sums it.
    void sumTaps(double* e, int n) const;

    // Places the taps for delayMs_ and clears the line.
    void restart();
    // The samples the taps read, with the write position at w.
    void readTaps(const double* line, int w, double (&v)[kTapCount]) const;

    LineMemory<double> buffer_{LineMemory<double>::kWhole};
    std::array<int, kTapCount> tapOffset_{};
    // The write position wraps here (the longest tap plus one, at most the line): every tap
    // still reads what was stored its offset ago, and the working set stays small.
    int wrapLength_ = 1;
    int writeIndex_ = 0;
    int sampleRate_ = 0;
    double delayMs_ = 0.0;
    double feedback_ = 0.0;
    bool loopBounded_ = false;
    double wetMix_ = 0.0;
    double delaySamples_ = 0.0;
    double output_ = 0.0;
};
