// The names effGetParamName gives: titles whose eight-character cuts a host tells apart keep them,
// the others take the abbreviation rule, and a number sets apart what the rule does not.
#include "vst2_bridge/short_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

using Tarnwick::Vst2::hostKey;
using Tarnwick::Vst2::shortNames;

// Every name at most eight printable ASCII characters, and no two alike to the host.
void expectHostTellsApart(const std::vector<std::string>& names)
{
    std::set<std::string> keys;
    for (const std::string& name : names)
    {
        EXPECT_LE(name.size(), 8u) << name;
        for (char c : name)
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << name;
        EXPECT_TRUE(keys.insert(hostKey(name)).second) << name;
    }
}

TEST(ShortNames, CutsTheHostTellsApartStayAndTheOthersAreAbbreviated)
{
    struct Row
    {
        const char* list;
        std::vector<std::u16string> titles;
        std::vector<std::string> names;
    };
    const Row rows[] = {
        {"distinct cuts",
         {u"Ch Wide Mode", u"Release Time", u"Gain"},
         {"Ch Wide ", "Release ", "Gain"}},
        {"three characters of the group's word",
         {u"Flanger Rate", u"Flanger LFO Type", u"Flanger Feedback", u"Fl Wide Mode"},
         {"FlaRate", "FlaLFOTy", "FlaFeedb", "Fl Wide "}},
        {"room for more of it",
         {u"VectorJoystick X", u"VectorJoystick Y"},
         {"VectorJX", "VectorJY"}},
        {"only the matching cuts",
         {u"Switch 1", u"Switch 10", u"Switch 2"},
         {"Switch1", "Switch10", "Switch 2"}},
        {"alike to the host only", {u"Gain-A", u"gain A"}, {"Gain-A", "gainA"}},
        {"a spelling that does not fit", {u"Temp 12\u00B0C"}, {"Temp 12"}},
        // Pathological lists: the number sets apart what the rule leaves alike.
        {"the same title", {u"Gain", u"Gain", u"Gain"}, {"Gain", "Gain2", "Gain3"}},
        {"empty titles", {u"", u""}, {"", "2"}},
        {"an abbreviation that is a kept name",
         {u"Flanger Rate", u"Flanger Depth", u"FlaRate"},
         {"FlaRate2", "FlaDepth", "FlaRate"}},
        {"no shared word", {u"BrightnessLo", u"BrightnessHi"}, {"Brightne", "Brightn2"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.list);
        const std::vector<std::string> names = shortNames(row.titles);
        EXPECT_EQ(names, row.names);
        expectHostTellsApart(names);
    }
}

TEST(ShortNames, ANumberOfTwoDigitsTakesTheNameEnd)
{
    const std::vector<std::u16string> titles(12, u"Long Parameter Name");
    const std::vector<std::string> names = shortNames(titles);
    EXPECT_EQ(names[0], "LongPara");
    EXPECT_EQ(names[1], "LongPar2");
    EXPECT_EQ(names[11], "LongPa12");
    expectHostTellsApart(names);
}

} // namespace
