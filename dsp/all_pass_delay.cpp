#include "dsp/all_pass_delay.h"

#include "dsp/loop_bound.h"
#include "dsp/sse2_lanes.h"

namespace
{

constexpr int kRunPiece = 256; // samples per piece of a run: the stored values' scratch

// The section's step over a run, the stored values d in, y and the values to store out; results
// below the flush level set to 0 as process does. False when a result is not finite: the
// caller then takes the run sample by sample. In a bounded loop g d is bounded before it is stored.
template <bool Bounded>
bool allPassRun(const double* x, const double* d, double* y, double* stored, int n, double gain,
                double flushLevel)
{
    const double direct = 1.0 - gain * gain;
    const __m128d g = _mm_set1_pd(gain);
    const __m128d k = _mm_set1_pd(direct);
    sse2_lanes::FlushGuard guard(flushLevel);
    int i = 0;
    for (; i + 2 <= n; i += 2)
    {
        const __m128d delayed = _mm_loadu_pd(d + i);
        const __m128d in = _mm_loadu_pd(x + i);
        const __m128d out = _mm_sub_pd(_mm_mul_pd(k, delayed), _mm_mul_pd(g, in));
        __m128d echo = _mm_mul_pd(g, delayed);
        if (Bounded)
            echo = loop_bound::boundPair(echo);
        const __m128d keep = _mm_add_pd(echo, in);
        _mm_storeu_pd(y + i, guard.flush(out));
        _mm_storeu_pd(stored + i, guard.flush(keep));
    }
    bool allFinite = guard.allFinite();
    for (; i < n; ++i)
    {
        const double out = direct * d[i] - gain * x[i];
        const double echo = gain * d[i];
        const double keep = (Bounded ? loop_bound::bound(echo) : echo) + x[i];
        allFinite = allFinite && std::isfinite(out) && std::isfinite(keep);
        y[i] = std::fabs(out) < flushLevel ? 0.0 : out;
        stored[i] = std::fabs(keep) < flushLevel ? 0.0 : keep;
    }
    return allFinite;
}

} // namespace

void CAllPassDelay::processRun(const double* x, double* y, int n)
{
    double stored[kRunPiece];
    const auto step = [this](double v)
    {
        return process(v);
    };
    if (loopBounded)
        runPieces(
            x, y, n, stored, kRunPiece,
            [this](const double* in, const double* d, double* out, double* keep, int count)
            { return allPassRun<true>(in, d, out, keep, count, gain, kFlushLevel); },
            step);
    else
        runPieces(
            x, y, n, stored, kRunPiece,
            [this](const double* in, const double* d, double* out, double* keep, int count)
            { return allPassRun<false>(in, d, out, keep, count, gain, kFlushLevel); },
            step);
}

double CAllPassDelay::stopNonFinite()
{
    silencePending();
    return 0.0;
}
