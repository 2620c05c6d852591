/*
 * Selects the power-amp curve on construction and reset; reset also clears output.
 */
#include "dsp/power_amp_shaper.h"

CPowerAmpShaper::CPowerAmpShaper()
{
    loadCurve();
}

void CPowerAmpShaper::loadCurve()
{
    referTo(TransferCurves::kPowerAmpCurve);
}

void CPowerAmpShaper::reset()
{
    loadCurve();
    clearOutput();
}
