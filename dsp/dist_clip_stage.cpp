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
