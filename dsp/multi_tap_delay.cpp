#include "dsp/multi_tap_delay.h"

#include <algorithm>
#include <cmath>

#include "dsp/prefetch_ahead.h"
#include "dsp/sample_guards.h"

using namespace sample_guards;

namespace
{

// Tap k sits D * kTapFactor[k] samples behind the input.
constexpr double kTapFactor[CMultiTapDelay::kTapCount] = {0.01,
                                                          0.015873015873015872,
                                                          0.025,
                                                          0.04081632653061224,
                                                          0.06666666666666667,
                                                          0.08064516129032258,
                                                          0.0970873786407767,
                                                          0.16129032258064516,
                                                          0.27027027027027023,
                                                          0.37037037037037035,
                                                          0.5};

} // namespace

CMultiTapDelay::CMultiTapDelay(int sampleRate, double delayMs, double feedbackPct, double wetPct)
{
    sampleRate_ = std::max(1, sampleRate);
    buffer_.assign(static_cast<size_t>(2) * sampleRate_, 0.0);
    setParameters(delayMs, feedbackPct, wetPct);
}

void CMultiTapDelay::setSampleRate(int sampleRate)
{
    sampleRate_ = std::max(1, sampleRate);
    const size_t length = static_cast<size_t>(2) * sampleRate_;
    if (buffer_.size() != length)
    {
        buffer_.assign(length, 0.0);
    }
    restart();
}

double CMultiTapDelay::boundLoop(double v)
{
    // Up to the knee v passes unchanged (u is 0). Beyond it knee + room * (u - u^2 / 4) for u up to
    // 2: slope 1 at the knee, so the bound sets in without a corner, and slope 0 at the ceiling.
    // Branch- and division-free, as a short loop at the bound has it on every sample's path.
    const double magnitude = std::fabs(v);
    const double room = kLoopCeiling - kLoopKnee;
    const double u = std::min(std::max(magnitude - kLoopKnee, 0.0) / room, 2.0);
    return std::copysign(std::min(magnitude, kLoopKnee) + room * (u - 0.25 * u * u), v);
}

void CMultiTapDelay::setParameters(double delayMs, double feedbackPct, double wetPct)
{
    delayMs_ = std::max(0.0, finiteOr(delayMs, 0.0));
    feedback_ = finiteOr(feedbackPct, 0.0) * 0.01;
    // Below the stable limit the loop decays on its own and runs exactly as set.
    loopBounded_ = std::fabs(feedback_) * kTapWeightSum >= 1.0;
    wetMix_ = finiteOr(wetPct, 0.0) * 0.01;
    restart();
}

void CMultiTapDelay::setWetMix(double wetPct)
{
    wetMix_ = finiteOr(wetPct, 0.0) * 0.01;
}

void CMultiTapDelay::restart()
{
    const int length = static_cast<int>(buffer_.size());
    // Clamped in double first so that every offset converts safely and stays inside the line.
    delaySamples_ = std::min(sampleRate_ * 0.001 * delayMs_, 2.0 * length);
    const double wholeDelay = std::trunc(delaySamples_);
    int longestTap = 0;
    for (int k = 0; k < kTapCount; ++k)
    {
        // Taps 5 and 10 take the whole part of D first.
        const double base = (k == 5 || k == 10) ? wholeDelay : delaySamples_;
        const int offset = std::min(static_cast<int>(base * kTapFactor[k]), length - 1);
        tapOffset_[k] = offset;
        longestTap = std::max(longestTap, offset);
    }
    wrapLength_ = longestTap + 1;
    writeIndex_ = 0;
    std::fill(buffer_.begin(), buffer_.begin() + wrapLength_, 0.0);
}

void CMultiTapDelay::readTaps(const double* line, int w, double (&v)[kTapCount]) const
{
    for (int k = 0; k < kTapCount; ++k)
    {
        const int index = w - tapOffset_[k];
        const double* tap = line + (index < 0 ? index + wrapLength_ : index);
        prefetch_ahead::line(tap);
        v[k] = *tap;
    }
}

void CMultiTapDelay::process(double x)
{
    x = admit(x);
    double* const line = buffer_.data();
    // Written first so that a tap whose offset rounds to 0 reads the current input.
    line[writeIndex_] = x;

    double v[kTapCount];
    readTaps(line, writeIndex_, v);
    double e = 0.35 * v[1] + 0.5 * v[0];
    e += 0.25 * v[2];
    e += 0.2 * v[3];
    e += 0.12 * v[4];
    e += 0.07 * v[5];
    e += 0.05 * v[6];
    e += 0.035 * v[7];
    e += 0.025 * v[8];
    e += 0.015 * v[9];
    e += 0.01 * v[10];
    if (delaySamples_ == 0.0)
        e = x;

    const double recirculated = loopBounded_ ? boundLoop(e * feedback_) : e * feedback_;
    line[writeIndex_] = flushTiny(recirculated + x);

    if (++writeIndex_ == wrapLength_)
        writeIndex_ = 0;
    output_ = wetMix_ * e + x;
}
