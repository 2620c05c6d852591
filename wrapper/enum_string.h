// Splitting a list control's comma-separated enumeration text into its items.
#pragma once

#include <optional>
#include <string>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

// Item number `item` of the comma-separated text, untrimmed, with the whole items "SWITCH_OFF"
// and "SWITCH_ON" shown as "OFF" and "ON"; nothing past the last item. A null text reads as "".
std::optional<std::string> getEnumString(const char* text, int item);

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
