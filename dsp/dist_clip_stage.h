// The distortion pedal's clipping stages: four curves.
#pragma once

#include "dsp/table_shaper.h"
#include "dsp/transfer_curves.h"

class CDistClipStage : public CTableShaper<TransferCurves::kPoints>
{
public:
    static constexpr int kCurveCount = 4;

    // The table length must be the curve length (101); any other value is taken as 101.
    explicit CDistClipStage(int size = kPoints);

    // Indexes 0..3; any other, negative ones included, selects curve 0.
    void selectCurve(int index);
    // Curve 0 and output 0.
    void reset();
};
