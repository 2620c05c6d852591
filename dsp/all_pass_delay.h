#pragma once

#include "dsp/circular_delay.h"

// Schroeder all-pass section: y = (1 - g^2) d - g x with d = the stored value D samples ago,
// storing g d + x.
class CAllPassDelay : public CCircularDelay
{
public:
    CAllPassDelay(int sampleRate, double delaySamples, double gain)
        : CCircularDelay(sampleRate, delaySamples, gain)
    {
    }

    double process(double x);
};
