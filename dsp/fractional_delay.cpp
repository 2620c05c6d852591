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

// The settings and indices are held in locals: the buffer stores would otherwise force them to
// be reloaded every sample. Each step is that of setDelayMs and process, in their order.
void CFractionalDelay::processSweptRun(const double* ms, double* samples, int n)
{
    if (n <= 0)
        return;
    double* const line = buffer.data();
    const int32_t length = bufferLength;
    const double scale = samplesPerMs;
    const double longest = longestDelay;
    const double gain = feedback;
    const double wet = wetMix;
    const double dry = 1.0 - wetMix;
    const bool external = useExternalFeedback;
    const double externalValue = externalFeedback;
    int32_t write = writeIndex;
    int32_t deepest = reach;
    double y = output;
    double span = 0.0;
    int32_t whole = 0;
    for (int i = 0; i < n; ++i)
    {
        span = scale * ms[i];
        if (!(span > 0.0))
            span = 0.0;
        else if (span > longest)
            span = longest;
        whole = static_cast<int32_t>(span);
        int32_t read = write - whole;
        if (read < 0)
            read += length;
        if (whole > deepest)
            deepest = whole;

        const double x = samples[i];
        double b = line[read];
        if (read == write && span < 1.0)
            b = x;
        const int32_t older = (read == 0) ? length - 1 : read - 1;
        const double f = span - whole;
        double d = f * line[older] + (1.0 - f) * b;
        if (span == 0.0)
            d = x;

        double stored = x + (external ? externalValue : d * gain);
        y = dry * x + wet * d;
        if (!std::isfinite(stored) || !std::isfinite(y))
        {
            writeIndex = write;
            reach = deepest;
            silenceReachable();
            stored = 0.0;
            y = 0.0;
        }
        else
        {
            stored = sample_guards::flushTiny(stored);
            y = sample_guards::flushTiny(y);
        }
        line[write] = stored;
        if (++write == length)
            write = 0;
        samples[i] = y;
    }
    delayMs = ms[n - 1];
    delaySamples = span;
    integerDelay = whole;
    writeIndex = write;
    readIndex = write - whole; // process() advanced the read point with the write point
    if (readIndex < 0)
        readIndex += length;
    reach = deepest;
    output = y;
}
