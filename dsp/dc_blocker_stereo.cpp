/*
 * Derives the shared pole from corner and rate; reset also zeroes both channels' stored samples.
 */
#include "dsp/dc_blocker_stereo.h"

void CDCBlockerStereo::reset(double cutoffHz, double sampleRate)
{
    design(cutoffHz, sampleRate);
    lastInput_ = Stereo{};
    lastOutput_ = Stereo{};
}

void CDCBlockerStereo::design(double cutoffHz, double sampleRate)
{
    pole_ = 1.0 - cutoffHz * kTwoPi / sampleRate;
}
