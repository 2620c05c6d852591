#pragma once

#include <cmath>
#include <random>
#include <vector>

// Test signals shared by the filter tests.
namespace filter_test
{

// Uniform white noise in [-amplitude, amplitude), the same sequence for the same seed.
inline std::vector<double> noise(size_t count, double amplitude = 1.0, unsigned seed = 1234)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-amplitude, amplitude);
    std::vector<double> out(count);
    for (double& v : out)
        v = dist(rng);
    return out;
}

inline bool isSubnormal(double v)
{
    return std::fpclassify(v) == FP_SUBNORMAL;
}

} // namespace filter_test
