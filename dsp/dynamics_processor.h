#pragma once

#include <memory>

#include "dsp/env_follower_rms.h"

// Compressor, limiter, expander and gate for one channel. An RMS detector measures the level of a
// detector signal (the channel or a side chain) in dB; a static gain computer turns it into a
// gain, never above 0 dB; the channel is scaled by that gain and an output gain.
class CDynamicsProcessor
{
public:
    enum Type
    {
        kCompressor = 0,
        kLimiter = 1,
        kExpander = 2,
        kGate = 3
    };

    CDynamicsProcessor(int sampleRate, double inputGainDb, double thresholdDb, double attackMs,
                       double releaseMs, double ratio, double outputGainDb, double kneeWidthDb,
                       int processorType, int timeConstant);
    ~CDynamicsProcessor();

    CDynamicsProcessor(const CDynamicsProcessor&) = delete;
    CDynamicsProcessor& operator=(const CDynamicsProcessor&) = delete;

    // Stores the settings and re-times the detector; its envelope carries on.
    void prepare(int sampleRate, double inputGainDb, double thresholdDb, double attackMs,
                 double releaseMs, double ratio, double outputGainDb, double kneeWidthDb,
                 int processorType, int timeConstant);
    void setDefaults();

    double process(double x, double sideChain);
    double getOutput() const { return output_; }
    double getGainDb() const { return gainDb_; }
    double getGain() const { return gain_; }

    // Gain computers: gain in dB at level L for threshold T, knee width W and slope.
    static double compressorGainDb(double L, double T, double W, double slope);
    static double expanderGainDb(double L, double T, double W, double slope);

    // Settings the owner may also write directly; process reads them every sample.
    int processorType = kCompressor;
    int timeConstant = 1;   // the detector's analog flag
    double inputGain = 1.0; // linear; scales the detector input only
    double thresholdDb = 0.0;
    double ratio = 1.0;
    double outputGain = 1.0;  // linear
    double kneeWidthDb = 0.0; // 0: hard knee
    int sampleRate = 44100;

private:
    void store(int rate, double inputGainDb, double threshold, double ratioValue,
               double outputGainDb, double kneeWidth, int type, int timeMode);

    double gain_ = 1.0;
    double gainDb_ = 0.0;
    double output_ = 0.0;
    std::unique_ptr<EnvFollowerRMS> detector_;
};
