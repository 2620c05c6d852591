/*
 * Points the shaper at a built-in high-gain curve; negative indexes change nothing, and indexes
 * from kCurveCount up select curve 0.
 */
#include "dsp/high_gain_shaper.h"

CHighGainShaper::CHighGainShaper()
{
    selectCurve(0);
}

void CHighGainShaper::selectCurve(int index)
{
    if (index < 0)
        return;
    if (index >= kCurveCount)
        index = 0;
    referTo(TransferCurves::kHighGainCurves[index]);
}

void CHighGainShaper::reset()
{
    selectCurve(0);
    clearOutput();
}
