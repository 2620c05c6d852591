#include "dsp/fractional_delay.h"

#include <algorithm>
#include <cmath>

CFractionalDelay::CFractionalDelay(int rate, double ms) : CFractionalDelay(rate, ms, 2 * rate) {}

CFractionalDelay::CFractionalDelay(int rate, double ms, int length)
    : CFractionalDelay(rate, ms, length, 0.0, 0.0)
{
}

CFractionalDelay::CFractionalDelay(int rate, double ms, int length, double feedback_,
                                   double wetMix_)
    : delayMs(ms)
    , feedback(feedback_)
    , wetMix(wetMix_)
    , sampleRate(rate)
{
    resizeBuffer(length);
    updateDelaySamples();
    position();
}

void CFractionalDelay::assign(int rate, double ms, int length)
{
    sampleRate = rate;
    delayMs = ms;
    feedback = 0.0;
    wetMix = 0.0;
    useExternalFeedback = false;
    externalFeedback = 0.0;
    output = 0.0;
    resizeBuffer(length);
    updateDelaySamples();
    position();
}

void CFractionalDelay::resizeBuffer(int length)
{
    bufferLength = std::max(length, 1);
    buffer.assign(static_cast<size_t>(bufferLength), 0.0); // reuses the capacity when it suffices
}

// Negative and NaN delays become 0; delays past the buffer are held at its last slot.
void CFractionalDelay::updateDelaySamples()
{
    delaySamples = sampleRate * 0.001 * delayMs;
    if (!(delaySamples > 0.0))
        delaySamples = 0.0;
    else if (delaySamples > bufferLength - 1)
        delaySamples = bufferLength - 1;
    integerDelay = static_cast<int32_t>(delaySamples);
}

void CFractionalDelay::position()
{
    readIndex = writeIndex - integerDelay;
    if (readIndex < 0)
        readIndex += bufferLength;
    reach = std::max(reach, integerDelay);
}

void CFractionalDelay::setDelayMs(double ms)
{
    delayMs = ms;
    updateDelaySamples();
    position();
}

void CFractionalDelay::clear()
{
    std::fill(buffer.begin(), buffer.end(), 0.0);
    writeIndex = 0;
    reach = 0;
    position();
}

void CFractionalDelay::reset()
{
    feedback = 0.0;
    wetMix = 0.0;
    useExternalFeedback = false;
    externalFeedback = 0.0;
    clear();
}

void CFractionalDelay::setFeedbackAndWet(double feedback_, double wetMix_)
{
    feedback = feedback_;
    wetMix = wetMix_;
    clear();
}

void CFractionalDelay::setFeedbackAndWet(double feedback_, double wetMix_, bool external)
{
    useExternalFeedback = external;
    setFeedbackAndWet(feedback_, wetMix_);
}

void CFractionalDelay::setSampleRate(int rate)
{
    sampleRate = rate;
    updateDelaySamples();
    clear();
}

void CFractionalDelay::setBufferLength(int length)
{
    resizeBuffer(length);
    setSampleRate(sampleRate);
}

// After a non-finite result: silence every slot a delay used since the last clear could read.
void CFractionalDelay::silenceReachable()
{
    const int32_t count = std::min(reach + 2, bufferLength);
    int32_t i = writeIndex;
    for (int32_t n = 0; n < count; ++n)
    {
        buffer[i] = 0.0;
        i = (i == 0) ? bufferLength - 1 : i - 1;
    }
}

double CFractionalDelay::process(double x)
{
    double b = buffer[readIndex];
    if (readIndex == writeIndex && delaySamples < 1.0)
        b = x;
    const int32_t older = (readIndex == 0) ? bufferLength - 1 : readIndex - 1;
    const double f = delaySamples - integerDelay;
    double d = f * buffer[older] + (1.0 - f) * b;
    if (delaySamples == 0.0)
        d = x;

    double stored = x + (useExternalFeedback ? externalFeedback : d * feedback);
    double y = (1.0 - wetMix) * x + wetMix * d;
    if (!std::isfinite(stored) || !std::isfinite(y))
    {
        silenceReachable(); // a NaN or overflow must not recirculate
        stored = 0.0;
        y = 0.0;
    }
    else
    {
        stored = sample_guards::flushTiny(stored);
        y = sample_guards::flushTiny(y); // a subnormal input must not come out as one
    }
    buffer[writeIndex] = stored;
    if (++readIndex == bufferLength)
        readIndex = 0;
    if (++writeIndex == bufferLength)
        writeIndex = 0;
    output = y;
    return y;
}
