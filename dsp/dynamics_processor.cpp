#include "dsp/dynamics_processor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/sample_guards.h"

namespace
{

double fromDb(double db)
{
    return std::pow(10.0, db / 20.0);
}

// A margin far above the rounding of pow and log10, far below any audible difference.
constexpr double kQuietMarginDb = 1e-6;

// Bitwise equality: -0 differs from +0 (1 / ratio changes sign) and NaN matches itself.
bool sameBits(double a, double b)
{
    uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// min(0, v) that also maps NaN to 0 dB: NaN < 0 is false, so the first argument wins.
double capAtUnity(double v)
{
    return std::min(0.0, v);
}

} // namespace

CDynamicsProcessor::CDynamicsProcessor(int sampleRate, double inputGainDb, double thresholdDb,
                                       double attackMs, double releaseMs, double ratio,
                                       double outputGainDb, double kneeWidthDb, int processorType,
                                       int timeConstant)
    : detector_(std::make_unique<EnvFollowerRMS>())
{
    detector_->init(attackMs, releaseMs, sampleRate, timeConstant);
    store(sampleRate, inputGainDb, thresholdDb, ratio, outputGainDb, kneeWidthDb, processorType,
          timeConstant);
    detector_->setTimesAndMode(attackMs, releaseMs, sampleRate, timeConstant);
}

CDynamicsProcessor::~CDynamicsProcessor() = default;

void CDynamicsProcessor::prepare(int rate, double inputGainDb, double threshold, double attackMs,
                                 double releaseMs, double ratioValue, double outputGainDb,
                                 double kneeWidth, int type, int timeMode)
{
    store(rate, inputGainDb, threshold, ratioValue, outputGainDb, kneeWidth, type, timeMode);
    detector_->setTimesAndMode(attackMs, releaseMs, rate, timeMode);
}

void CDynamicsProcessor::restart()
{
    detector_->restart();
    derivedType_ = -1;
    gain_ = 1.0;
    gainDb_ = 0.0;
    output_ = 0.0;
}

void CDynamicsProcessor::store(int rate, double inputGainDb, double threshold, double ratioValue,
                               double outputGainDb, double kneeWidth, int type, int timeMode)
{
    sampleRate = rate;
    inputGain = fromDb(inputGainDb);
    thresholdDb = threshold;
    ratio = ratioValue;
    outputGain = fromDb(outputGainDb);
    kneeWidthDb = kneeWidth;
    processorType = type;
    timeConstant = timeMode;
}

void CDynamicsProcessor::setDefaults()
{
    inputGain = 1.0;
    thresholdDb = 0.0;
    ratio = 1.0;
    outputGain = 1.0;
    kneeWidthDb = 0.0;
    processorType = kCompressor;
    sampleRate = 44100;
    timeConstant = 1;
    detector_->init(1.0, 1.0, 44100, 1);
}

double CDynamicsProcessor::compressorGainDb(double L, double T, double W, double slope)
{
    double s = slope;
    if (W > 0.0 && T - W / 2.0 < L && L < T + W / 2.0)
    {
        // The slope grows along the line through (x0, 0) and (x1, slope).
        const double x0 = T - W / 2.0;
        const double x1 = std::min(0.0, T + W / 2.0);
        s = slope * (L - x0) / (x1 - x0);
    }
    return capAtUnity((T - L) * s);
}

double CDynamicsProcessor::expanderGainDb(double L, double T, double W, double slope)
{
    double s = slope;
    if (W > 0.0 && T - W / 2.0 < L && L < T + W / 2.0)
    {
        // The slope falls along the line through (x0, slope) and (x1, 0).
        const double x0 = T - W / 2.0;
        const double x1 = std::min(0.0, T + W / 2.0);
        s = slope * (L - x1) / (x0 - x1);
    }
    return capAtUnity((T - L) * s);
}

void CDynamicsProcessor::refreshDerived()
{
    derivedType_ = processorType;
    derivedRatio_ = ratio;
    derivedThreshold_ = thresholdDb;
    derivedKnee_ = kneeWidthDb;
    switch (processorType)
    {
        case kCompressor:
            slope_ = 1.0 - 1.0 / ratio;
            break;
        case kLimiter:
            slope_ = 1.0;
            break;
        case kExpander:
            slope_ = 1.0 / ratio - 1.0;
            break;
        default:
            slope_ = -1.0;
            break;
    }
    // With slope 0 every product (T - L) * s is 0 or NaN, both of which give 0 dB.
    levelFree_ = slope_ == 0.0 && processorType >= kCompressor && processorType <= kExpander;
    // A compressor or limiter reduces nothing at levels up to its knee (its threshold when hard).
    quietBelow_ = 0.0;
    if ((processorType == kCompressor || processorType == kLimiter) && slope_ > 0.0)
    {
        const double edge = kneeWidthDb > 0.0 ? thresholdDb - kneeWidthDb / 2.0 : thresholdDb;
        quietBelow_ = fromDb(edge - kQuietMarginDb);
    }
}

double CDynamicsProcessor::computeGainDb()
{
    const double L = detector_->getLevelDb();
    if (processorType == kCompressor || processorType == kLimiter)
        return compressorGainDb(L, thresholdDb, kneeWidthDb, slope_);
    return expanderGainDb(L, thresholdDb, kneeWidthDb, slope_);
}

double CDynamicsProcessor::process(double x, double sideChain)
{
    detector_->process(sideChain * inputGain);
    if (processorType != derivedType_ || !sameBits(ratio, derivedRatio_) ||
        !sameBits(thresholdDb, derivedThreshold_) || !sameBits(kneeWidthDb, derivedKnee_))
        refreshDerived();
    if (processorType >= kCompressor && processorType <= kGate) // any other keeps the last gain
    {
        const double rms = detector_->getLevel();
        if (levelFree_ || (rms > EnvFollower::kMinLevel && rms < quietBelow_))
            gainDb_ = 0.0;
        else
            gainDb_ = computeGainDb();
    }

    // 10^0 is exactly 1: skip the pow while nothing is being reduced.
    gain_ = gainDb_ == 0.0 ? 1.0 : std::pow(10.0, gainDb_ * 0.05);
    output_ = gain_ * outputGain * sample_guards::admit(x);
    return output_;
}
