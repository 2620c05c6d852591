#pragma once

#include <algorithm>
#include <cstdint>

#include "dsp/line_memory.h"
#include "dsp/loop_bound.h"
#include "dsp/prefetch_ahead.h"
#include "dsp/sample_guards.h"

// Shared core of the integer-delay recirculating lines (comb and all-pass): a circular buffer of
// 2 x sampleRate doubles whose read index trails the write index by the integer delay.
// Buffers are (re)allocated only by construction, prepare, setBufferLength and setSampleRate.
// Positioned for a delay D, the indices run over the first D + 1 slots only: the read slot still
// holds the value written D samples ago, and the line's working set stays in the cache. The rest
// of the buffer is never written and holds no resident memory (LineMemory's kRing). Positioning
// only moves the indices. setDelayAndGain, clear and reset also write zeros over the ring, which
// brings its pages in outside the audio thread; prepare, setBufferLength and setSampleRate leave
// zeros that nothing has written yet, whose pages come in as the first samples reach them.
// A loop whose gain reaches 1 feeds back through loop_bound::bound.
class CCircularDelay
{
public:
    // Results below this are set to exactly 0, so decaying tails never turn subnormal.
    static constexpr double kFlushLevel = sample_guards::kLineFloor;

    double getOutput() const { return output; }
    double getDelaySamples() const { return delaySamples; }
    double getGain() const { return gain; }
    int32_t getBufferLength() const { return bufferLength; }
    // True when the value fed back runs through loop_bound::bound.
    bool isLoopBounded() const { return loopBounded; }

    void setDelayAndGain(double delaySamples, double gain);
    void clear();
    void reset();
    void setGain(double value)
    {
        gain = value;
        selectLoop();
    }
    void setDelaySamples(double value) { delaySamples = value; } // applied at the next positioning
    void prepare(int sampleRate, double delaySamples, double gain);
    void setBufferLength(int length);
    void setSampleRate(int sampleRate);

protected:
    CCircularDelay(int sampleRate, double delaySamples, double gain);
    ~CCircularDelay() = default;

    void position();
    // Picks the bounded loop for the gain.
    void selectLoop();
    // The share of the delayed value that goes back into the line.
    double recirculate(double v) const { return loopBounded ? loop_bound::bound(v) : v; }
    void advance()
    {
        if (++readIndex == wrapLength)
            readIndex = 0;
        if (++writeIndex == wrapLength)
            writeIndex = 0;
        prefetch_ahead::line(buffer.data() + readIndex);
    }
    // After a non-finite result: silence every slot that the read index would still reach.
    void silencePending();

    // Samples by which the write index leads the read index: the next lag() samples read only
    // values stored before them. 0 when both coincide (no delay).
    int32_t lag() const
    {
        const int32_t k = writeIndex - readIndex;
        return k < 0 ? k + wrapLength : k;
    }
    // Calls piece(d, first, count) on the values the next n samples read (n at most lag()), in
    // at most two stretches of the buffer: d[j] is read by sample first + j. True when every call
    // returned true; a false one ends the walk.
    template <class Piece>
    bool forReadPieces(int n, Piece piece) const
    {
        const int first = std::min(n, wrapLength - readIndex);
        return piece(buffer.data() + readIndex, 0, first) &&
               (first == n || piece(buffer.data(), first, n - first));
    }
    // Stores the next n samples' values (n at most lag()) and moves both indices on by n.
    void storeRun(const double* v, int n);
    // n samples of x into y in pieces of at most maxPiece whose reads all precede them.
    // kernel(x, d, y, kept, count) computes a stretch from the values d it reads: results into y,
    // the values to store into kept (scratch of maxPiece values, or y itself when kept is null);
    // false on a non-finite result, and the piece is then redone by step() sample by sample
    // (nothing of it is stored yet). A line without delay goes by step() alone.
    template <class Kernel, class Step>
    void runPieces(const double* x, double* y, int n, double* kept, int maxPiece, Kernel kernel,
                   Step step)
    {
        while (n > 0)
        {
            const int count = std::min({n, lag(), maxPiece});
            if (count == 0)
            {
                y[0] = step(x[0]);
                ++x, ++y, --n;
                continue;
            }
            double* const keep = kept ? kept : y;
            const auto piece = [&](const double* d, int first, int length)
            {
                return kernel(x + first, d, y + first, keep + first, length);
            };
            if (forReadPieces(count, piece))
            {
                storeRun(keep, count);
                output = y[count - 1];
            }
            else
            {
                for (int i = 0; i < count; ++i)
                    y[i] = step(x[i]);
            }
            x += count, y += count, n -= count;
        }
    }

    LineMemory<double> buffer{LineMemory<double>::kRing};
    int32_t readIndex = 0;
    int32_t writeIndex = 0;
    int32_t bufferLength = 0;
    int32_t wrapLength = 1; // the indices wrap here; at most bufferLength
    int32_t sampleRate;
    double delaySamples;
    double gain;
    bool loopBounded = false;
    double output = 0.0;

private:
    int32_t integerDelay() const;
    bool resizeBuffer(int length);
    // Zeroes the slots the indices run over.
    void silenceRing();
};
