/*
 * Points the shaper at a built-in mid-gain curve; negative indexes change nothing, and indexes
 * from kCurveCount up select curve 0.
 */
#include "dsp/mid_gain_shaper.h"

CMidGainShaper::CMidGainShaper()
{
    selectCurve(0);
}

void CMidGainShaper::selectCurve(int index)
{
    if (index < 0)
        return;
    if (index >= kCurveCount)
        index = 0;
    referTo(TransferCurves::kMidGainCurves[index]);
}

void CMidGainShaper::reset()
{
    selectCurve(0);
    clearOutput();
}
