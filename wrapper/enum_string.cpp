/*
 * Walks the comma-separated text one comma per item to reach the wanted entry, then cuts that
 * entry at the next comma.
 */
#include "wrapper/enum_string.h"

#include <cstring>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

std::optional<std::string> getEnumString(const char* text, int item)
{
    if (item < 0)
        return std::nullopt;
    const char* rest = text ? text : "";
    // For "a,b,c" and item 2 the loop skips two commas and leaves rest at "c". Item 3 finds no
    // third comma and returns nothing, but a null or empty text still yields an empty item 0.
    for (int k = 0; k < item; ++k)
    {
        const char* comma = std::strchr(rest, ',');
        if (!comma)
            return std::nullopt;
        rest = comma + 1;
    }
    const char* end = std::strchr(rest, ',');
    std::string entry = end ? std::string(rest, end) : std::string(rest);
    if (entry == "SWITCH_OFF")
        return std::string("OFF");
    if (entry == "SWITCH_ON")
        return std::string("ON");
    return entry;
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
