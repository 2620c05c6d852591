// The distortion pedal's clipping stages: four curves.
#pragma once

#include "dsp/table_shaper.h"
#include "dsp/transfer_curves.h"

#include <emmintrin.h>

class CDistClipStage : public CTableShaper<TransferCurves::kPoints>
{
public:
    static constexpr int kCurveCount = 4;
    class Pair;

    // The table length must be the curve length (101); any other value is taken as 101.
    explicit CDistClipStage(int size = kPoints);

    // Indexes 0..3; any other, negative ones included, selects curve 0.
    void selectCurve(int index);
    // Curve 0 and output 0.
    void reset();

    // n frames of two channels, interleaved (left, right), in place: as process() frame by frame,
    // left before right.
    static void processRun(CDistClipStage& left, CDistClipStage& right, double* frames, int n);
    // n samples of this stage in place, as process() one by one.
    void processRun(double* samples, int n);
};

// Two channels' stages shaped together, the left in the low lane of an SSE2 register and the
// right in the high one, with process()'s arithmetic per lane. A frame with either lane off the
// table computes the segment and both extensions and keeps, per lane, the one process() takes.
// With left and right the same object, both lanes use that one stage.
class CDistClipStage::Pair
{
public:
    Pair(CDistClipStage& left, CDistClipStage& right)
        : left_(left)
        , right_(right)
        , tableLeft_(left.table().data())
        , tableRight_(right.table().data())
        , first_(_mm_set_pd(tableRight_[0], tableLeft_[0]))
        , last_(_mm_set_pd(tableRight_[kPoints - 1], tableLeft_[kPoints - 1]))
        , lowerSlope_(_mm_set_pd(right.lowerSlope(), left.lowerSlope()))
        , upperSlope_(_mm_set_pd(right.upperSlope(), left.upperSlope()))
        , output_(_mm_set_pd(right.getOutput(), left.getOutput()))
    {
    }

    __m128d step(__m128d x)
    {
        const __m128d scale = _mm_set1_pd(kScale);
        const __m128d t = _mm_add_pd(_mm_mul_pd(x, scale), scale);
        const __m128d inside =
            _mm_and_pd(_mm_cmpgt_pd(t, _mm_set1_pd(-1.0)), _mm_cmplt_pd(t, _mm_set1_pd(kLast)));
        if (_mm_movemask_pd(inside) == 3)
            output_ = segment(x, t);
        else // lanes outside the table look up segment 0 and keep an extension instead
            output_ = extended(x, t, inside, segment(x, _mm_and_pd(inside, t)));
        return output_;
    }

    // Writes the last outputs back, the right first so that a shared object keeps the left.
    void store() const
    {
        right_.setOutput(_mm_cvtsd_f64(_mm_unpackhi_pd(output_, output_)));
        left_.setOutput(_mm_cvtsd_f64(output_));
    }

private:
    // The linear segment that t (in -1 .. kLast) falls on, at x.
    __m128d segment(__m128d x, __m128d t) const
    {
        const __m128i a = _mm_cvttpd_epi32(t);
        const int aLeft = _mm_cvtsi128_si32(a);
        const int aRight = _mm_cvtsi128_si32(_mm_srli_si128(a, 4));
        const __m128d lo = _mm_set_pd(tableRight_[aRight], tableLeft_[aLeft]);
        const __m128d hi = _mm_set_pd(tableRight_[aRight + 1], tableLeft_[aLeft + 1]);
        const __m128d offset = _mm_sub_pd(_mm_add_pd(x, _mm_set1_pd(1.0)),
                                          _mm_mul_pd(_mm_cvtepi32_pd(a), _mm_set1_pd(kStep)));
        return _mm_add_pd(lo,
                          _mm_mul_pd(offset, _mm_mul_pd(_mm_sub_pd(hi, lo), _mm_set1_pd(kScale))));
    }

    // Per lane: the segment inside the table, else the end segment's extension on the side of t;
    // a not-a-number input is on neither side: 0.
    __m128d extended(__m128d x, __m128d t, __m128d inside, __m128d segment) const
    {
        const __m128d one = _mm_set1_pd(1.0);
        const __m128d upper = _mm_add_pd(
            last_, _mm_mul_pd(upperSlope_, _mm_sub_pd(_mm_min_pd(_mm_set1_pd(kInputCap), x), one)));
        const __m128d lower = _mm_add_pd(
            _mm_mul_pd(lowerSlope_, _mm_add_pd(_mm_max_pd(_mm_set1_pd(-kInputCap), x), one)),
            first_);
        return _mm_or_pd(_mm_and_pd(inside, segment),
                         _mm_or_pd(_mm_and_pd(_mm_cmpge_pd(t, _mm_set1_pd(kLast)), upper),
                                   _mm_and_pd(_mm_cmple_pd(t, _mm_set1_pd(-1.0)), lower)));
    }

    CDistClipStage& left_;
    CDistClipStage& right_;
    const double* tableLeft_;
    const double* tableRight_;
    __m128d first_, last_;
    __m128d lowerSlope_, upperSlope_;
    __m128d output_;
};
