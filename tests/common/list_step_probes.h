#pragma once

#include <cmath>
#include <vector>

// Normalised values that tell rounding rules for a list of `steps` steps apart: 0 and 1, each
// step k / steps and the float k * (1 / steps) a VST 2.4 host computes, each half-step with its
// float neighbours and the double just below it (which the float cast rounds back up), and 64
// values spread over 0..1.
inline std::vector<double> listStepProbes(int steps)
{
    std::vector<double> values = {0.0, 1.0};
    for (int k = 0; k <= steps; ++k)
    {
        values.push_back(static_cast<double>(k) / steps);
        values.push_back(static_cast<float>(k) * (1.0f / static_cast<float>(steps)));
    }
    for (int k = 0; k < steps; ++k)
    {
        const auto half = static_cast<float>((k + 0.5) / steps);
        float below = half, above = half;
        for (int ulp = 0; ulp < 2; ++ulp)
        {
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, 1.0f);
            values.insert(values.end(), {below, above});
        }
        values.insert(values.end(), {half, std::nextafter(static_cast<double>(half), 0.0)});
    }
    for (int i = 0; i < 64; ++i)
        values.push_back(i / 63.0);
    return values;
}
