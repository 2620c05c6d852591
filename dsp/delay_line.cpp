#include "dsp/delay_line.h"

#include "dsp/loop_bound.h"
#include "dsp/sse2_lanes.h"

namespace
{

// y = d g + x over a run (d g bounded in a bounded loop), with results below the flush level set
// to 0 as process does. False when a result is not finite: the caller then takes the run sample
// by sample.
template <bool Bounded>
bool combRun(const double* x, const double* d, double* y, int n, double gain, double flushLevel)
{
    const __m128d g = _mm_set1_pd(gain);
    sse2_lanes::FlushGuard guard(flushLevel);
    int i = 0;
    for (; i + 2 <= n; i += 2)
    {
        __m128d echo = _mm_mul_pd(_mm_loadu_pd(d + i), g);
        if (Bounded)
            echo = loop_bound::boundPair(echo);
        const __m128d v = _mm_add_pd(echo, _mm_loadu_pd(x + i));
        _mm_storeu_pd(y + i, guard.flush(v));
    }
    bool allFinite = guard.allFinite();
    for (; i < n; ++i)
    {
        const double echo = d[i] * gain;
        const double v = (Bounded ? loop_bound::bound(echo) : echo) + x[i];
        allFinite = allFinite && std::isfinite(v);
        y[i] = std::fabs(v) < flushLevel ? 0.0 : v;
    }
    return allFinite;
}

} // namespace

void CDelayLine::processRun(const double* x, double* y, int n)
{
    // The comb stores its results.
    const auto step = [this](double v)
    {
        return process(v);
    };
    if (loopBounded)
        runPieces(
            x, y, n, nullptr, n,
            [this](const double* in, const double* d, double* out, double*, int count)
            { return combRun<true>(in, d, out, count, gain, kFlushLevel); },
            step);
    else
        runPieces(
            x, y, n, nullptr, n,
            [this](const double* in, const double* d, double* out, double*, int count)
            { return combRun<false>(in, d, out, count, gain, kFlushLevel); },
            step);
}

double CDelayLine::stopNonFinite()
{
    silencePending();
    return 0.0;
}
