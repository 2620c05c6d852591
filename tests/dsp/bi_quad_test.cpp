#include "dsp/bi_quad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(BiQuad, GateFlushesOnlyTinyValues)
{
    const struct
    {
        double in, out;
    } rows[] = {
        {1.0, 1.0},     {-0.5, -0.5},    {1e-37, 1e-37}, {-1e-37, -1e-37},
        {9.9e-38, 0.0}, {-9.9e-38, 0.0}, {1e-300, 0.0},  {0.0, 0.0},
    };
    BiQuad filter;
    filter.init();
    for (const auto& row : rows)
        EXPECT_EQ(filter.process(row.in), row.out) << row.in;
}

TEST(BiQuad, NonFiniteResetsTheMemory)
{
    BiQuad filter;
    filter.b0 = 0.5;
    filter.a1 = -0.5;
    filter.init();
    filter.process(1.0);
    EXPECT_EQ(filter.process(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(filter.x1, 0.0);
    EXPECT_EQ(filter.y1, 0.0);
    EXPECT_EQ(filter.process(1.0), 0.5);
}

// The step's sum is b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, left to right, to the bit: including
// the sign of a zero sum, which the x2 and y2 terms decide even when their coefficients are 0.
TEST(BiQuad, StepIsTheDifferenceEquationToTheBitSignOfZeroIncluded)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double b0, b1, b2, a1, a2;
        double x, x1, x2, y1, y2;
    } rows[] = {
        {-0.3, 1.0, 0.0, -0.3, 0.0, 0.25, -0.5, 0.75, 0.125, -1.0},    // first order, non-zero sum
        {-0.5, 1.0, 0.0, 0.5, 0.0, 0.0, -0.0, 1.0, 0.0, 1.0},          // -0 + b2 x2 (+0) is +0
        {-0.5, 1.0, 0.0, 0.5, 0.0, 0.0, -0.0, -1.0, 0.0, -1.0},        // -0 - a2 y2 (-0) is +0
        {-0.5, 1.0, 0.0, 0.5, 0.0, 0.0, -0.0, -1.0, 0.0, 1.0},         // both zero terms keep -0
        {0.5, -1.0, 0.0, 0.25, 0.0, 2.0, 1.0, 3.0, 0.0, 4.0},          // b0 x + b1 x1 cancels
        {-0.5, 1.0, -0.0, -0.5, -0.0, 0.0, 0.0, 1.0, 0.0, 1.0},        // coefficients of -0
        {0.5, 0.25, 0.125, -0.25, 0.0625, 1.0, -1.0, 0.5, 0.25, -0.5}, // second order
        {0.5, 0.25, 0.0, -0.25, 0.0, 1.0, -1.0, nan, 0.25, 0.0},       // a NaN x2 still counts
    };
    for (const auto& r : rows)
    {
        BiQuad filter;
        filter.b0 = r.b0, filter.b1 = r.b1, filter.b2 = r.b2, filter.a1 = r.a1, filter.a2 = r.a2;
        filter.x1 = r.x1, filter.x2 = r.x2, filter.y1 = r.y1, filter.y2 = r.y2;
        const double sum = r.b0 * r.x + r.b1 * r.x1 + r.b2 * r.x2 - r.a1 * r.y1 - r.a2 * r.y2;
        const double expected = std::isfinite(sum) ? sum : 0.0;
        const double y = filter.process(r.x);
        EXPECT_EQ(y, expected) << r.x1;
        EXPECT_EQ(std::signbit(y), std::signbit(expected)) << "row with x1 " << r.x1;
        if (std::isfinite(sum))
        {
            EXPECT_EQ(std::signbit(filter.y1), std::signbit(sum));
        }
    }
}
