/*
 * Runs one channel of a swept delay: a CModulationLfo yields a value per sample, the mode's range
 * and the depth turn it into a delay time in milliseconds, and a CFractionalDelay reads its line
 * at that time. setMode sets the delay range and sends the line its mix and feedback, so
 * setDefaults, rebuild, reset and prepare all call it after writing the fields it reads. Block
 * processing goes in chunks of kRunChunk: the LFO fills an array, delaysForLfo turns it into times
 * in place, and the line consumes it. processPairRun does the same for a stereo pair with the two
 * channels interleaved. Afterwards delayMs and output hold the last sample's values, as process()
 * leaves them.
 */
#include "dsp/modulated_delay.h"

#include <algorithm>

// lfo and delay are declared after the settings fields, so they are built from those fields'
// default values (delayMs 0); setDefaults then rebuilds both.
CModulatedDelay::CModulatedDelay(int rate, int tableSize, int length, int mode_)
    : mode(mode_)
    , lfoTableSize(tableSize)
    , bufferLength(length)
    , sampleRate(rate)
    , lfo(tableSize, rate, rateHz, lfoInvert, lfoWaveform, lfoBandLimited, lfoUnipolar)
    , delay(rate, delayMs, length)
{
    setDefaults();
}

// A line two seconds long at the given rate, in flanger mode.
CModulatedDelay::CModulatedDelay(int rate, int tableSize)
    : CModulatedDelay(rate, tableSize, 2 * rate, kFlanger)
{
}

// Equivalent to building a new LFO and a new delay line, without giving up their memory.
void CModulatedDelay::rebuildLfoAndDelay()
{
    // The LFO's rebuild puts both of its phases back at their start, so the sweep begins again.
    lfo.rebuild(sampleRate, rateHz, lfoWaveform, lfoBandLimited, lfoUnipolar);
    delay.assign(sampleRate, delayMs, bufferLength);
}

void CModulatedDelay::setDefaults()
{
    rateHz = 0.18;
    depth = 0.5;
    lfoWaveform = 2;
    wideMode = 0;
    lfoInvert = false;
    lfoBandLimited = 0;
    lfoUnipolar = 1;
    feedback = 0.0;
    wetMix = 0.5;
    // Placeholders only: the setMode call at the end sets the range for the mode.
    minDelayMs = 0.0;
    maxDelayMs = 0.0;
    delayOffsetMs = 0.0;
    rebuildLfoAndDelay();
    // After rebuildLfoAndDelay, so the freshly assigned line receives the mode's mix and feedback.
    setMode(mode);
}

// The LFO follows the host rate too, so sweep rates in Hz hold at every sample rate. A line that
// kept its old length for want of memory is re-sized again at the next call.
void CModulatedDelay::applySampleRate(int rate)
{
    // Nothing to do when the rate is unchanged and the line already has the expected length;
    // otherwise the line becomes two seconds long, e.g. 96000 samples at 48000 Hz.
    if (rate == sampleRate && delay.getBufferLength() == bufferLength)
        return;
    sampleRate = rate;
    bufferLength = 2 * rate;
    delay.setSampleRate(rate);
    delay.setBufferLength(bufferLength);
    lfo.setSampleRate(rate);
    // A new rate alone leaves the phase step stale; the increment is table entries per sample,
    // e.g. a 1024-entry table at 0.18 Hz and 48000 Hz advances 0.00384 per sample.
    lfo.updateIncrement();
}

void CModulatedDelay::reset(int rate, double rateHz_, double depth_, int waveform, int wide,
                            double feedback_, double wetMix_, int mode_)
{
    applySampleRate(rate);
    // rebuild restarts the LFO, re-assigns the line and applies the previous mode; the setMode
    // after it switches to mode_ and re-sends mix and feedback for it.
    rebuild(rateHz_, depth_, waveform, wide, feedback_, wetMix_);
    setMode(mode_);
}

void CModulatedDelay::rebuild(double rateHz_, double depth_, int waveform, int wide,
                              double feedback_, double wetMix_)
{
    rateHz = rateHz_;
    depth = depth_;
    lfoWaveform = waveform;
    wideMode = wide;
    feedback = feedback_;
    wetMix = wetMix_;
    // rebuild always returns invert, band limiting and unipolar output to these fixed settings,
    // whatever they were before.
    lfoInvert = false;
    lfoBandLimited = 0;
    lfoUnipolar = 1;
    rebuildLfoAndDelay();
    setMode(mode);
}

void CModulatedDelay::prepare(int rate, double rateHz_, double depth_, int waveform, int wide,
                              double feedback_, double wetMix_, int mode_)
{
    // Unlike reset, the LFO keeps its phase and the line its length; only the line's values are
    // cleared, at the end.
    applySampleRate(rate);
    setRate(rateHz_);
    depth = depth_;
    setLfoWaveform(waveform);
    wideMode = wide;
    setFeedback(feedback_);
    setWetMix(wetMix_);
    setMode(mode_);
    delay.clear();
}

void CModulatedDelay::setMode(int mode_)
{
    // Ranges in ms: flanger 0.1 to 7, vibrato 0 to 7, chorus 5 to 30, any other mode 0 to 7. Only
    // chorus passes the stored wetMix to the line; flanger and unknown modes use 0.5, vibrato 1.0.
    mode = mode_;
    switch (mode)
    {
        case kFlanger:
            minDelayMs = 0.1;
            maxDelayMs = 7.0;
            delay.setWetMix(0.5);
            delay.setFeedback(feedback);
            break;
        case kVibrato:
            minDelayMs = 0.0;
            maxDelayMs = 7.0;
            delay.setWetMix(1.0);
            // The line's feedback goes to 0, but the stored feedback is kept, so leaving vibrato
            // sends it again.
            delay.setFeedback(0.0);
            break;
        case kChorus:
            minDelayMs = 5.0;
            maxDelayMs = 30.0;
            delay.setWetMix(wetMix);
            delay.setFeedback(feedback);
            break;
        default:
            minDelayMs = 0.0;
            maxDelayMs = 7.0;
            delay.setWetMix(0.5);
            delay.setFeedback(feedback);
            break;
    }
}

