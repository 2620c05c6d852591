// The power stage of every amplifier model: one 51-point curve.
#pragma once

#include "dsp/table_shaper.h"
#include "dsp/transfer_curves.h"

class CPowerAmpShaper : public CTableShaper<TransferCurves::kPowerAmpPoints>
{
public:
    CPowerAmpShaper();

    void loadCurve();
    // Reloads the curve and sets output 0.
    void reset();
};
