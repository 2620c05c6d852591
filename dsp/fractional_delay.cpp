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
    updateScale();
}

// The parts of a delay update that change only with the rate or the buffer length.
void CFractionalDelay::updateScale()
{
    samplesPerMs = sampleRate * 0.001;
    longestDelay = bufferLength - 1;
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
    updateScale();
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
