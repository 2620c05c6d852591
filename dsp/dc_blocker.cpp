/*
 * Derives the pole from corner and rate; reset also zeroes the stored input and output.
 */
#include "dsp/dc_blocker.h"

void CDCBlocker::reset(double cutoffHz, double sampleRate)
{
    design(cutoffHz, sampleRate);
    lastInput_ = 0.0;
    lastOutput_ = 0.0;
}

void CDCBlocker::design(double cutoffHz, double sampleRate)
{
    pole_ = 1.0 - cutoffHz * kTwoPi / sampleRate;
}
