#pragma once

#include <cmath>

#include "dsp/circular_delay.h"

// Schroeder all-pass section: y = (1 - g^2) d - g x with d = the stored value D samples ago,
// storing g d + x (g d bounded in a bounded loop).
class CAllPassDelay : public CCircularDelay
{
public:
    CAllPassDelay(int sampleRate, double delaySamples, double gain)
        : CCircularDelay(sampleRate, delaySamples, gain)
    {
    }

    // Inline: the reverb runs two of these per sample.
    double process(double x)
    {
        const double d = buffer[readIndex];
        double y = (readIndex == writeIndex) ? x : (1.0 - gain * gain) * d - gain * x;
        double stored = recirculate(gain * d) + x;
        if (!std::isfinite(y) || !std::isfinite(stored))
        {
            y = stopNonFinite();
            stored = 0.0;
        }
        else
        {
            // The stored value recirculates, so it is flushed like the output.
            if (std::fabs(y) < kFlushLevel)
                y = 0.0;
            if (std::fabs(stored) < kFlushLevel)
                stored = 0.0;
        }
        output = y;
        buffer[writeIndex] = stored;
        advance();
        return y;
    }
    // n samples of x through the section into y (not overlapping x): the results of n process
    // calls.
    void processRun(const double* x, double* y, int n);

private:
    // A NaN or overflow must not recirculate: the pending slots are silenced, 0 is stored.
    double stopNonFinite();
};
