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

    // The detector and the gain as built; the settings stay.
    void restart();

private:
    void store(int rate, double inputGainDb, double threshold, double ratioValue,
               double outputGainDb, double kneeWidth, int type, int timeMode);
    // The gain computer's dB result for the detector's current level.
    double computeGainDb();
    // Re-derives slope_, levelFree_ and quietBelow_ from the current settings.
    void refreshDerived();

    // Derived from processorType, ratio, thresholdDb and kneeWidthDb, which the owner may write
    // directly: process compares them with the values below and re-derives on any change.
    int derivedType_ = -1;
    double derivedRatio_ = 0.0, derivedThreshold_ = 0.0, derivedKnee_ = 0.0;
    double slope_ = 0.0;     // the gain computer's slope for the type
    bool levelFree_ = false; // slope 0: the gain is 0 dB whatever the level
    // Detector RMS levels above EnvFollower::kMinLevel and below this reduce nothing: they lie
    // under the knee of a compressor or limiter, so their dB value need not be computed.
    double quietBelow_ = 0.0;

    double gain_ = 1.0;
    double gainDb_ = 0.0;
    double output_ = 0.0;
    std::unique_ptr<EnvFollowerRMS> detector_;
};
