#include "dsp/phaser.h"

#include <cmath>
#include <limits>

CPhaser::CPhaser(int rate, int tableSize)
    : lfoTableSize(tableSize)
    , sampleRate(rate)
    , lfo(tableSize, rate, 0.5, false, 2, 0, 1)
{
    setDefaults();
}

CPhaser::CPhaser(double minHz, double maxHz, const std::array<double, 10>& ratios, int rate,
                 int tableSize)
    : lfoTableSize(tableSize)
    , baseMinHz(minHz)
    , baseMaxHz(maxHz)
    , sampleRate(rate)
    , lfo(tableSize, rate, rateHz, lfoInvert, lfoWaveform, lfoBandLimited, lfoUnipolar)
{
    stageRanges[0] = {minHz, maxHz};
    for (int k = 0; k < kStageCount - 1; ++k)
    {
        stageRatios[k] = {ratios[2 * k], ratios[2 * k + 1]};
        stageRanges[k + 1] = {minHz * ratios[2 * k], maxHz * ratios[2 * k + 1]};
    }
    setDefaults();
}

// Also refreshes what the sweep takes from the ranges and the rate.
void CPhaser::invalidateSweep()
{
    lastSweep = std::numeric_limits<double>::quiet_NaN();
    for (int k = 0; k < kStageCount; ++k)
        stageSpans[k] = stageRanges[k][1] - stageRanges[k][0];
    highestBreakHz = kMaxBreakFraction * sampleRate;
    stageBreakHz.fill(std::numeric_limits<double>::quiet_NaN());
}

void CPhaser::clearState()
{
    for (BiQuad& stage : stages)
        stage.init();
    lastStageOutput = 0.0;
}

void CPhaser::setDefaults()
{
    lfoWaveform = 2;
    wideMode = 0;
    lfoBandLimited = 0;
    lfoUnipolar = 1;
    lfoInvert = false;
    rateHz = 0.5;
    depth = 1.0;
    upperMultiplier = 1.0;
    lowerMultiplier = 1.0;
    spread = 1.0;
    feedback = 0.0;
    wetMix = 0.5;
    // Same as a newly built LFO and newly built stages, without giving up their memory.
    lfo.rebuild(sampleRate, rateHz, lfoWaveform, lfoBandLimited, lfoUnipolar);
    for (BiQuad& stage : stages)
        stage = BiQuad();
    clearState();
    invalidateSweep();
}

void CPhaser::prepare(double rateHz_, double depth_, int waveform, int wide, double feedback_,
                      double upper, double lower, double spread_, double wetMix_)
{
    clearState();
    rateHz = rateHz_;
    depth = depth_;
    lfoWaveform = waveform;
    wideMode = wide;
    feedback = feedback_;
    upperMultiplier = upper;
    lowerMultiplier = lower;
    spread = spread_;
    wetMix = wetMix_;
    updateFrequencyRange(lower, upper, spread_);
    lfo.setSampleRate(sampleRate);
    lfo.rateHz = rateHz;
    lfo.updateIncrement();
    lfo.restart();
    lfo.unipolar = lfoUnipolar;
    lfo.bandLimited = lfoBandLimited;
    lfo.waveform = lfoWaveform;
}

void CPhaser::prepare(int rate, double rateHz_, double depth_, int waveform, int wide,
                      double feedback_, double upper, double lower, double spread_, double wetMix_)
{
    setSampleRate(rate);
    prepare(rateHz_, depth_, waveform, wide, feedback_, upper, lower, spread_, wetMix_);
}

void CPhaser::setSampleRate(int rate)
{
    sampleRate = rate;
    lfo.setSampleRate(rate);
    lfo.updateIncrement();
    invalidateSweep();
}

void CPhaser::updateFrequencyRange(double lower, double upper, double spread_)
{
    stageRanges[0] = {lower * baseMinHz, upper * baseMaxHz};
    for (int k = 1; k < kStageCount; ++k)
    {
        stageRanges[k][0] = stageRanges[0][0] * std::pow(stageRatios[k - 1][0], spread_);
        stageRanges[k][1] = stageRanges[0][1] * std::pow(stageRatios[k - 1][1], spread_);
    }
    invalidateSweep();
}

