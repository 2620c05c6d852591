/*
 * Converts plug-in UTF-16 text to UTF-8, and wraps text in quotes with escapes. toUtf8 stops at a
 * NUL or at maxChars, joins surrogate pairs and writes U+FFFD for a lone surrogate. quoted works
 * byte by byte, so multibyte UTF-8 sequences pass through unchanged.
 */
#include "tools/offline_host/text.h"

#include <cstdio>

namespace offline_host
{

std::string toUtf8(const Steinberg::char16* text, int maxChars)
{
    std::string out;
    if (!text)
        return out;
    for (int i = 0; i < maxChars && text[i] != 0; ++i)
    {
        uint32_t cp = text[i];
        // A pair joins only if its low half lies within maxChars: D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < maxChars && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
        {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        }
        else if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0xFFFD;
        // This is one byte below 0x80, two below 0x800, three below 0x10000 and four above.
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp < 0x800)
        {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string quoted(const std::string& utf8)
{
    std::string out = "\"";
    for (const char c : utf8)
    {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += c;
        }
        else if (u < 0x20 || u == 0x7F)
        {
            char escape[8];
            // A newline becomes \x0A; the 8-byte buffer holds its four characters plus the NUL.
            std::snprintf(escape, sizeof escape, "\\x%02X", u);
            out += escape;
        }
        else
            out += c;
    }
    return out + "\"";
}

} // namespace offline_host
