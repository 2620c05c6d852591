#pragma once

#include <complex>

#include "dsp/line_memory.h"

// Feedback echo for a stereo sample (left in the real part, right in the imaginary part): one
// line, delayed by a whole number of samples, the same settings on both sides.
class CStereoDelay
{
public:
    using Sample = std::complex<double>;

    // Allocates two seconds of line at sampleRate, then setParameters.
    CStereoDelay(int sampleRate, double delayMs, double feedbackPercent, double wetPercent);

    // Follows a new host rate: re-sizes the line to two seconds at it (allocates; call while
    // preparing, never while processing) and re-applies the current delay time, which restarts
    // the line empty. Without memory for the new line the present one stays, and delays clamp
    // to it.
    void setSampleRate(int sampleRate);

    // 45 ms, feedback 30 %, wet 25 %, silent line.
    void reset();

    // Restarts the line empty. The delay is clamped to [0, 2 s), feedback to +-99 %, wet to
    // [0, 100] %; a non-finite setting counts as 0. A loop too slow to settle (a long delay at
    // high feedback) runs bounded: its echo passes unchanged up to full scale and is eased
    // below loop_bound::kCeiling beyond.
    void setParameters(double delayMs, double feedbackPercent, double wetPercent);

    void process(Sample x);
    Sample getOutput() const { return output_; }

    // Delay in whole samples.
    int getDelay() const { return delay_; }
    int getSampleRate() const { return sampleRate_; }
    // True when the echo fed back runs through loop_bound::bound.
    bool isLoopBounded() const { return loopBounded_; }

private:
    static constexpr double kMaxFeedback = 0.99;

    // Places the read index for delayMs_ and clears the line.
    void restart();

    LineMemory<Sample> buffer_{LineMemory<Sample>::kWhole};
    int readIndex_ = 0;
    int writeIndex_ = 0;
    bool wrapped_ = false; // writeIndex_ passed the end since the last clear
    int sampleRate_ = 0;
    double delayMs_ = 0.0;
    double feedback_ = 0.0;
    bool loopBounded_ = false;
    double wet_ = 0.0;
    double delaySamples_ = 0.0; // before truncation
    int delay_ = 0;
    Sample output_{};
};
