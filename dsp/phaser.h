#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "dsp/bi_quad.h"
#include "dsp/modulation_lfo.h"

// One channel of the phaser: six first-order all-pass stages in series, each swept between its
// own break frequencies by an LFO (position = (depth x LFO)^2), with feedback from the last stage
// and a wet/dry mix. A loop too slow to settle (high feedback with every stage low, where each
// holds low frequencies longest) feeds back through loop_bound::bound.
class CPhaser
{
public:
    static constexpr int kStageCount = 6;
    // Break frequencies are held below this fraction of the sample rate so tan() stays positive.
    static constexpr double kMaxBreakFraction = 0.499;
    static constexpr double kOutputFloor = 1e-37; // the stages' own gate level

    CPhaser(int sampleRate, int lfoTableSize);
    // Ratios: lower and upper of stages 2 to 6, in that order.
    CPhaser(double baseMinHz, double baseMaxHz, const std::array<double, 10>& ratios,
            int sampleRate, int lfoTableSize);

    void setDefaults();
    void prepare(double rateHz, double depth, int lfoWaveform, int wideMode, double feedback,
                 double upperMultiplier, double lowerMultiplier, double spread, double wetMix);
    // As above, first re-designing for the host's sample rate.
    void prepare(int sampleRate, double rateHz, double depth, int lfoWaveform, int wideMode,
                 double feedback, double upperMultiplier, double lowerMultiplier, double spread,
                 double wetMix);
    void setSampleRate(int sampleRate);

    void updateFrequencyRange(double lowerMultiplier, double upperMultiplier, double spread);
    void setFrequencyRange(double lowerMultiplier, double upperMultiplier, double spread);
    void setLowerMultiplier(double value);
    void setUpperMultiplier(double value);
    void setSpread(double value);
    void setRate(double rateHz);
    void setDepth(double value) { depth = value; }
    void setFeedback(double value)
    {
        feedback = value;
        selectLoop();
    }
    void setWetMix(double value) { wetMix = value; }
    void setWideMode(int on) { wideMode = on; }
    void setLfoWaveform(int waveform);

    void setAllPassCoefficients(double frequency, BiQuad* stage) const;
    static double sweepFrequency(double v, double min, double max);
    void sweep(double v);

    double process(double x);
    // As process(x); a stage whose break frequency `partner` has just been designed for (the
    // other channel of a pair, same sweep) takes the partner's coefficients instead of a tan().
    double process(double x, const CPhaser& partner);
    double getOutput() const { return output; }

    // Frames taken through the pair at a time by processFrames.
    static constexpr int kRunChunk = 64;
    // n frames of a pair, frame by frame exactly as left.process(frame.left) followed, with a
    // right object, by right->process(frame.right, left); each output replaces its input.
    // Without a right object (mono) the right slot takes the left output.
    template <class Frame>
    static void processFrames(CPhaser& left, CPhaser* right, Frame* frames, int n);

    int32_t getSampleRate() const { return sampleRate; }
    double getStageMinHz(int stage) const { return stageRanges[stage][0]; }
    double getStageMaxHz(int stage) const { return stageRanges[stage][1]; }
    const BiQuad& getStage(int stage) const { return stages[stage]; }
    const CModulationLfo& getLfo() const { return lfo; }
    // True when the fed-back signal runs through loop_bound::bound.
    bool isLoopBounded() const { return loopBounded; }

private:
    void clearState();
    void invalidateSweep();
    void selectLoop();
    void sweepWith(double v, const CPhaser* partner);
    bool takePartnerSweep(double v, const CPhaser& partner);
    void designStage(int k, double breakHz, const CPhaser* partner);
    double run(double x, const CPhaser* partner);
    void advanceSweep(const CPhaser* partner);
    double filter(double x);
    double wetWeight() const { return (wideMode == 0) ? wetMix * 0.5 : wetMix; }
    // processFrames over interleaved left/right samples, n <= kRunChunk.
    static void processPairs(CPhaser& left, CPhaser* right, double* pairs, int n);
    struct PairRun;

    const double pi = 3.141592653589793;
    int32_t lfoWaveform = 2;
    int32_t wideMode = 0;
    int32_t lfoBandLimited = 0;
    int32_t lfoUnipolar = 1;
    bool lfoInvert = false;
    int32_t lfoTableSize;
    double baseMinHz = 16.0;
    double baseMaxHz = 1600.0;
    std::array<std::array<double, 2>, kStageCount - 1> stageRatios{
        {{2.0625, 2.0625}, {3.0, 3.0}, {6.125, 6.125}, {10.0, 10.0}, {13.75, 13.75}}};
    std::array<std::array<double, 2>, kStageCount> stageRanges{{{16.0, 1600.0},
                                                                {33.0, 3300.0},
                                                                {48.0, 4800.0},
                                                                {98.0, 9800.0},
                                                                {160.0, 16000.0},
                                                                {220.0, 22000.0}}};
    double rateHz = 0.5;
    double depth = 1.0;
    double upperMultiplier = 1.0;
    double lowerMultiplier = 1.0;
    double spread = 1.0;
    double feedback = 0.0;
    bool loopBounded = false;
    double wetMix = 0.5;
    double lastStageOutput = 0.0;
    int32_t sampleRate;
    double output = 0.0;
    double lastSweep; // sweep value the coefficients were computed for; NaN when stale
    // Fixed between range and rate changes: each stage's max - min, and the highest break.
    std::array<double, kStageCount> stageSpans{};
    double highestBreakHz = 0.0;
    // Held break frequency each stage was designed for; NaN when stale.
    std::array<double, kStageCount> stageBreakHz{};
    CModulationLfo lfo;
    std::array<BiQuad, kStageCount> stages;
};

template <class Frame>
void CPhaser::processFrames(CPhaser& left, CPhaser* right, Frame* frames, int n)
{
    double pairs[2 * kRunChunk];
    for (int start = 0; start < n; start += kRunChunk)
    {
        Frame* f = frames + start;
        const int count = std::min(kRunChunk, n - start);
        for (int i = 0; i < count; ++i)
        {
            pairs[2 * i] = f[i].left;
            pairs[2 * i + 1] = right ? f[i].right : f[i].left;
        }
        processPairs(left, right, pairs, count);
        for (int i = 0; i < count; ++i)
        {
            f[i].left = pairs[2 * i];
            f[i].right = pairs[2 * i + (right ? 1 : 0)];
        }
    }
}
