#include "dsp/phaser.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "dsp/loop_bound.h"

CPhaser::CPhaser(int rate, int tableSize)
    : lfoTableSize(tableSize)
    , sampleRate(rate)
    , lfo(tableSize, rate, 0.5, false, 2, 0, 1)
{
    setDefaults();
}

CPhaser::CPhaser(double minHz, double maxHz, const std::array<double, 10>& ratios, int rate,
                 int tableSize)
    : lfoTableSize(tableSize)
    , baseMinHz(minHz)
    , baseMaxHz(maxHz)
    , sampleRate(rate)
    , lfo(tableSize, rate, rateHz, lfoInvert, lfoWaveform, lfoBandLimited, lfoUnipolar)
{
    stageRanges[0] = {minHz, maxHz};
    for (int k = 0; k < kStageCount - 1; ++k)
    {
        stageRatios[k] = {ratios[2 * k], ratios[2 * k + 1]};
        stageRanges[k + 1] = {minHz * ratios[2 * k], maxHz * ratios[2 * k + 1]};
    }
    setDefaults();
}

// Also refreshes what the sweep takes from the ranges and the rate.
void CPhaser::invalidateSweep()
{
    lastSweep = std::numeric_limits<double>::quiet_NaN();
    for (int k = 0; k < kStageCount; ++k)
        stageSpans[k] = stageRanges[k][1] - stageRanges[k][0];
    highestBreakHz = kMaxBreakFraction * sampleRate;
    stageBreakHz.fill(std::numeric_limits<double>::quiet_NaN());
    selectLoop();
}

// Low frequencies come round slowest: one sample plus each stage's delay at 0 Hz, 1 / tan(pi f /
// rate) samples, with every stage at the bottom of its range.
void CPhaser::selectLoop()
{
    double passSamples = 1.0;
    for (int k = 0; k < kStageCount; ++k)
    {
        const double lowest = std::min(std::max(stageRanges[k][0], 0.0), highestBreakHz);
        const double t = std::tan(lowest * pi / sampleRate);
        passSamples += t > 0.0 ? 1.0 / t : std::numeric_limits<double>::infinity();
    }
    loopBounded = loop_bound::needsBound(feedback, passSamples / sampleRate);
}

void CPhaser::clearState()
{
    for (BiQuad& stage : stages)
        stage.init();
    lastStageOutput = 0.0;
}

void CPhaser::setDefaults()
{
    lfoWaveform = 2;
    wideMode = 0;
    lfoBandLimited = 0;
    lfoUnipolar = 1;
    lfoInvert = false;
    rateHz = 0.5;
    depth = 1.0;
    upperMultiplier = 1.0;
    lowerMultiplier = 1.0;
    spread = 1.0;
    feedback = 0.0;
    wetMix = 0.5;
    // Same as a newly built LFO and newly built stages, without giving up their memory.
    lfo.rebuild(sampleRate, rateHz, lfoWaveform, lfoBandLimited, lfoUnipolar);
    for (BiQuad& stage : stages)
        stage = BiQuad();
    clearState();
    invalidateSweep();
}

void CPhaser::prepare(double rateHz_, double depth_, int waveform, int wide, double feedback_,
                      double upper, double lower, double spread_, double wetMix_)
{
    clearState();
    rateHz = rateHz_;
    depth = depth_;
    lfoWaveform = waveform;
    wideMode = wide;
    feedback = feedback_;
    upperMultiplier = upper;
    lowerMultiplier = lower;
    spread = spread_;
    wetMix = wetMix_;
    updateFrequencyRange(lower, upper, spread_);
    lfo.setSampleRate(sampleRate);
    lfo.rateHz = rateHz;
    lfo.updateIncrement();
    lfo.restart();
    lfo.unipolar = lfoUnipolar;
    lfo.bandLimited = lfoBandLimited;
    lfo.waveform = lfoWaveform;
}

