// The texts a VST 2.4 host gets: every character printable ASCII, a spelling for those outside
// it, and a cut that never ends inside a spelling.
#include "vst2_bridge/ascii_text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Tarnwick::Vst2::asciiOf;
using Tarnwick::Vst2::copyAscii;

// Writes into a buffer that shows any byte past the terminating NUL it was allowed.
template <typename Text>
std::string copied(const Text* text, int maxChars)
{
    char buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), 'Z');
    copyAscii(buffer, text, maxChars);
    EXPECT_EQ(buffer[maxChars + 1], 'Z');
    return buffer;
}

TEST(AsciiText, Utf16TextsTakeSpellingsAndCutBeforeOne)
{
    struct Row
    {
        const char16_t* text;
        int maxChars;
        const char* ascii;
    };
    const Row rows[] = {
        {u"-\u221E", 8, "-inf"},
        {u"12 \u00B0C", 8, "12 degC"},
        {u"5 \u00B5s \u03BCs", 8, "5 us us"},
        {u"\u00B1\u00BD \u00D7\u2013", 8, "+/-1/2 x"}, // "-" would not fit
        {u"Caf\u00E9 \u00C6\u00DF", 16, "Cafe AEss"},
        {u"\u201CA\u201D\u2026", 8, "\"A\"..."},
        {u"a\tb\nc", 8, "a b c"},
        {u"\u6F22\U0001F3B8|\xD800x", 8, "??|?x"}, // no spelling; a pair is one; a lone half
        {u"1234567\u221E", 8, "1234567"},          // the spelling does not fit: cut before it
        {u"-\u221E", 3, "-"},
        {u"\x01\x7F", 8, "??"},
        {u"Gain", 0, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(copied(row.text, row.maxChars), row.ascii) << row.ascii;
    EXPECT_EQ(copied(static_cast<const char16_t*>(nullptr), 8), "");
    EXPECT_EQ(asciiOf(u"Level \u2212\u221E dB, \u00B0"), "Level -inf dB, deg");
}

TEST(AsciiText, Utf8TextsTakeTheSameSpellingsAndMalformedBytesAQuestionMark)
{
    struct Row
    {
        const char* text;
        const char* ascii;
    };
    const Row rows[] = {
        {"Caf\xC3\xA9 \xE2\x88\x9E", "Cafe inf"},
        {"\xFF ok", "? ok"},
        {"\xC0\xBC", "?"},   // an overlong '<'
        {"x\xE2\x88", "x?"}, // cut short by the NUL
        {"\xF0\x9F\x8E\xB8!", "?!"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(copied(row.text, 32), row.ascii) << row.ascii;
    EXPECT_EQ(copied(static_cast<const char*>(nullptr), 8), "");
}

} // namespace
