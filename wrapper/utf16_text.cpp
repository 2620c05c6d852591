/*
 * Converts effect UTF-8 text into the host's 128-unit UTF-16 buffer. decodeUtf8 reads one code
 * point per step and advances p.
 */
#include "wrapper/utf16_text.h"

#include "vst3_plugin_base/utf8_decode.h"

#include <cstdint>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

void toString128(const char* utf8, String128 out)
{
    // One unit is kept back for the terminator.
    constexpr int kCapacity = 128 - 1;
    int n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    while (*p && n < kCapacity)
    {
        const uint32_t cp = Tarnwick::decodeUtf8(p);
        if (cp < 0x10000)
            out[n++] = static_cast<char16>(cp);
        else if (n + 2 <= kCapacity)
        {
            // For example, U+1F600 becomes the pair 0xD83D, 0xDE00.
            out[n++] = static_cast<char16>(0xD800 + ((cp - 0x10000) >> 10));
            out[n++] = static_cast<char16>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        else
            break;
    }
    out[n] = 0;
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