void CPhaser::prepare(int rate, double rateHz_, double depth_, int waveform, int wide,
                      double feedback_, double upper, double lower, double spread_, double wetMix_)
{
    setSampleRate(rate);
    prepare(rateHz_, depth_, waveform, wide, feedback_, upper, lower, spread_, wetMix_);
}

void CPhaser::setSampleRate(int rate)
{
    sampleRate = rate;
    lfo.setSampleRate(rate);
    lfo.updateIncrement();
    invalidateSweep();
}

void CPhaser::updateFrequencyRange(double lower, double upper, double spread_)
{
    stageRanges[0] = {lower * baseMinHz, upper * baseMaxHz};
    for (int k = 1; k < kStageCount; ++k)
    {
        stageRanges[k][0] = stageRanges[0][0] * std::pow(stageRatios[k - 1][0], spread_);
        stageRanges[k][1] = stageRanges[0][1] * std::pow(stageRatios[k - 1][1], spread_);
    }
    invalidateSweep();
}

void CPhaser::setFrequencyRange(double lower, double upper, double spread_)
{
    lowerMultiplier = lower;
    upperMultiplier = upper;
    spread = spread_;
    updateFrequencyRange(lower, upper, spread_);
}

void CPhaser::setLowerMultiplier(double value)
{
    lowerMultiplier = value;
    updateFrequencyRange(lowerMultiplier, upperMultiplier, spread);
}

void CPhaser::setUpperMultiplier(double value)
{
    upperMultiplier = value;
    updateFrequencyRange(lowerMultiplier, upperMultiplier, spread);
}

void CPhaser::setSpread(double value)
{
    spread = value;
    updateFrequencyRange(lowerMultiplier, upperMultiplier, spread);
}

void CPhaser::setRate(double value)
{
    rateHz = value;
    lfo.rateHz = value;
    lfo.updateIncrement();
}

void CPhaser::setLfoWaveform(int waveform)
{
    lfoWaveform = waveform;
    lfo.waveform = waveform;
}

void CPhaser::setAllPassCoefficients(double frequency, BiQuad* stage) const
{
    // Out-of-range break frequencies (and NaN) are held inside 0 .. just below Nyquist.
    const double highest = kMaxBreakFraction * sampleRate;
    double f = frequency > 0.0 ? frequency : 0.0;
    if (f > highest)
        f = highest;
    const double t = std::tan(f * pi / sampleRate);
    const double c = (t - 1.0) / (t + 1.0);
    stage->b0 = c;
    stage->b1 = 1.0;
    stage->b2 = 0.0;
    stage->a1 = c;
    stage->a2 = 0.0;
}

double CPhaser::sweepFrequency(double v, double min, double max)
{
    return v * v * (max - min) + min;
}

// As setAllPassCoefficients, for a break already held in range. A stage whose break did not
// move keeps its coefficients; one whose break the partner holds at the same rate copies them
// (the same tan() of the same argument).
inline void CPhaser::designStage(int k, double f, const CPhaser* partner)
{
    if (f == stageBreakHz[k])
        return;
    stageBreakHz[k] = f;
    BiQuad& stage = stages[k];
    double c;
    if (partner && f == partner->stageBreakHz[k] && sampleRate == partner->sampleRate)
    {
        c = partner->stages[k].b0;
    }
    else
    {
        const double t = std::tan(f * pi / sampleRate);
        c = (t - 1.0) / (t + 1.0);
    }
    stage.b0 = c;
    stage.b1 = 1.0;
    stage.b2 = 0.0;
    stage.a1 = c;
    stage.a2 = 0.0;
}

// A partner that has just swept to the same v over the same ranges at the same rate holds
// every break this sweep would compute, each stage designed for it: the stages take its
// designs as designStage would (a stage already on that break holds the same design).
bool CPhaser::takePartnerSweep(double v, const CPhaser& partner)
{
    if (!(v == partner.lastSweep) || sampleRate != partner.sampleRate ||
        std::memcmp(stageRanges.data(), partner.stageRanges.data(), sizeof stageRanges) != 0)
        return false;
    for (int k = 0; k < kStageCount; ++k)
    {
        stageBreakHz[k] = partner.stageBreakHz[k];
        BiQuad& stage = stages[k];
        stage.b0 = partner.stages[k].b0;
        stage.b1 = 1.0;
        stage.b2 = 0.0;
        stage.a1 = stage.b0;
        stage.a2 = 0.0;
    }
    lastSweep = v;
    return true;
}

