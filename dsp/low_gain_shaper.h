// Preamplifier stages of the "LG2Amp" model: two curves.
#pragma once

#include "dsp/table_shaper.h"
#include "dsp/transfer_curves.h"

class CLowGainShaper : public CTableShaper<TransferCurves::kPoints>
{
public:
    static constexpr int kCurveCount = 2;

    CLowGainShaper();

    // Indexes 0..1; 2 or more selects curve 0; a negative index changes nothing.
    void selectCurve(int index);
    // Curve 0 and output 0.
    void reset();
};
