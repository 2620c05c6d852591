#include "dsp/bi_quad.h"

#include <gtest/gtest.h>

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
