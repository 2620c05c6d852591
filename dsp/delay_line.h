#pragma once

#include "dsp/circular_delay.h"

// Feedback comb: y = x + gain * y[n - D], D the integer part of the delay in samples.
class CDelayLine : public CCircularDelay
{
public:
    CDelayLine(int sampleRate, double delaySamples, double gain)
        : CCircularDelay(sampleRate, delaySamples, gain)
    {
    }

    double process(double x);
};