void CModulatedDelay::setRate(double value)
{
    // Only the increment changes; the phase carries on, so the sweep changes speed without a jump.
    rateHz = value;
    lfo.rateHz = value;
    lfo.updateIncrement();
}

void CModulatedDelay::setLfoWaveform(int waveform)
{
    lfoWaveform = waveform;
    lfo.waveform = waveform;
}

void CModulatedDelay::setFeedback(double value)
{
    // In vibrato the value is neither stored nor sent, since setMode holds vibrato's feedback at
    // 0.
    if (mode == kVibrato)
        return;
    feedback = value;
    delay.setFeedback(value);
}

void CModulatedDelay::setWetMix(double value)
{
    // Sent to the line in every mode, though the next setMode replaces it with the mode's own mix
    // outside chorus.
    wetMix = value;
    delay.setWetMix(value);
}

void CModulatedDelay::setSampleRate(int rate)
{
    applySampleRate(rate);
}

void CModulatedDelay::setBufferLength(int length)
{
    // A length set here lasts until the rate changes: applySampleRate re-sizes only when the rate
    // or the line's length differs, and then to 2 * rate.
    bufferLength = length;
    delay.assign(sampleRate, delayMs, bufferLength);
}

void CModulatedDelay::setDelayMs(double ms)
{
    // process() and the run methods overwrite delayMs from the LFO at their next sample, so this
    // holds only until then.
    delayMs = ms;
    delay.setDelayMs(ms);
}

// The delay times depend on the LFO alone, so a chunk's are worked out before its audio.
void CModulatedDelay::processRun(double* samples, int n)
{
    // times first holds LFO values, then in place their delay times; e.g. n = 150 runs as chunks
    // of 64, 64 and 22.
    double times[kRunChunk];
    for (int first = 0; first < n; first += kRunChunk)
    {
        const int count = std::min(kRunChunk, n - first);
        lfo.stepRun(wideMode == 1, times, count);
        delaysForLfo(times, count);
        delay.processSweptRun(times, samples + first, count);
        // The chunk's last time, so getDelayMs matches what process() would leave; count is at
        // least 1 inside the loop.
        delayMs = times[count - 1];
    }
    // With n = 0 nothing ran, and output keeps its previous value.
    if (n > 0)
        output = delay.getOutput();
}

// delayForLfo over an array in place, with the settings read once.
void CModulatedDelay::delaysForLfo(double* values, int n) const
{
    const double amount = depth;
    const double range = maxDelayMs - minDelayMs;
    const double lowest = minDelayMs;
    const bool offset = mode != kVibrato;
    const double offsetMs = delayOffsetMs;
    for (int i = 0; i < n; ++i)
    {
        // E.g. chorus with depth 0.5 and LFO value 0.6: 0.5 * 0.6 * 25 + 5 = 12.5 ms, plus
        // delayOffsetMs.
        double ms = amount * values[i] * range + lowest;
        if (offset)
            ms += offsetMs;
        values[i] = ms;
    }
}

// Both channels' LFOs and lines side by side, the delay times interleaved left, right.
void CModulatedDelay::processPairRun(CModulatedDelay& left, CModulatedDelay& right,
                                     double* leftSamples, double* rightSamples, int n)
{
    // Twice the chunk, as each sample needs a left and a right time.
    double times[2 * kRunChunk];
    for (int first = 0; first < n; first += kRunChunk)
    {
        const int count = std::min(kRunChunk, n - first);
        CModulationLfo::stepPairRun(left.lfo, left.wideMode == 1, right.lfo, right.wideMode == 1,
                                    times, count);
        delaysForLfoPair(left, right, times, count);
        CFractionalDelay::processSweptPairRun(left.delay, right.delay, times, leftSamples + first,
                                              rightSamples + first, count);
        // The last pair sits at 2 * count - 2 (left) and 2 * count - 1 (right), e.g. 42 and 43 for
        // a chunk of 22.
        left.delayMs = times[2 * count - 2];
        right.delayMs = times[2 * count - 1];
    }
    if (n > 0)
    {
        left.output = left.delay.getOutput();
        right.output = right.delay.getOutput();
    }
}

// delayForLfo over interleaved left and right values in place; each lane keeps its own order.
void CModulatedDelay::delaysForLfoPair(const CModulatedDelay& left, const CModulatedDelay& right,
                                       double* values, int n)
{
    // Each setting as a two-entry array, index 0 left and 1 right, matching the interleaving of
    // values.
    const double amount[2] = {left.depth, right.depth};
    const double range[2] = {left.maxDelayMs - left.minDelayMs,
                             right.maxDelayMs - right.minDelayMs};
    const double lowest[2] = {left.minDelayMs, right.minDelayMs};
    const bool offset[2] = {left.mode != kVibrato, right.mode != kVibrato};
    const double offsetMs[2] = {left.delayOffsetMs, right.delayOffsetMs};
    for (int i = 0; i < 2 * n; i += 2)
        for (int lane = 0; lane < 2; ++lane)
        {
            double ms = amount[lane] * values[i + lane] * range[lane] + lowest[lane];
            if (offset[lane])
                ms += offsetMs[lane];
            values[i + lane] = ms;
        }
}
