#include "dsp/multi_tap_delay.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include <emmintrin.h>

#include "dsp/loop_bound.h"
#include "dsp/prefetch_ahead.h"
#include "dsp/ring_store.h"
#include "dsp/sample_guards.h"

using namespace sample_guards;

namespace
{

// Tap k sits D * kTapFactor[k] samples behind the input.
constexpr double kTapFactor[CMultiTapDelay::kTapCount] = {0.01,
                                                          0.015873015873015872,
                                                          0.025,
                                                          0.04081632653061224,
                                                          0.06666666666666667,
                                                          0.08064516129032258,
                                                          0.0970873786407767,
                                                          0.16129032258064516,
                                                          0.27027027027027023,
                                                          0.37037037037037035,
                                                          0.5};

constexpr double kTapWeight[CMultiTapDelay::kTapCount] = {0.5,  0.35,  0.25,  0.2,   0.12, 0.07,
                                                          0.05, 0.035, 0.025, 0.015, 0.01};

// The taps' offset averaged with their weights, as a fraction of the delay (about 0.041).
double meanTapFraction()
{
    double sum = 0.0;
    for (int k = 0; k < CMultiTapDelay::kTapCount; ++k)
        sum += kTapWeight[k] * kTapFactor[k];
    return sum / CMultiTapDelay::kTapWeightSum;
}

// The echo of n samples, tap k reading tap[k][0 .. n): process's weights in process's order,
// 0.35 v1 + 0.5 v0 first, so every sum rounds as there.
void echoSum(const double* const (&tap)[CMultiTapDelay::kTapCount], double* e, int n)
{
    int i = 0;
    for (; i + 2 <= n; i += 2)
    {
        __m128d sum = _mm_mul_pd(_mm_set1_pd(kTapWeight[1]), _mm_loadu_pd(tap[1] + i));
        sum = _mm_add_pd(sum, _mm_mul_pd(_mm_set1_pd(kTapWeight[0]), _mm_loadu_pd(tap[0] + i)));
        for (int k = 2; k < CMultiTapDelay::kTapCount; ++k)
            sum = _mm_add_pd(sum, _mm_mul_pd(_mm_set1_pd(kTapWeight[k]), _mm_loadu_pd(tap[k] + i)));
        _mm_storeu_pd(e + i, sum);
    }
    for (; i < n; ++i)
    {
        double sum = kTapWeight[1] * tap[1][i] + kTapWeight[0] * tap[0][i];
        for (int k = 2; k < CMultiTapDelay::kTapCount; ++k)
            sum += kTapWeight[k] * tap[k][i];
        e[i] = sum;
    }
}

// admit on two samples: kept in range, 0 when tiny or not finite, at the limit when huge.
__m128d admitPair(__m128d x)
{
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d limit = _mm_set1_pd(kInputLimit);
    const __m128d size = _mm_andnot_pd(sign, x);
    const __m128d inRange =
        _mm_and_pd(_mm_cmpge_pd(size, _mm_set1_pd(kLineFloor)), _mm_cmple_pd(size, limit));
    const __m128d huge =
        _mm_and_pd(_mm_cmpgt_pd(size, limit), _mm_cmple_pd(size, _mm_set1_pd(DBL_MAX)));
    const __m128d limited = _mm_or_pd(limit, _mm_and_pd(sign, x));
    return _mm_or_pd(_mm_and_pd(inRange, x), _mm_and_pd(huge, limited));
}

void admitRun(const double* in, double* out, int n)
{
    int i = 0;
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd(out + i, admitPair(_mm_loadu_pd(in + i)));
    for (; i < n; ++i)
        out[i] = admit(in[i]);
}

// The loop's step for a piece: samples gets the outputs, x (admitted input) the values to store.
template <bool Bounded>
void feedBack(double* samples, double* x, const double* e, int n, double feedback, double wet)
{
    const __m128d gain = _mm_set1_pd(feedback);
    const __m128d mix = _mm_set1_pd(wet);
    const __m128d floor = _mm_set1_pd(kLineFloor);
    const __m128d sign = _mm_set1_pd(-0.0);
    int i = 0;
    for (; i + 2 <= n; i += 2)
    {
        const __m128d echo = _mm_loadu_pd(e + i);
        const __m128d in = _mm_loadu_pd(x + i);
        __m128d recirculated = _mm_mul_pd(echo, gain);
        if (Bounded)
            recirculated = loop_bound::boundPair(recirculated);
        _mm_storeu_pd(samples + i, _mm_add_pd(_mm_mul_pd(mix, echo), in));
        const __m128d stored = _mm_add_pd(recirculated, in);
        _mm_storeu_pd(x + i,
                      _mm_andnot_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, stored), floor), stored));
    }
    for (; i < n; ++i)
    {
        const double recirculated =
            Bounded ? CMultiTapDelay::boundLoop(e[i] * feedback) : e[i] * feedback;
        samples[i] = wet * e[i] + x[i];
        x[i] = flushTiny(recirculated + x[i]);
    }
}

} // namespace

CMultiTapDelay::CMultiTapDelay(int sampleRate, double delayMs, double feedbackPct, double wetPct)
{
    sampleRate_ = std::max(1, sampleRate);
    buffer_.assign(static_cast<size_t>(2) * sampleRate_);
    setParameters(delayMs, feedbackPct, wetPct);
}

