// The activation tests' settings (effect_settings.h) and their bit-for-bit comparison.
#pragma once

#include "effect_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace activation_settings
{

// Bit for bit; on a difference, how many samples differ and by how much at most.
inline void expectSameBits(const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    size_t differing = 0;
    float largest = 0.0f;
    for (size_t i = 0; i < actual.size(); ++i)
        if (std::memcmp(&actual[i], &expected[i], sizeof(float)) != 0)
            ++differing, largest = std::max(largest, std::fabs(actual[i] - expected[i]));
    EXPECT_EQ(differing, 0u) << "largest difference " << largest;
    float peak = 0.0f;
    for (float x : expected)
        peak = std::max(peak, std::fabs(x));
    EXPECT_GT(peak, 1e-3f); // the comparison is about sound
}

} // namespace activation_settings
