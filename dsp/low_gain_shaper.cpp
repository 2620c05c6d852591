/*
 * Points the shaper at a built-in low-gain curve; negative indexes change nothing, and indexes
 * from kCurveCount up select curve 0.
 */
#include "dsp/low_gain_shaper.h"

CLowGainShaper::CLowGainShaper()
{
    selectCurve(0);
}

void CLowGainShaper::selectCurve(int index)
{
    if (index < 0)
        return;
    if (index >= kCurveCount)
        index = 0;
    referTo(TransferCurves::kLowGainCurves[index]);
}

void CLowGainShaper::reset()
{
    selectCurve(0);
    clearOutput();
}