// The line gets exactly two seconds at the new rate (a lower rate gives the surplus back); without
// memory for it the present line stays and the taps clamp to it.
void CMultiTapDelay::setSampleRate(int sampleRate)
{
    sampleRate_ = std::max(1, sampleRate);
    const size_t length = static_cast<size_t>(2) * sampleRate_;
    if (buffer_.size() != length)
    {
        try
        {
            buffer_.assign(length);
        }
        catch (const std::bad_alloc&)
        {
            buffer_.clear();
        }
    }
    restart();
}

double CMultiTapDelay::boundLoop(double v)
{
    return loop_bound::bound(v);
}

void CMultiTapDelay::setParameters(double delayMs, double feedbackPct, double wetPct)
{
    delayMs_ = std::max(0.0, finiteOr(delayMs, 0.0));
    feedback_ = finiteOr(feedbackPct, 0.0) * 0.01;
    // Below the stable limit the loop decays on its own and runs exactly as set, unless it decays
    // so slowly (just below the limit, at long delays) that a steady input builds up for minutes.
    // A steady signal comes round after the taps' weighted mean offset.
    loopBounded_ =
        loop_bound::needsBound(feedback_ * kTapWeightSum, delayMs_ * 0.001 * meanTapFraction());
    wetMix_ = finiteOr(wetPct, 0.0) * 0.01;
    restart();
}

void CMultiTapDelay::setWetMix(double wetPct)
{
    wetMix_ = finiteOr(wetPct, 0.0) * 0.01;
}

void CMultiTapDelay::restart()
{
    const int length = static_cast<int>(buffer_.size());
    // Clamped in double first so that every offset converts safely and stays inside the line.
    delaySamples_ = std::min(sampleRate_ * 0.001 * delayMs_, 2.0 * length);
    const double wholeDelay = std::trunc(delaySamples_);
    int longestTap = 0;
    for (int k = 0; k < kTapCount; ++k)
    {
        // Taps 5 and 10 take the whole part of D first.
        const double base = (k == 5 || k == 10) ? wholeDelay : delaySamples_;
        const int offset = std::min(static_cast<int>(base * kTapFactor[k]), length - 1);
        tapOffset_[k] = offset;
        longestTap = std::max(longestTap, offset);
    }
    wrapLength_ = longestTap + 1;
    writeIndex_ = 0;
    std::fill(buffer_.begin(), buffer_.begin() + wrapLength_, 0.0);
}

void CMultiTapDelay::readTaps(const double* line, int w, double (&v)[kTapCount]) const
{
    for (int k = 0; k < kTapCount; ++k)
    {
        const int index = w - tapOffset_[k];
        const double* tap = line + (index < 0 ? index + wrapLength_ : index);
        prefetch_ahead::line(tap);
        v[k] = *tap;
    }
}

void CMultiTapDelay::process(double x)
{
    x = admit(x);
    double* const line = buffer_.data();
    // Written first so that a tap whose offset rounds to 0 reads the current input.
    line[writeIndex_] = x;

    double v[kTapCount];
    readTaps(line, writeIndex_, v);
    double e = 0.35 * v[1] + 0.5 * v[0];
    e += 0.25 * v[2];
    e += 0.2 * v[3];
    e += 0.12 * v[4];
    e += 0.07 * v[5];
    e += 0.05 * v[6];
    e += 0.035 * v[7];
    e += 0.025 * v[8];
    e += 0.015 * v[9];
    e += 0.01 * v[10];
    if (delaySamples_ == 0.0)
        e = x;

    const double recirculated = loopBounded_ ? boundLoop(e * feedback_) : e * feedback_;
    line[writeIndex_] = flushTiny(recirculated + x);

    if (++writeIndex_ == wrapLength_)
        writeIndex_ = 0;
    output_ = wetMix_ * e + x;
}

void CMultiTapDelay::processFrames(CMultiTapDelay& left, CMultiTapDelay* right, double* leftSamples,
                                   double* rightSamples, int n)
{
    left.processRun(leftSamples, n);
    if (right)
        right->processRun(rightSamples, n);
}

void CMultiTapDelay::processRun(double* samples, int n)
{
    const int shortest = *std::min_element(tapOffset_.begin(), tapOffset_.end());
    if (shortest == 0)
    {
        // A tap reads the current input: sample by sample.
        for (int i = 0; i < n; ++i)
        {
            process(samples[i]);
            samples[i] = output_;
        }
        return;
    }
    for (int first = 0; first < n;)
    {
        const int count = std::min({n - first, shortest, kRunPiece});
        processPiece(samples + first, count);
        first += count;
    }
}

void CMultiTapDelay::processPiece(double* samples, int n)
{
    double x[kRunPiece], e[kRunPiece];
    admitRun(samples, x, n);
    // No tap sits at 0, so the delay is not 0 and the echo is the taps' sum.
    sumTaps(e, n);
    if (loopBounded_)
        feedBack<true>(samples, x, e, n, feedback_, wetMix_);
    else
        feedBack<false>(samples, x, e, n, feedback_, wetMix_);
    writeIndex_ = ring_store::storeWrapped(buffer_.data(), wrapLength_, writeIndex_, x, n);
    output_ = samples[n - 1];
}

void CMultiTapDelay::sumTaps(double* e, int n) const
{
    // Split where any tap's stretch wraps round the line, so that each tap reads one stretch.
    for (int first = 0; first < n;)
    {
        const double* tap[kTapCount];
        int count = n - first;
        for (int k = 0; k < kTapCount; ++k)
        {
            // first is below every offset, so the index lies behind the write position.
            int index = writeIndex_ + first - tapOffset_[k];
            if (index < 0)
                index += wrapLength_;
            tap[k] = buffer_.data() + index;
            count = std::min(count, wrapLength_ - index);
        }
        echoSum(tap, e + first, count);
        first += count;
    }
}