void CPhaser::setFrequencyRange(double lower, double upper, double spread_)
{
    lowerMultiplier = lower;
    upperMultiplier = upper;
    spread = spread_;
    updateFrequencyRange(lower, upper, spread_);
}

void CPhaser::setLowerMultiplier(double value)
{
    lowerMultiplier = value;
    updateFrequencyRange(lowerMultiplier, upperMultiplier, spread);
}

void CPhaser::setUpperMultiplier(double value)
{
    upperMultiplier = value;
    updateFrequencyRange(lowerMultiplier, upperMultiplier, spread);
}

void CPhaser::setSpread(double value)
{
    spread = value;
    updateFrequencyRange(lowerMultiplier, upperMultiplier, spread);
}

void CPhaser::setRate(double value)
{
    rateHz = value;
    lfo.rateHz = value;
    lfo.updateIncrement();
}

void CPhaser::setLfoWaveform(int waveform)
{
    lfoWaveform = waveform;
    lfo.waveform = waveform;
}

void CPhaser::setAllPassCoefficients(double frequency, BiQuad* stage) const
{
    // Out-of-range break frequencies (and NaN) are held inside 0 .. just below Nyquist.
    const double highest = kMaxBreakFraction * sampleRate;
    double f = frequency > 0.0 ? frequency : 0.0;
    if (f > highest)
        f = highest;
    const double t = std::tan(f * pi / sampleRate);
    const double c = (t - 1.0) / (t + 1.0);
    stage->b0 = c;
    stage->b1 = 1.0;
    stage->b2 = 0.0;
    stage->a1 = c;
    stage->a2 = 0.0;
}

double CPhaser::sweepFrequency(double v, double min, double max)
{
    return v * v * (max - min) + min;
}

// As setAllPassCoefficients, for a break already held in range. A stage whose break did not
// move keeps its coefficients; one whose break the partner holds at the same rate copies them
// (the same tan() of the same argument).
inline void CPhaser::designStage(int k, double f, const CPhaser* partner)
{
    if (f == stageBreakHz[k])
        return;
    stageBreakHz[k] = f;
    BiQuad& stage = stages[k];
    double c;
    if (partner && f == partner->stageBreakHz[k] && sampleRate == partner->sampleRate)
    {
        c = partner->stages[k].b0;
    }
    else
    {
        const double t = std::tan(f * pi / sampleRate);
        c = (t - 1.0) / (t + 1.0);
    }
    stage.b0 = c;
    stage.b1 = 1.0;
    stage.b2 = 0.0;
    stage.a1 = c;
    stage.a2 = 0.0;
}

// Same arithmetic as sweepFrequency and setAllPassCoefficients, with the spans and the highest
// break taken from the cache.
void CPhaser::sweepWith(double v, const CPhaser* partner)
{
    const double squared = v * v;
    for (int k = 0; k < kStageCount; ++k)
    {
        double f = squared * stageSpans[k] + stageRanges[k][0];
        f = f > 0.0 ? f : 0.0;
        if (f > highestBreakHz)
            f = highestBreakHz;
        designStage(k, f, partner);
    }
    lastSweep = v;
}

void CPhaser::sweep(double v)
{
    sweepWith(v, nullptr);
}

inline double CPhaser::run(double x, const CPhaser* partner)
{
    const double w = (wideMode == 0) ? wetMix * 0.5 : wetMix;
    const double v = depth * lfo.step(wideMode == 1);
    if (!(v == lastSweep)) // six tan() calls only when the sweep moved
        sweepWith(v, partner);

    double s = feedback * lastStageOutput + x;
    if (!std::isfinite(s))
    {
        clearState(); // a non-finite input or feedback must not recirculate
        output = 0.0;
        return output;
    }
    for (BiQuad& stage : stages)
        s = stage.process(s);
    lastStageOutput = s;
    output = (1.0 - w) * x + w * s;
    if (std::fabs(output) < kOutputFloor)
        output = 0.0; // no subnormal out, even from one in
    return output;
}

double CPhaser::process(double x)
{
    return run(x, nullptr);
}

double CPhaser::process(double x, const CPhaser& partner)
{
    return run(x, &partner);
}
