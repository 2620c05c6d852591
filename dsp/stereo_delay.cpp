#include "dsp/stereo_delay.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "dsp/loop_bound.h"
#include "dsp/sample_guards.h"

using namespace sample_guards;

CStereoDelay::CStereoDelay(int sampleRate, double delayMs, double feedbackPercent,
                           double wetPercent)
{
    sampleRate_ = std::max(1, sampleRate);
    buffer_.assign(static_cast<size_t>(2) * sampleRate_);
    setParameters(delayMs, feedbackPercent, wetPercent);
}

void CStereoDelay::setSampleRate(int sampleRate)
{
    sampleRate_ = std::max(1, sampleRate);
    const size_t length = static_cast<size_t>(2) * sampleRate_;
    if (buffer_.size() != length)
    {
        try
        {
            buffer_.assign(length);
            writeIndex_ = 0;
            wrapped_ = false;
        }
        catch (const std::bad_alloc&)
        {
            // The present line stays; restart clamps the delay to it.
        }
    }
    restart();
}

void CStereoDelay::reset()
{
    setParameters(45.0, 30.0, 25.0);
}

void CStereoDelay::setParameters(double delayMs, double feedbackPercent, double wetPercent)
{
    delayMs_ = std::max(0.0, finiteOr(delayMs, 0.0));
    feedback_ = std::clamp(finiteOr(feedbackPercent, 0.0) / 100.0, -kMaxFeedback, kMaxFeedback);
    // The echo comes round once per delay time: at 99 % and one second it would take minutes to
    // settle. Faster loops run exactly as set.
    loopBounded_ = loop_bound::needsBound(feedback_, delayMs_ * 0.001);
    wet_ = std::clamp(finiteOr(wetPercent, 0.0) / 100.0, 0.0, 1.0);
    restart();
}

void CStereoDelay::restart()
{
    const int length = static_cast<int>(buffer_.size());
    // Clamped in double first: the line holds at most length - 1 samples of delay.
    delaySamples_ = std::min(sampleRate_ / 1000.0 * delayMs_, length - 1.0);
    delay_ = static_cast<int>(delaySamples_);
    readIndex_ = delay_ == 0 ? 0 : length - delay_;
    // Only the slots written since the last clear can be non-zero.
    const int written = wrapped_ ? length : writeIndex_;
    std::fill(buffer_.begin(), buffer_.begin() + written, Sample{});
    writeIndex_ = 0;
    wrapped_ = false;
}

void CStereoDelay::process(Sample x)
{
    x = {admit(x.real()), admit(x.imag())};
    // Only a delay of exactly 0 passes x on; under one sample the line reads a whole turn back.
    Sample delayed = buffer_[readIndex_];
    if (delaySamples_ == 0.0)
        delayed = x;
    Sample echo = delayed * feedback_;
    if (loopBounded_)
        echo = {loop_bound::bound(echo.real()), loop_bound::bound(echo.imag())};
    const Sample stored = x + echo;
    buffer_[writeIndex_] = {flushTiny(stored.real()), flushTiny(stored.imag())};

    const int length = static_cast<int>(buffer_.size());
    if (++writeIndex_ == length)
    {
        writeIndex_ = 0;
        wrapped_ = true;
    }
    if (++readIndex_ == length)
        readIndex_ = 0;

    output_ = delayed * wet_ + x * (1.0 - wet_);
}