// Same arithmetic as sweepFrequency and setAllPassCoefficients, with the spans and the highest
// break taken from the cache.
void CPhaser::sweepWith(double v, const CPhaser* partner)
{
    if (partner && takePartnerSweep(v, *partner))
        return;
    const double squared = v * v;
    for (int k = 0; k < kStageCount; ++k)
    {
        double f = squared * stageSpans[k] + stageRanges[k][0];
        f = f > 0.0 ? f : 0.0;
        if (f > highestBreakHz)
            f = highestBreakHz;
        designStage(k, f, partner);
    }
    lastSweep = v;
}

void CPhaser::sweep(double v)
{
    sweepWith(v, nullptr);
}

// One LFO step; the stages are re-designed (six tan() calls) only when the sweep moved.
inline void CPhaser::advanceSweep(const CPhaser* partner)
{
    const double v = depth * lfo.step(wideMode == 1);
    if (!(v == lastSweep))
        sweepWith(v, partner);
}

// The stages and the mix for one input, on the current designs.
inline double CPhaser::filter(double x)
{
    const double w = wetWeight();
    const double echo = feedback * lastStageOutput;
    double s = (loopBounded ? loop_bound::bound(echo) : echo) + x;
    if (!std::isfinite(s))
    {
        clearState(); // a non-finite input or feedback must not recirculate
        output = 0.0;
        return output;
    }
    for (BiQuad& stage : stages)
        s = stage.process(s);
    lastStageOutput = s;
    output = (1.0 - w) * x + w * s;
    if (std::fabs(output) < kOutputFloor)
        output = 0.0; // no subnormal out, even from one in
    return output;
}

inline double CPhaser::run(double x, const CPhaser* partner)
{
    advanceSweep(partner);
    return filter(x);
}

double CPhaser::process(double x)
{
    return run(x, nullptr);
}

double CPhaser::process(double x, const CPhaser& partner)
{
    return run(x, &partner);
}

// A pair run in two lanes, lane 0 the left channel and lane 1 the right (in mono a copy of the
// left that is never stored). Each lane's arithmetic is that of filter() and BiQuad::process
// with the coefficients every design sets (b1 = 1, b2 = a2 = 0, b0 = a1 = c). Most frames drop
// the terms 0 * x2 and 0 * y2, which shortens the chain of dependent steps from one frame to
// the next: adding a zero can only change a zero's sign, so a stage result that is neither zero
// nor gated comes out the same. A frame with a zero or gated result takes the whole equation,
// one with a non-finite value the scalar filter().
struct CPhaser::PairRun
{
    struct State
    {
        __m128d x1[kStageCount], x2[kStageCount], y1[kStageCount], y2[kStageCount];
        __m128d last;
    };

    PairRun(CPhaser& l, CPhaser* r) : left(l), right(r ? *r : l), stereo(r != nullptr) {}

    CPhaser& left;
    CPhaser& right; // the left object in mono
    const bool stereo;

    static __m128d pairOf(double l, double r) { return _mm_set_pd(r, l); }
    static double lane0(__m128d v) { return _mm_cvtsd_f64(v); }
    static double lane1(__m128d v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }
    static __m128d magnitude(__m128d v) { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }
    // BiQuad's gate: y in (0, gateHigh) or (gateLow, 0).
    static __m128d gated(__m128d y)
    {
        const __m128d zero = _mm_setzero_pd();
        const __m128d above =
            _mm_and_pd(_mm_cmpgt_pd(y, zero), _mm_cmplt_pd(y, _mm_set1_pd(kOutputFloor)));
        const __m128d below =
            _mm_and_pd(_mm_cmplt_pd(y, zero), _mm_cmpgt_pd(y, _mm_set1_pd(-kOutputFloor)));
        return _mm_or_pd(above, below);
    }

