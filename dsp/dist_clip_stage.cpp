/*
 * Points the stage at one of the pedal's transfer curves and runs blocks through Pair, which holds
 * the running output in a register and writes it back once, when the run ends.
 */
#include "dsp/dist_clip_stage.h"

#include <cassert>

CDistClipStage::CDistClipStage(int size)
{
    assert(size == kPoints);
    (void)size;
    selectCurve(0);
}

void CDistClipStage::selectCurve(int index)
{
    if (index < 0 || index >= kCurveCount)
        index = 0;
    referTo(TransferCurves::kDistClipCurves[index]);
}

void CDistClipStage::reset()
{
    selectCurve(0);
    clearOutput();
}

void CDistClipStage::processRun(CDistClipStage& left, CDistClipStage& right, double* frames, int n)
{
    Pair pair(left, right);
    for (int i = 0; i < n; ++i)
        _mm_storeu_pd(frames + 2 * i, pair.step(_mm_loadu_pd(frames + 2 * i)));
    pair.store();
}

void CDistClipStage::processRun(double* samples, int n)
{
    // One stage drives both lanes with the sample broadcast; only the low lane's result is kept.
    Pair pair(*this, *this);
    for (int i = 0; i < n; ++i)
        samples[i] = _mm_cvtsd_f64(pair.step(_mm_set1_pd(samples[i])));
    pair.store();
}
