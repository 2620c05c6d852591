// Preamplifier stages of the "UHG2Amp" model: three curves.
#pragma once

#include "dsp/table_shaper.h"
#include "dsp/transfer_curves.h"

class CUltraGainShaper : public CTableShaper<TransferCurves::kPoints>
{
public:
    static constexpr int kCurveCount = 3;

    CUltraGainShaper();

    // Indexes 0..2; 3 or more selects curve 0; a negative index changes nothing.
    void selectCurve(int index);
    // Curve 0 and output 0.
    void reset();
};
