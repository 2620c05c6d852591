#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dsp/line_memory.h"
#include "dsp/loop_bound.h"
#include "dsp/sample_guards.h"

// Delay in milliseconds with linear interpolation between neighbouring samples, feedback (its
// own or an external signal) and a wet/dry mix. setDelayMs moves the read point of a running
// line without clearing it, so the delay can be swept every sample. From a feedback of 1 on, the
// line's own echo is fed back through loop_bound::bound.
class CFractionalDelay
{
public:
    // Stored values below this become exactly 0, so decaying tails never turn subnormal.
    static constexpr double kFlushLevel = sample_guards::kLineFloor;

    CFractionalDelay(int sampleRate, double delayMs);
    CFractionalDelay(int sampleRate, double delayMs, int bufferLength);
    CFractionalDelay(int sampleRate, double delayMs, int bufferLength, double feedback,
                     double wetMix);

    double process(double x)
    {
        const double d = interpolate(buffer.data(), bufferLength, readIndex, writeIndex,
                                     delaySamples, integerDelay, x);

        double stored = x + (useExternalFeedback ? externalFeedback : recirculate(d, feedback));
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
        {
            writeIndex = 0;
            wrapped = true;
        }
        output = y;
        return y;
    }
    double getOutput() const { return output; }
    // For each of n samples in place: setDelayMs(delayMs[i]), then process.
    void processSweptRun(const double* delayMs, double* samples, int n);
    // processSweptRun of two distinct lines side by side, a taking delayMs[2i], b
    // delayMs[2i + 1].
    static void processSweptPairRun(CFractionalDelay& a, CFractionalDelay& b, const double* delayMs,
                                    double* aSamples, double* bSamples, int n);

    // Cheap enough to call every sample: the read point moves, the line is kept.
    void setDelayMs(double ms)
    {
        delayMs = ms;
        updateDelaySamples();
        position();
    }
    void setFeedback(double value) { feedback = value; }
    void setWetMix(double value) { wetMix = value; }
    void setFeedbackAndWet(double feedback, double wetMix);
    void setFeedbackAndWet(double feedback, double wetMix, bool useExternalFeedback);
    void setExternalFeedback(double value) { externalFeedback = value; }
    void setSampleRate(int sampleRate);
    void setBufferLength(int length);
    void reset();
    void clear();
    // As constructing (sampleRate, delayMs, bufferLength) anew, reusing the buffer's memory.
    void assign(int sampleRate, double delayMs, int bufferLength);

    double getDelayMs() const { return delayMs; }
    double getDelaySamples() const { return delaySamples; }
    double getFeedback() const { return feedback; }
    double getWetMix() const { return wetMix; }
    int32_t getBufferLength() const { return bufferLength; }
    // True when the line's own echo is fed back through loop_bound::bound.
    bool isLoopBounded() const { return !useExternalFeedback && boundsLoop(feedback); }

private:
    // Below a feedback of 1 the loop decays on its own and runs exactly as set.
    static bool boundsLoop(double gain) { return !(std::fabs(gain) < 1.0); }
    static double recirculate(double d, double gain)
    {
        const double echo = d * gain;
        return boundsLoop(gain) ? loop_bound::bound(echo) : echo;
    }

    // The delayed value read at `read` for a delay of span samples (whole its integer part). A
    // delay under one sample reading the write slot takes the input x; a delay of 0 passes x.
    static double interpolate(const double* line, int32_t length, int32_t read, int32_t write,
                              double span, int32_t whole, double x)
    {
        double b = line[read];
        if (read == write && span < 1.0)
            b = x;
        const int32_t older = (read == 0) ? length - 1 : read - 1;
        const double f = span - whole;
        double d = f * line[older] + (1.0 - f) * b;
        if (span == 0.0)
            d = x;
        return d;
    }

    // One line's indices through a pair run.
    struct Cursor
    {
        double* line;
        int32_t length;
        int32_t write;
        int32_t deepest;
    };
    // start: the write index before the run, of n samples.
    void finishRun(const Cursor& cursor, int32_t start, int n, double lastDelayMs, double span,
                   int32_t whole, double y);
#if defined(__SSE2__)
    struct Taps
    {
        double newer;
        double older;
    };
    static Taps taps(Cursor& cursor, int32_t whole, double x);
    static int nonFiniteLanes(__m128d stored, __m128d y);
    static __m128d flushTinyLanes(__m128d v);
    static void resetLanes(CFractionalDelay& a, const Cursor& ca, CFractionalDelay& b,
                           const Cursor& cb, int bad, __m128d& stored, __m128d& y);
#endif

    bool resizeBuffer(int length);
    void updateScale();
    void silenceReachable();

    // Negative and NaN delays become 0; delays past the buffer are held at its last slot.
    void updateDelaySamples()
    {
        delaySamples = samplesPerMs * delayMs;
        if (!(delaySamples > 0.0))
            delaySamples = 0.0;
        else if (delaySamples > longestDelay)
            delaySamples = longestDelay;
        integerDelay = static_cast<int32_t>(delaySamples);
    }

    void position()
    {
        readIndex = writeIndex - integerDelay;
        if (readIndex < 0)
            readIndex += bufferLength;
        if (integerDelay > reach)
            reach = integerDelay;
    }

    double delayMs;
    double delaySamples = 0.0;
    double feedback = 0.0;
    double wetMix = 0.0;
    int32_t sampleRate;
    LineMemory<double> buffer{LineMemory<double>::kWhole};
    int32_t readIndex = 0;
    int32_t writeIndex = 0;
    int32_t bufferLength = 1;
    double output = 0.0;
    bool useExternalFeedback = false;
    double externalFeedback = 0.0;
    int32_t integerDelay = 0;
    int32_t reach = 0; // longest integer delay since the line was last cleared
    // The write index passed the end since the line was last zeroed: until it does, only the
    // slots before it can hold anything but zeros, and a clear writes only those.
    bool wrapped = false;
    double samplesPerMs = 0.0; // sampleRate * 0.001, the first product of every delay update
    double longestDelay = 0.0; // bufferLength - 1
};
