// The sample rates the plug-in runs at. Below this range the filter designs lose their footing
// (noise grows without bound at a few hertz); above it the rate-sized buffers grow past what a
// preparation may take. It lives here, below both the plug-in class and the VST 2.4 entry, so
// that each reads it without reaching into the other.
#pragma once

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

constexpr double kMinSampleRate = 22050.0;  // Hz, inclusive
constexpr double kMaxSampleRate = 192000.0; // Hz, inclusive

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
