#pragma once

#include <cmath>

#include "dsp/circular_delay.h"

// Feedback comb: y = x + gain * y[n - D], D the integer part of the delay in samples.
class CDelayLine : public CCircularDelay
{
public:
    CDelayLine(int sampleRate, double delaySamples, double gain)
        : CCircularDelay(sampleRate, delaySamples, gain)
    {
    }

    // Inline: the reverb runs four of these per sample.
    double process(double x)
    {
        double y = (readIndex == writeIndex) ? x : recirculate(buffer[readIndex] * gain) + x;
        if (!std::isfinite(y))
            y = stopNonFinite();
        else if (std::fabs(y) < kFlushLevel)
            y = 0.0;
        output = y;
        buffer[writeIndex] = y;
        advance();
        return y;
    }
    // n samples of x through the comb into y (not overlapping x): the results of n process calls.
    void processRun(const double* x, double* y, int n);

private:
    // A NaN or overflow must not recirculate: the pending slots are silenced, 0 is stored.
    double stopNonFinite();
};
