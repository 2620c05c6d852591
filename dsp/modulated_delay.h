#pragma once

#include <cstdint>

#include "dsp/fractional_delay.h"
#include "dsp/modulation_lfo.h"

// One channel of the flanger (mode 0), vibrato (mode 1) or chorus (mode 2): a fractional delay
// whose delay time an LFO sweeps every sample between the mode's minimum and maximum.
class CModulatedDelay
{
public:
    enum Mode : int32_t
    {
        kFlanger = 0,
        kVibrato = 1,
        kChorus = 2
    };

    CModulatedDelay(int sampleRate, int lfoTableSize, int bufferLength, int mode);
    CModulatedDelay(int sampleRate, int lfoTableSize);

    void setDefaults();
    // The swept delay and the output back to zero, as built; reset then clears the line and
    // restarts the LFO.
    void restart()
    {
        delayMs = 0.0;
        output = 0.0;
    }
    void reset(int sampleRate, double rateHz, double depth, int lfoWaveform, int wideMode,
               double feedback, double wetMix, int mode);
    void rebuild(double rateHz, double depth, int lfoWaveform, int wideMode, double feedback,
                 double wetMix);
    void prepare(int sampleRate, double rateHz, double depth, int lfoWaveform, int wideMode,
                 double feedback, double wetMix, int mode);

    void setMode(int mode);
    void setRate(double rateHz);
    void setDepth(double value) { depth = value; }
    void setLfoWaveform(int waveform);
    void setWideMode(int on) { wideMode = on; }
    void setFeedback(double value);
    void setWetMix(double value);
    void setSampleRate(int sampleRate);
    void setBufferLength(int length);
    void setDelayMs(double ms);

    double delayForLfo(double lfoValue) const
    {
        double ms = depth * lfoValue * (maxDelayMs - minDelayMs) + minDelayMs;
        if (mode != kVibrato)
            ms += delayOffsetMs;
        return ms;
    }
    double process(double x)
    {
        delayMs = delayForLfo(lfo.step(wideMode == 1));
        delay.setDelayMs(delayMs);
        output = delay.process(x);
        return output;
    }
    double getOutput() const { return output; }
    // process() for each of n samples, in place.
    void processRun(double* samples, int n);
    // processRun of a stereo pair (two distinct objects): left over leftSamples, right over
    // rightSamples.
    static void processPairRun(CModulatedDelay& left, CModulatedDelay& right, double* leftSamples,
                               double* rightSamples, int n);

    int32_t getMode() const { return mode; }
    int32_t getSampleRate() const { return sampleRate; }
    double getDelayMs() const { return delayMs; }
    double getMinDelayMs() const { return minDelayMs; }
    double getMaxDelayMs() const { return maxDelayMs; }
    const CModulationLfo& getLfo() const { return lfo; }
    const CFractionalDelay& getDelay() const { return delay; }

    double delayOffsetMs = 0.0; // written directly by the owner; added outside vibrato mode

private:
    static constexpr int kRunChunk = 64; // samples whose delay times are worked out together

    void delaysForLfo(double* values, int n) const;
    static void delaysForLfoPair(const CModulatedDelay& left, const CModulatedDelay& right,
                                 double* values, int n);
    void applySampleRate(int sampleRate);
    void rebuildLfoAndDelay();

    int32_t lfoWaveform = 2;
    int32_t wideMode = 0;
    int32_t lfoBandLimited = 0;
    int32_t lfoUnipolar = 1;
    int32_t mode;
    bool lfoInvert = false;
    int32_t lfoTableSize;
    double rateHz = 0.18;
    double depth = 0.5;
    double feedback = 0.0;
    double wetMix = 0.5;
    double delayMs = 0.0;
    int32_t bufferLength;
    int32_t sampleRate;
    double output = 0.0;
    double minDelayMs = 0.0;
    double maxDelayMs = 0.0;
    CModulationLfo lfo;
    CFractionalDelay delay;
};
