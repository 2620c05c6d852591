#include "vst2_bridge/ascii_text.h"

#include "vst3_plugin_base/utf8_decode.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <cstring>

namespace Tarnwick
{
namespace Vst2
{

namespace
{

constexpr char32_t kInvalid = kReplacementCharacter;         // has no spelling
constexpr int kUtf16Units = 128;                             // a String128
constexpr int kUtf8Units = Steinberg::PClassInfo::kNameSize; // the factory's name fields

struct Spelling
{
    char32_t code;
    const char* text;
};

// Signs of units and displays, and the letters the Latin-1 fold below leaves out.
constexpr Spelling kSpellings[] = {
    {0x00A0, " "},   {0x00B0, "deg"}, {0x00B5, "u"},   {0x03BC, "u"},   {0x00B1, "+/-"},
    {0x00B2, "2"},   {0x00B3, "3"},   {0x00B9, "1"},   {0x00BC, "1/4"}, {0x00BD, "1/2"},
    {0x00BE, "3/4"}, {0x00B7, "."},   {0x00D7, "x"},   {0x00F7, "/"},   {0x00C6, "AE"},
    {0x00E6, "ae"},  {0x00DE, "Th"},  {0x00FE, "th"},  {0x00DF, "ss"},  {0x2010, "-"},
    {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},   {0x2014, "-"},   {0x2212, "-"},
    {0x2018, "'"},   {0x2019, "'"},   {0x201C, "\""},  {0x201D, "\""},  {0x2026, "..."},
    {0x221E, "inf"}, {0x03A9, "Ohm"}, {0x2126, "Ohm"},
};

// U+00C0..U+00FF: the letter without its accent; '?' where kSpellings or nothing applies.
constexpr char kLatin1Letters[] = "AAAAAA?CEEEEIIIIDNOOOOO?OUUUUY??"
                                  "aaaaaa?ceeeeiiiidnooooo?ouuuuy?y";
static_assert(sizeof(kLatin1Letters) == 64 + 1, "one letter per code point");

// The spelling of one character: itself when printable ASCII, `one` holding it.
const char* spellingOf(char32_t c, char (&one)[2])
{
    if (c >= 0x20 && c < 0x7F)
    {
        one[0] = static_cast<char>(c);
        return one;
    }
    if (c == '\t' || c == '\n' || c == '\r')
        return " ";
    for (const Spelling& spelling : kSpellings)
        if (spelling.code == c)
            return spelling.text;
    if (c >= 0xC0 && c <= 0xFF && kLatin1Letters[c - 0xC0] != '?')
    {
        one[0] = kLatin1Letters[c - 0xC0];
        return one;
    }
    return "?";
}

// Reads one character at p (before end), a surrogate pair as one; advances p past it.
char32_t next(const Steinberg::char16*& p, const Steinberg::char16* end)
{
    const char32_t unit = *p++;
    if (unit < 0xD800 || unit > 0xDFFF)
        return unit;
    if (unit <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
        return 0x10000 + ((unit - 0xD800) << 10) + (*p++ - 0xDC00u);
    return kInvalid;
}

// UTF-8 stops at its NUL, which every text here has within its units.
char32_t next(const unsigned char*& p, const unsigned char*)
{
    return decodeUtf8(p);
}

template <typename Unit>
void write(char* dst, const Unit* text, int units, int maxChars)
{
    int n = 0;
    for (const Unit *p = text, *end = text + units; p < end && *p;)
    {
        char one[2] = {};
        const char* spelling = spellingOf(next(p, end), one);
        const int length = static_cast<int>(std::strlen(spelling));
        if (length > maxChars - n)
            break; // cut before the spelling, not inside it
        std::memcpy(dst + n, spelling, static_cast<size_t>(length));
        n += length;
    }
    dst[n] = 0;
}

} // namespace

void copyAscii(char* dst, const Steinberg::char16* text, int maxChars)
{
    static const Steinberg::char16 empty[] = {0};
    write(dst, text ? text : empty, kUtf16Units, maxChars);
}

void copyAscii(char* dst, const char* utf8, int maxChars)
{
    char bounded[kUtf8Units + 1] = {};
    if (utf8)
        std::strncpy(bounded, utf8, kUtf8Units);
    write(dst, reinterpret_cast<const unsigned char*>(bounded), kUtf8Units, maxChars);
}

std::string asciiOf(const Steinberg::char16* text)
{
    constexpr int kLongestSpelling = 3;
    char ascii[kUtf16Units * kLongestSpelling + 1];
    copyAscii(ascii, text, kUtf16Units * kLongestSpelling);
    return ascii;
}

} // namespace Vst2
} // namespace Tarnwick
