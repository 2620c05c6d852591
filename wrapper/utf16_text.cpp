#include "wrapper/utf16_text.h"

#include <cstdint>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

namespace
{

constexpr char16 kReplacement = 0xFFFD;

// Decodes one code point at p; advances p past what it consumed.
uint32_t decode(const unsigned char*& p)
{
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    int extra;
    uint32_t cp;
    if ((lead & 0xE0) == 0xC0)
    {
        extra = 1;
        cp = lead & 0x1Fu;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        extra = 2;
        cp = lead & 0x0Fu;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        extra = 3;
        cp = lead & 0x07u;
    }
    else
        return kReplacement;
    for (int i = 0; i < extra; ++i)
    {
        if ((*p & 0xC0) != 0x80)
            return kReplacement; // a NUL also stops here, unconsumed
        cp = (cp << 6) | (*p++ & 0x3Fu);
    }
    static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    return cp;
}

} // namespace

void toString128(const char* utf8, String128 out)
{
    constexpr int kCapacity = 128 - 1;
    int n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    while (*p && n < kCapacity)
    {
        const uint32_t cp = decode(p);
        if (cp < 0x10000)
            out[n++] = static_cast<char16>(cp);
        else if (n + 2 <= kCapacity)
        {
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
