/*
 * Implements a circular delay line: a delay in milliseconds is split into a whole sample count and
 * a fraction, two stored samples are interpolated, the result is fed back into the line and mixed
 * with the dry input. Setters change the rate, length or mix and then clear the line, so old
 * samples never play at a new setting. The swept runs take one delay per sample, keep the write
 * point and the deepest whole delay used (reach) in a cursor, and hand them back through
 * finishRun. reach bounds how far back a non-finite result must silence the line. The pair run
 * drives two independent delays in the two SSE2 lanes, or each in turn over chunks without SSE2.
 */
#include "dsp/fractional_delay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include "dsp/sse2_lanes.h"
#endif

// The default line holds two seconds: at 48000 Hz, 96000 slots, so delays up to 95999 samples.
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
    // Only construction fails hard on a missing buffer; assign and setBufferLength keep going with
    // whatever buffer resizeBuffer left.
    if (!resizeBuffer(length))
        throw std::bad_alloc();
    // The delay in samples depends on samplesPerMs, which resizeBuffer's updateScale has just set.
    updateDelaySamples();
    position();
}

void CFractionalDelay::assign(int rate, double ms, int length)
{
    // Every setting goes back to its default except the rate, delay and length given;
    // resizeBuffer's result is not checked here.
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

// A zeroed buffer of exactly the length. Without memory for it the present buffer stays, zeroed,
// and delays clamp to it: false then.
bool CFractionalDelay::resizeBuffer(int length)
{
    bool resized = true;
    // A length of zero or less still gets one slot; longestDelay is then 0 and every delay clamps
    // to zero samples.
    const size_t n = static_cast<size_t>(std::max(length, 1));
    if (n == buffer.size())
    {
        clear(); // the same length: only what was written
    }
    else
    {
        try
        {
            buffer.assign(n);
        }
        catch (const std::bad_alloc&)
        {
            buffer.clear();
            resized = false;
        }
        // All zeros: writing starts over at the line's start.
        wrapped = false;
        writeIndex = 0;
        reach = 0;
    }
    // The stored length never drops below 1, so the modulo-style wraps in the runs never meet a
    // zero length.
    bufferLength = std::max(static_cast<int32_t>(buffer.size()), 1);
    updateScale();
    return resized;
}

// The parts of a delay update that change only with the rate or the buffer length.
void CFractionalDelay::updateScale()
{
    // For example 44100 Hz gives 44.1 samples per millisecond.
    samplesPerMs = sampleRate * 0.001;
    // The interpolation also reads the slot one older than the read point, so the deepest whole
    // delay must leave that slot inside the line.
    longestDelay = bufferLength - 1;
}

void CFractionalDelay::clear()
{
    // Before the write point first wraps, only slots below writeIndex hold samples; afterwards any
    // slot may.
    std::fill(buffer.begin(), buffer.begin() + (wrapped ? bufferLength : writeIndex), 0.0);
    wrapped = false;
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
    // Clearing means echoes recorded under the old feedback or mix never play under the new one.
    clear();
}

void CFractionalDelay::setFeedbackAndWet(double feedback_, double wetMix_, bool external)
{
    // The flag is set before the delegated call so its clear runs with the final settings.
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
    // setSampleRate then refreshes the scale for the new length, recomputes the delay in samples
    // and clears the line.
    resizeBuffer(length);
    setSampleRate(sampleRate);
}

// After a non-finite result: silence every slot a delay used since the last clear could read.
void CFractionalDelay::silenceReachable()
{
    // The deepest read at whole = reach touches slots write-reach and one older, reach+2 slots
    // counting write itself; for example reach 3 and write 10 zero slots 10, 9, 8, 7 and 6.
    const int32_t count = std::min(reach + 2, bufferLength);
    int32_t i = writeIndex;
    for (int32_t n = 0; n < count; ++n)
    {
        buffer[i] = 0.0;
        // Walks backward, wrapping from slot 0 to the last slot.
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
    const int32_t start = writeIndex;
    int32_t write = writeIndex;
    int32_t deepest = reach;
    double y = output;
    double span = 0.0;
    int32_t whole = 0;
    for (int i = 0; i < n; ++i)
    {
        span = scale * ms[i];
        // A negative or NaN delay fails this test and becomes zero.
        if (!(span > 0.0))
            span = 0.0;
        else if (span > longest)
            span = longest;
        // Truncation, so the fraction span - whole lies in [0, 1).
        whole = static_cast<int32_t>(span);
        int32_t read = write - whole;
        if (read < 0)
            read += length;
        // The deepest whole delay since the last clear, which silenceReachable needs after a
        // fault.
        if (whole > deepest)
            deepest = whole;

        const double x = samples[i];
        const double d = interpolate(line, length, read, write, span, whole, x);

        double stored = x + (external ? externalValue : recirculate(d, gain));
        y = dry * x + wet * d;
        if (!std::isfinite(stored) || !std::isfinite(y))
        {
            // silenceReachable reads the members, so the local write point and reach are written
            // back first.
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
    // The last iteration's span and whole, together with the last delay in ms, become the line's
    // settled delay.
    finishRun({line, length, write, deepest}, start, n, ms[n - 1], span, whole, y);
}

// The state after a run, as the last setDelayMs and process left it.
void CFractionalDelay::finishRun(const Cursor& cursor, int32_t start, int n, double lastDelayMs,
                                 double span, int32_t whole, double y)
{
    // The write point passed the end at least once: with length 100, start 90 and n 10 it wraps to
    // 0, so clear must zero the whole line.
    if (n >= cursor.length - start)
        wrapped = true;
    delayMs = lastDelayMs;
    delaySamples = span;
    integerDelay = whole;
    writeIndex = cursor.write;
    readIndex = cursor.write - whole; // process() advanced the read point with the write point
    if (readIndex < 0)
        readIndex += cursor.length;
    reach = cursor.deepest;
    output = y;
}

#if defined(__SSE2__)
namespace
{

using sse2_lanes::laneMask;
using sse2_lanes::select;

inline double upperLane(__m128d v)
{
    // Returns lane 1, which the pair run uses for delay b.
    return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
}

} // namespace

// One lane's setDelayMs position and the two samples process() interpolates between.
inline CFractionalDelay::Taps CFractionalDelay::taps(Cursor& c, int32_t whole, double x)
{
    if (whole > c.deepest)
        c.deepest = whole;
    int32_t read = c.write - whole;
    if (read < 0)
        read += c.length;
    // whole == 0 exactly when read == write and the delay is below one sample
    const double newer = whole == 0 ? x : c.line[read];
    const int32_t older = (read == 0) ? c.length - 1 : read - 1;
    return {newer, c.line[older]};
}

// The lanes (bit 0 lane 0) where either value is not finite.
inline int CFractionalDelay::nonFiniteLanes(__m128d stored, __m128d y)
{
    // Clearing the sign bit gives the magnitude; infinity exceeds the largest double and NaN
    // compares false, so both count as not finite.
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX));
    const __m128d largest = _mm_set1_pd(std::numeric_limits<double>::max());
    const __m128d finite = _mm_and_pd(_mm_cmple_pd(_mm_and_pd(stored, magnitude), largest),
                                      _mm_cmple_pd(_mm_and_pd(y, magnitude), largest));
    // movemask sets bits for finite lanes; xor with 3 turns them into bits for the bad lanes.
    return _mm_movemask_pd(finite) ^ 3;
}

// sample_guards::flushTiny on each lane.
inline __m128d CFractionalDelay::flushTinyLanes(__m128d v)
{
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX));
    const __m128d tiny = _mm_cmplt_pd(_mm_and_pd(v, magnitude), _mm_set1_pd(kFlushLevel));
    // Lanes whose magnitude is below kFlushLevel become +0 and the rest pass unchanged.
    return _mm_andnot_pd(tiny, v);
}