    void design(__m128d* c);
    void load(State& st) const;
    void store(const State& st);
    // How the fed-back signal enters the first stage.
    enum class Loop
    {
        kNone,    // no feedback in either lane
        kFree,    // feedback * last + x
        kBounded, // as kFree, lanes in boundedLanes through loop_bound::boundPair
    };
    template <Loop kLoop>
    __m128d stageInput(const State& st, __m128d x, __m128d feedback) const;
    template <bool kFull>
    static bool step(State& st, __m128d s, const __m128d* c);
    __m128d stepScalar(State& st, double* pair);
    template <Loop kLoop>
    void filter(double* pairs, int n);

    const __m128d boundedLanes =
        _mm_castsi128_pd(_mm_set_epi64x(right.loopBounded ? -1 : 0, left.loopBounded ? -1 : 0));
};

// The first stage's input, feedback * last + x. Without feedback that is x itself, exactly,
// unless x is a zero (whose sign the product can change): then the frame's stages need not wait
// for the last frame's.
template <CPhaser::PairRun::Loop kLoop>
inline __m128d CPhaser::PairRun::stageInput(const State& st, __m128d x, __m128d feedback) const
{
    if (kLoop == Loop::kNone && _mm_movemask_pd(_mm_cmpeq_pd(x, _mm_setzero_pd())) == 0)
        return x;
    __m128d echo = _mm_mul_pd(feedback, st.last);
    if (kLoop == Loop::kBounded)
        echo = _mm_or_pd(_mm_and_pd(boundedLanes, loop_bound::boundPair(echo)),
                         _mm_andnot_pd(boundedLanes, echo));
    return _mm_add_pd(echo, x);
}

// The next frame's designs; the right object reuses those the left has just made.
inline void CPhaser::PairRun::design(__m128d* c)
{
    left.advanceSweep(nullptr);
    if (stereo)
        right.advanceSweep(&left);
    for (int k = 0; k < kStageCount; ++k)
        c[k] = pairOf(left.stages[k].b0, right.stages[k].b0);
}

void CPhaser::PairRun::load(State& st) const
{
    for (int k = 0; k < kStageCount; ++k)
    {
        const BiQuad& l = left.stages[k];
        const BiQuad& r = right.stages[k];
        st.x1[k] = pairOf(l.x1, r.x1);
        st.x2[k] = pairOf(l.x2, r.x2);
        st.y1[k] = pairOf(l.y1, r.y1);
        st.y2[k] = pairOf(l.y2, r.y2);
    }
    st.last = pairOf(left.lastStageOutput, right.lastStageOutput);
}

void CPhaser::PairRun::store(const State& st)
{
    for (int k = 0; k < kStageCount; ++k)
    {
        BiQuad& l = left.stages[k];
        l.x1 = lane0(st.x1[k]), l.x2 = lane0(st.x2[k]);
        l.y1 = lane0(st.y1[k]), l.y2 = lane0(st.y2[k]);
        if (!stereo)
            continue;
        BiQuad& r = right.stages[k];
        r.x1 = lane1(st.x1[k]), r.x2 = lane1(st.x2[k]);
        r.y1 = lane1(st.y1[k]), r.y2 = lane1(st.y2[k]);
    }
    left.lastStageOutput = lane0(st.last);
    if (stereo)
        right.lastStageOutput = lane1(st.last);
}

