#include "dsp/circular_delay.h"
#include "dsp/ring_store.h"

#include <algorithm>
#include <new>

CCircularDelay::CCircularDelay(int rate, double delay, double gain_)
    : sampleRate(rate)
    , delaySamples(delay)
    , gain(gain_)
{
    if (!resizeBuffer(2 * rate))
        throw std::bad_alloc();
    position();
}

// Negative, NaN and too-long delays are clamped so the read index always lies in the buffer.
int32_t CCircularDelay::integerDelay() const
{
    if (!(delaySamples >= 1.0))
        return 0;
    if (delaySamples >= bufferLength - 1)
        return bufferLength - 1;
    return static_cast<int32_t>(delaySamples);
}

void CCircularDelay::position()
{
    const int32_t delay = integerDelay();
    wrapLength = delay + 1;
    writeIndex = 0;
    readIndex = delay == 0 ? 0 : wrapLength - delay;
    selectLoop();
}

// Only a gain of 1 or more: these lines are plain recurrences, and the reverb's decay at its
// longest (gain 0.91 every 46 ms at most) settles within a second.
void CCircularDelay::selectLoop()
{
    loopBounded = loop_bound::needsBound(gain, 0.0);
}

void CCircularDelay::silenceRing()
{
    std::fill(buffer.begin(), buffer.begin() + wrapLength, 0.0);
}

// The whole buffer reads as zeros afterwards. Without memory for a new length the present buffer
// stays and delays clamp to it: false then.
bool CCircularDelay::resizeBuffer(int length)
{
    const int32_t n = std::max(length, 1);
    try
    {
        buffer.assign(static_cast<size_t>(n));
    }
    catch (const std::bad_alloc&)
    {
        buffer.clear();
        return false;
    }
    bufferLength = n;
    return true;
}

void CCircularDelay::silencePending()
{
    for (int32_t i = readIndex; i != writeIndex; i = (i + 1 == wrapLength) ? 0 : i + 1)
        buffer[i] = 0.0;
}

void CCircularDelay::storeRun(const double* v, int n)
{
    writeIndex = ring_store::storeWrapped(buffer.data(), wrapLength, writeIndex, v, n);
    readIndex += n;
    if (readIndex >= wrapLength)
        readIndex -= wrapLength;
}

void CCircularDelay::setDelayAndGain(double delay, double gain_)
{
    delaySamples = delay;
    gain = gain_;
    position();
    silenceRing();
    output = 0.0;
}

void CCircularDelay::clear()
{
    position();
    silenceRing();
    output = 0.0;
}

void CCircularDelay::reset()
{
    position();
    silenceRing();
    output = 0.0;
}

void CCircularDelay::prepare(int rate, double delay, double gain_)
{
    sampleRate = rate;
    delaySamples = delay;
    gain = gain_;
    resizeBuffer(2 * rate);
    position();
    output = 0.0;
}

void CCircularDelay::setBufferLength(int length)
{
    resizeBuffer(length);
    output = 0.0;
    // The owner repositions next; until then the indices run over the whole new buffer, or
    // start over when they lie outside it.
    wrapLength = bufferLength;
    if (readIndex >= bufferLength || writeIndex >= bufferLength)
        position();
}

void CCircularDelay::setSampleRate(int rate)
{
    sampleRate = rate;
    setBufferLength(2 * rate);
}