// process()'s non-finite branch for the lanes in bad: silence the line, store and output 0.
void CFractionalDelay::resetLanes(CFractionalDelay& a, const Cursor& ca, CFractionalDelay& b,
                                  const Cursor& cb, int bad, __m128d& stored, __m128d& y)
{
    if (bad & 1)
    {
        // As in processSweptRun, the lane's cursor is written back because silenceReachable works
        // on the object's members.
        a.writeIndex = ca.write;
        a.reach = ca.deepest;
        a.silenceReachable();
    }
    if (bad & 2)
    {
        b.writeIndex = cb.write;
        b.reach = cb.deepest;
        b.silenceReachable();
    }
    // Only the bad lanes are zeroed; the other lane keeps its stored value and output.
    const __m128d keep = laneMask(!(bad & 1), !(bad & 2));
    stored = _mm_and_pd(keep, stored);
    y = _mm_and_pd(keep, y);
}
// Lane 0 is a, lane 1 is b: every lane does processSweptRun's arithmetic; the indices and the
// line reads and writes are scalar. A non-finite lane takes its reset alone.
void CFractionalDelay::processSweptPairRun(CFractionalDelay& a, CFractionalDelay& b,
                                           const double* ms, double* aSamples, double* bSamples,
                                           int n)
{
    if (n <= 0)
        return;
    const int32_t startA = a.writeIndex, startB = b.writeIndex;
    Cursor ca{a.buffer.data(), a.bufferLength, a.writeIndex, a.reach};
    Cursor cb{b.buffer.data(), b.bufferLength, b.writeIndex, b.reach};
    // _mm_set_pd takes the upper lane first, so lane 0 holds a's values and lane 1 holds b's.
    const __m128d scale = _mm_set_pd(b.samplesPerMs, a.samplesPerMs);
    const __m128d longest = _mm_set_pd(b.longestDelay, a.longestDelay);
    const __m128d gain = _mm_set_pd(b.feedback, a.feedback);
    const __m128d wet = _mm_set_pd(b.wetMix, a.wetMix);
    const __m128d dry = _mm_sub_pd(_mm_set1_pd(1.0), wet);
    const __m128d external = laneMask(a.useExternalFeedback, b.useExternalFeedback);
    const __m128d externalValue = _mm_set_pd(b.externalFeedback, a.externalFeedback);
    // Per-lane mask for the bounded echo; anyBounded lets the loop skip boundPair when neither
    // lane needs it.
    const __m128d boundedLanes = laneMask(boundsLoop(a.feedback), boundsLoop(b.feedback));
    const bool anyBounded = _mm_movemask_pd(boundedLanes) != 0;
    const __m128d zero = _mm_setzero_pd();
    const __m128d one = _mm_set1_pd(1.0);
    __m128d span = zero;
    __m128d y = _mm_set_pd(b.output, a.output);
    int32_t wholeA = 0, wholeB = 0;
    for (int i = 0; i < n; ++i)
    {
        // ms interleaves the two delays: ms[2i] for a and ms[2i+1] for b.
        span = _mm_mul_pd(scale, _mm_loadu_pd(ms + 2 * i));
        // Same clamp as processSweptRun: a comparison with NaN is false, so NaN and negative
        // delays become zero.
        span = select(_mm_cmpgt_pd(span, zero), select(_mm_cmpgt_pd(span, longest), longest, span),
                      zero);
        // Truncates both lanes into the low two 32-bit integers.
        const __m128i whole = _mm_cvttpd_epi32(span);
        wholeA = _mm_cvtsi128_si32(whole);
        wholeB = _mm_cvtsi128_si32(_mm_shuffle_epi32(whole, 1));
        const double xA = aSamples[i];
        const double xB = bSamples[i];
        const Taps ta = taps(ca, wholeA, xA);
        const Taps tb = taps(cb, wholeB, xB);
        const __m128d x = _mm_set_pd(xB, xA);
        const __m128d f = _mm_sub_pd(span, _mm_cvtepi32_pd(whole));
        __m128d d = _mm_add_pd(_mm_mul_pd(f, _mm_set_pd(tb.older, ta.older)),
                               _mm_mul_pd(_mm_sub_pd(one, f), _mm_set_pd(tb.newer, ta.newer)));
        // A zero delay passes the input straight through, as in the scalar path.
        d = select(_mm_cmpeq_pd(span, zero), x, d);
        __m128d echo = _mm_mul_pd(d, gain);
        if (anyBounded)
            echo = select(boundedLanes, loop_bound::boundPair(echo), echo);
        __m128d stored = _mm_add_pd(x, select(external, externalValue, echo));
        y = _mm_add_pd(_mm_mul_pd(dry, x), _mm_mul_pd(wet, d));
        if (const int bad = nonFiniteLanes(stored, y))
            resetLanes(a, ca, b, cb, bad, stored, y);
        // A lane reset above is already +0 and stays so.
        stored = flushTinyLanes(stored);
        y = flushTinyLanes(y);
        ca.line[ca.write] = _mm_cvtsd_f64(stored);
        cb.line[cb.write] = upperLane(stored);
        aSamples[i] = _mm_cvtsd_f64(y);
        bSamples[i] = upperLane(y);
        if (++ca.write == ca.length)
            ca.write = 0;
        if (++cb.write == cb.length)
            cb.write = 0;
    }
    // The last pair of delays sits at ms[2n-2] and ms[2n-1].
    a.finishRun(ca, startA, n, ms[2 * n - 2], _mm_cvtsd_f64(span), wholeA, _mm_cvtsd_f64(y));
    b.finishRun(cb, startB, n, ms[2 * n - 1], upperLane(span), wholeB, upperLane(y));
}

#else
void CFractionalDelay::processSweptPairRun(CFractionalDelay& a, CFractionalDelay& b,
                                           const double* ms, double* aSamples, double* bSamples,
                                           int n)
{
    // Without SSE2 each delay runs alone: its delays are copied out of the interleaved array in
    // chunks of 64 into a stack buffer.
    constexpr int kChunk = 64;
    double lane[kChunk];
    for (int first = 0; first < n; first += kChunk)
    {
        const int count = std::min(kChunk, n - first);
        for (int i = 0; i < count; ++i)
            lane[i] = ms[2 * (first + i)];
        a.processSweptRun(lane, aSamples + first, count);
        for (int i = 0; i < count; ++i)
            lane[i] = ms[2 * (first + i) + 1];
        b.processSweptRun(lane, bSamples + first, count);
    }
}
#endif
