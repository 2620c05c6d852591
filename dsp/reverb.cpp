/*
 * Runs one reverb channel: four combs in parallel on the input, summed into two all-pass sections
 * in series, either per sample through process or in pieces of kRunPiece frames through
 * processRun. Every setter records its values in the matching fields and forwards them to the six
 * lines.
 */
#include "dsp/reverb.h"

#include <algorithm>

// Each line is built with its own delay and gain, and the same values are kept in fields.
// bufferLength starts at two seconds of samples, e.g. 96000 at 48000 Hz.
CReverb::CReverb(int rate, double c1d, double c1g, double c2d, double c2g, double c3d, double c3g,
                 double c4d, double c4g, double a1d, double a1g, double a2d, double a2g)
    : comb1(rate, c1d, c1g)
    , comb2(rate, c2d, c2g)
    , comb3(rate, c3d, c3g)
    , comb4(rate, c4d, c4g)
    , allPass1(rate, a1d, a1g)
    , allPass2(rate, a2d, a2g)
    , bufferLength(2 * rate)
    , sampleRate(rate)
    , comb1Delay(c1d)
    , comb2Delay(c2d)
    , comb3Delay(c3d)
    , comb4Delay(c4d)
    , allPass1Delay(a1d)
    , allPass2Delay(a2d)
    , comb1Gain(c1g)
    , comb2Gain(c2g)
    , comb3Gain(c3g)
    , comb4Gain(c4g)
    , allPass1Gain(a1g)
    , allPass2Gain(a2g)
{
}

void CReverb::setParameters(double c1d, double c1g, double c2d, double c2g, double c3d, double c3g,
                            double c4d, double c4g, double a1d, double a1g, double a2d, double a2g)
{
    comb1Delay = c1d, comb1Gain = c1g;
    comb2Delay = c2d, comb2Gain = c2g;
    comb3Delay = c3d, comb3Gain = c3g;
    comb4Delay = c4d, comb4Gain = c4g;
    allPass1Delay = a1d, allPass1Gain = a1g;
    allPass2Delay = a2d, allPass2Gain = a2g;
    comb1.setDelayAndGain(c1d, c1g);
    comb2.setDelayAndGain(c2d, c2g);
    comb3.setDelayAndGain(c3d, c3g);
    comb4.setDelayAndGain(c4d, c4g);
    allPass1.setDelayAndGain(a1d, a1g);
    allPass2.setDelayAndGain(a2d, a2g);
}

void CReverb::setGains(double c1g, double c2g, double c3g, double c4g, double a1g, double a2g)
{
    comb1Gain = c1g, comb2Gain = c2g, comb3Gain = c3g, comb4Gain = c4g;
    allPass1Gain = a1g, allPass2Gain = a2g;
    comb1.setGain(c1g);
    comb2.setGain(c2g);
    comb3.setGain(c3g);
    comb4.setGain(c4g);
    allPass1.setGain(a1g);
    allPass2.setGain(a2g);
}

void CReverb::setDelays(double c1d, double c2d, double c3d, double c4d, double a1d, double a2d)
{
    comb1Delay = c1d, comb2Delay = c2d, comb3Delay = c3d, comb4Delay = c4d;
    allPass1Delay = a1d, allPass2Delay = a2d;
    comb1.setDelaySamples(c1d);
    comb2.setDelaySamples(c2d);
    comb3.setDelaySamples(c3d);
    comb4.setDelaySamples(c4d);
    allPass1.setDelaySamples(a1d);
    allPass2.setDelaySamples(a2d);
}

// Does the constructor's work again through each line's prepare, so an existing reverb can take a
// new rate and settings.
void CReverb::prepare(int rate, double c1d, double c1g, double c2d, double c2g, double c3d,
                      double c3g, double c4d, double c4g, double a1d, double a1g, double a2d,
                      double a2g)
{
    sampleRate = rate;
    bufferLength = 2 * rate;
    comb1Delay = c1d, comb1Gain = c1g;
    comb2Delay = c2d, comb2Gain = c2g;
    comb3Delay = c3d, comb3Gain = c3g;
    comb4Delay = c4d, comb4Gain = c4g;
    allPass1Delay = a1d, allPass1Gain = a1g;
    allPass2Delay = a2d, allPass2Gain = a2g;
    comb1.prepare(rate, c1d, c1g);
    comb2.prepare(rate, c2d, c2g);
    comb3.prepare(rate, c3d, c3g);
    comb4.prepare(rate, c4d, c4g);
    allPass1.prepare(rate, a1d, a1g);
    allPass2.prepare(rate, a2d, a2g);
}

void CReverb::setSampleRate(int rate)
{
    sampleRate = rate;
    bufferLength = 2 * rate;
    // Only the rate is forwarded here; the lines' buffer length changes only through
    // setBufferLength.
    forEachLine([rate](CCircularDelay& line) { line.setSampleRate(rate); });
}

void CReverb::setBufferLength(int length)
{
    bufferLength = length;
    forEachLine([length](CCircularDelay& line) { line.setBufferLength(length); });
}

void CReverb::clear()
{
    // clear and reset differ only in which line operation they call; both zero output.
    forEachLine([](CCircularDelay& line) { line.clear(); });
    output = 0.0;
}

void CReverb::reset()
{
    forEachLine([](CCircularDelay& line) { line.reset(); });
    output = 0.0;
}

double CReverb::process(double x)
{
    // All four combs take the same dry input and none sees another's output, so their order here
    // does not change the result.
    const double c1 = comb1.process(x);
    const double c2 = comb2.process(x);
    const double c3 = comb3.process(x);
    const double c4 = comb4.process(x);
    allPass1.process(c1 + c2 + c3 + c4);
    // The second all-pass reads the first's stored output; output keeps the result for getOutput.
    output = allPass2.process(allPass1.getOutput());
    return output;
}

// With no right object only the left channel runs, and rightIn and rightOut are not touched.
void CReverb::processFrames(CReverb& left, CReverb* right, const double* leftIn,
                            const double* rightIn, double* leftOut, double* rightOut, int n)
{
    left.processRun(leftIn, leftOut, n);
    if (right)
        right->processRun(rightIn, rightOut, n);
}

void CReverb::processRun(const double* x, double* y, int n)
{
    // Stack scratch of five arrays of 256 doubles, about 10 KB per call, which is why a run is cut
    // into pieces of kRunPiece.
    double comb[4][kRunPiece], sum[kRunPiece];
    for (int first = 0; first < n; first += kRunPiece)
    {
        const int count = std::min(kRunPiece, n - first);
        // Each stage runs over the whole piece before the next starts. This gives the same samples
        // as per-sample process because the combs are independent and each stage feeds only the
        // one after it.
        comb1.processRun(x + first, comb[0], count);
        comb2.processRun(x + first, comb[1], count);
        comb3.processRun(x + first, comb[2], count);
        comb4.processRun(x + first, comb[3], count);
        for (int i = 0; i < count; ++i)
            sum[i] = comb[0][i] + comb[1][i] + comb[2][i] + comb[3][i];
        // comb[0] is free once it has been summed, so it holds the first all-pass output.
        allPass1.processRun(sum, comb[0], count);
        allPass2.processRun(comb[0], y + first, count);
        // Keeps getOutput equal to the run's last sample; with n of 0 the loop never runs and
        // output is unchanged.
        output = y[first + count - 1];
    }
}
