// Single-precision base-2 logarithm and power of the volt/octave taper. Host values and effect
// values agree only when every conversion uses exactly these formulas.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

inline float fastlog2(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F000000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    const float y = static_cast<float>(bits) * 1.1920929e-7f;
    return y - 124.22552f - 1.4980303f * m - 1.72588f / (0.35208872f + m);
}

inline float fastpow2(float p)
{
    if (std::isnan(p))
        return p;
    const float offset = p < 0.0f ? 1.0f : 0.0f;
    // Below -126 the result is subnormal anyway; above 128 it is infinite, and the integer
    // conversions below must stay in range.
    const float q = p < -126.0f ? -126.0f : (p > 128.0f ? 128.0f : p);
    const float z = q - std::trunc(q) + offset;
    float t = 27.728024f / (4.8425255f - z);
    t = t + q;
    t = t + 121.274055f;
    t = t - 1.4901291f * z;
    const uint32_t bits = static_cast<uint32_t>(static_cast<int64_t>(8388608.0 * t));
    float result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