// One frame's stages in both lanes; false (and nothing changed) where a lane needs more. The
// short form drops 0 * x2 and 0 * y2 and wants every result non-zero and clear of the gate; the
// full form is the whole difference equation with the gate.
template <bool kFull>
inline bool CPhaser::PairRun::step(State& st, __m128d s, const __m128d* c)
{
    const __m128d zero = _mm_setzero_pd();
    const __m128d largest = _mm_set1_pd(std::numeric_limits<double>::max());
    const __m128d gate = _mm_set1_pd(kOutputFloor);
    __m128d ok = _mm_cmple_pd(magnitude(s), largest);
    __m128d in[kStageCount];
    for (int k = 0; k < kStageCount; ++k)
    {
        const __m128d ck = c[k];
        in[k] = s;
        if (kFull)
        {
            __m128d t = _mm_add_pd(_mm_mul_pd(ck, s), _mm_mul_pd(_mm_set1_pd(1.0), st.x1[k]));
            t = _mm_add_pd(t, _mm_mul_pd(zero, st.x2[k]));
            s = _mm_sub_pd(_mm_sub_pd(t, _mm_mul_pd(ck, st.y1[k])), _mm_mul_pd(zero, st.y2[k]));
            ok = _mm_and_pd(ok, _mm_cmple_pd(magnitude(s), largest));
            s = _mm_andnot_pd(gated(s), s);
            continue;
        }
        const __m128d t = _mm_add_pd(_mm_mul_pd(ck, s), st.x1[k]);
        s = _mm_sub_pd(t, _mm_mul_pd(ck, st.y1[k]));
        const __m128d m = magnitude(s);
        ok = _mm_and_pd(ok, _mm_and_pd(_mm_cmpge_pd(m, gate), _mm_cmple_pd(m, largest)));
    }
    if (_mm_movemask_pd(ok) != 3)
        return false;
    for (int k = 0; k < kStageCount; ++k)
    {
        st.x2[k] = st.x1[k];
        st.x1[k] = in[k];
        st.y2[k] = st.y1[k];
        st.y1[k] = k + 1 < kStageCount ? in[k + 1] : s;
    }
    st.last = s;
    return true;
}

// The frame through the objects' own filter().
__m128d CPhaser::PairRun::stepScalar(State& st, double* pair)
{
    store(st);
    pair[0] = left.filter(pair[0]);
    pair[1] = stereo ? right.filter(pair[1]) : pair[0];
    load(st);
    return _mm_loadu_pd(pair);
}

template <CPhaser::PairRun::Loop kLoop>
void CPhaser::PairRun::filter(double* pairs, int n)
{
    const __m128d feedback = pairOf(left.feedback, right.feedback);
    const double wetLeft = left.wetWeight();
    const double wetRight = right.wetWeight();
    const __m128d wet = pairOf(wetLeft, wetRight);
    const __m128d dry = pairOf(1.0 - wetLeft, 1.0 - wetRight);
    const __m128d floor = _mm_set1_pd(kOutputFloor);
    State st;
    load(st);
    __m128d out = _mm_setzero_pd();
    for (int i = 0; i < n; ++i)
    {
        double* pair = pairs + 2 * i;
        __m128d c[kStageCount];
        design(c);
        const __m128d x = _mm_loadu_pd(pair);
        const __m128d s = stageInput<kLoop>(st, x, feedback);
        if (!step<false>(st, s, c) && !step<true>(st, s, c))
        {
            out = stepScalar(st, pair);
            continue;
        }
        out = _mm_add_pd(_mm_mul_pd(dry, x), _mm_mul_pd(wet, st.last));
        out = _mm_andnot_pd(_mm_cmplt_pd(magnitude(out), floor), out); // no subnormal out
        _mm_storeu_pd(pair, out);
    }
    store(st);
    left.output = lane0(out);
    if (stereo)
        right.output = lane1(out);
}

void CPhaser::processPairs(CPhaser& left, CPhaser* right, double* pairs, int n)
{
    if (n <= 0)
        return;
    PairRun run(left, right);
    if (left.loopBounded || run.right.loopBounded)
        run.filter<PairRun::Loop::kBounded>(pairs, n);
    else if (left.feedback == 0.0 && run.right.feedback == 0.0)
        run.filter<PairRun::Loop::kNone>(pairs, n);
    else
        run.filter<PairRun::Loop::kFree>(pairs, n);
}
