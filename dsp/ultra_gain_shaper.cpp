/*
 * Points the shaper at one of the ultra-gain transfer curves; reset returns to curve 0 with zero
 * output.
 */
#include "dsp/ultra_gain_shaper.h"

CUltraGainShaper::CUltraGainShaper()
{
    selectCurve(0);
}

void CUltraGainShaper::selectCurve(int index)
{
    if (index < 0)
        return;
    if (index >= kCurveCount)
        index = 0;
    referTo(TransferCurves::kUltraGainCurves[index]);
}

void CUltraGainShaper::reset()
{
    selectCurve(0);
    clearOutput();
}
