// UTF-8 texts of the effect into the host's UTF-16 strings.
#pragma once

#include <pluginterfaces/vst/vsttypes.h>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

// Converts a NUL-terminated UTF-8 text (null reads as "") into a String128, cut to fit;
// malformed bytes become U+FFFD.
void toString128(const char* utf8, String128 out);

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
