// Common body of the four amplifier models' preamplifier shapers: a table shaper over one of the
// model's built-in curves, chosen by index.
#pragma once

#include "dsp/table_shaper.h"
#include "dsp/transfer_curves.h"

#include <type_traits>

// Curves is one of the curve sets in TransferCurves (an array of 101-point curves).
template <const auto& Curves>
class CPreampShaper : public CTableShaper<TransferCurves::kPoints>
{
    using CurveSet = std::remove_reference_t<decltype(Curves)>;
    static_assert(std::extent_v<CurveSet, 1> == TransferCurves::kPoints, "101-point curves");

public:
    static constexpr int kCurveCount = static_cast<int>(std::extent_v<CurveSet>);

    CPreampShaper() { selectCurve(0); }

    // Indexes 0 .. kCurveCount - 1; a higher one selects curve 0; a negative one changes nothing.
    void selectCurve(int index)
    {
        if (index < 0)
            return;
        if (index >= kCurveCount)
            index = 0;
        referTo(Curves[index]);
    }

    // Curve 0 and output 0.
    void reset()
    {
        selectCurve(0);
        clearOutput();
    }
};
