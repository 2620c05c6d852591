// Reads UTF-8 one code point at a time: the effect's texts are UTF-8, the hosts' are not.
#pragma once

#include <cstdint>

namespace Tarnwick
{

constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Decodes one code point at p and advances p past what it consumed. A malformed, overlong or
// surrogate sequence, or one cut short by a NUL (left unconsumed), gives kReplacementCharacter.
inline uint32_t decodeUtf8(const unsigned char*& p)
{
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    const int extra = (lead & 0xE0) == 0xC0   ? 1
                      : (lead & 0xF0) == 0xE0 ? 2
                      : (lead & 0xF8) == 0xF0 ? 3
                                              : 0;
    if (extra == 0)
        return kReplacementCharacter;
    uint32_t cp = lead & (0x3Fu >> extra);
    for (int i = 0; i < extra; ++i)
    {
        if ((*p & 0xC0) != 0x80)
            return kReplacementCharacter;
        cp = (cp << 6) | (*p++ & 0x3Fu);
    }
    static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacementCharacter;
    return cp;
}

} // namespace Tarnwick
