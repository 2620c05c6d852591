// Common body of the table waveshapers: a sample mapped through a transfer curve sampled at equal
// steps over -1 .. +1, linear between points and extended along the end segments beyond them.
#pragma once

#include "dsp/lookup_table.h"

#include <algorithm>

template <int Points>
class CTableShaper
{
    static_assert(Points >= 3 && Points % 2 == 1, "curves are symmetric about input 0");

public:
    static constexpr int kPoints = Points;

    // Returns the new output, so that a chain of stages can pass it on in a register.
    double process(double x)
    {
        const double* p = table_.data();
        const double t = x * kScale + kScale;
        // Branch on t before converting it: only in-range values become an index.
        if (t > -1.0 && t < kLast)
        {
            const int a = static_cast<int>(t);
            output_ = p[a] + (x + 1.0 - a * kStep) * ((p[a + 1] - p[a]) * kScale);
        }
        else
        {
            output_ = extrapolate(x, t);
        }
        return output_;
    }

    double getOutput() const { return output_; }

    // The header over the selected curve.
    const CLookupTable& table() const { return table_; }

protected:
    CTableShaper() : table_(Points, CLookupTable::kHeaderOnly) {}
    ~CTableShaper() = default;

    void referTo(const double* curve)
    {
        table_.refer(curve);
        // The end segments' slopes, per unit input, as the extensions use them.
        lowerSlope_ = (curve[1] - curve[0]) / kStep;
        upperSlope_ = (curve[Points - 1] - curve[Points - 2]) / kStep;
    }
    void clearOutput() { output_ = 0.0; }
    // For a derived stage that computes process()'s results by other means.
    void setOutput(double y) { output_ = y; }
    double lowerSlope() const { return lowerSlope_; }
    double upperSlope() const { return upperSlope_; }

    static constexpr double kScale = (Points - 1) / 2;  // 50 or 25 points per unit input
    static constexpr double kStep = 2.0 / (Points - 1); // 0.02 or 0.04
    static constexpr double kLast = Points - 1;
    // Inputs are capped here on the straight-line extensions so that even an infinite input gives
    // a finite result; every end slope is far below 1e8 per unit.
    static constexpr double kInputCap = 1e300;

private:
    double extrapolate(double x, double t) const
    {
        const double* p = table_.data();
        if (t >= kLast)
            return p[Points - 1] + upperSlope_ * (std::min(x, kInputCap) - 1.0);
        if (t <= -1.0)
            return lowerSlope_ * (std::max(x, -kInputCap) + 1.0) + p[0];
        return 0.0; // NaN in, silence out
    }

    CLookupTable table_;
    double lowerSlope_ = 0.0;
    double upperSlope_ = 0.0;
    double output_ = 0.0;
};
