/*
 * Tests UIDescription, which parses description text or a named module resource and then answers
 * lookups by name for bitmaps, fonts, colours, gradients, control tags, custom attribute sets and
 * templates, and builds view trees from templates. ParsedFixture parses the shared fixture in
 * SetUp, so each of its tests starts from a freshly parsed description. The refusal tests check
 * that a failed parse leaves a message and keeps nothing, even from sections that were valid
 * before the fault. The robustness tests feed truncated, garbled and self-including input and
 * require either a refusal or a description whose every template can be built and released.
 */
#include "editor/toolkit/ui_description.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/toolkit/bitmap.h"
#include "editor/toolkit/font.h"
#include "editor/toolkit/gradient.h"
#include "editor/toolkit/view_container.h"
#include "ui_description_fixture.h"

namespace
{

using namespace VSTGUI;
using ui_description_test::kFixture;

// Wrapping the string as XmlText makes the constructor treat it as the document itself; the
// CResourceDescription constructor treats its argument as a resource name instead.
UIDescription::XmlText text(const std::string& xml)
{
    return UIDescription::XmlText{xml};
}

class ParsedFixture : public ::testing::Test
{
protected:
    // A fatal failure here stops the test body from running, and the streamed parse error shows
    // why the fixture was refused.
    void SetUp() override { ASSERT_TRUE(description.parse()) << description.getParseError(); }

    // Each test gets its own description object built from the fixture text, so no lookups or
    // cached bitmaps carry over between tests.
    UIDescription description{text(kFixture)};
};

// The knob strip is 64 wide and 4032 high. Asking twice gives the same pointer, so bitmaps are
// made once and cached. lookupBitmapName maps a pointer back to its declared name, and null maps
// to null.
TEST_F(ParsedFixture, DeclaredBitmapIsMadeFromItsPathOnceAndKnowsItsName)
{
    CBitmap* knobs = description.getBitmap("knobs");
    ASSERT_NE(knobs, nullptr);
    EXPECT_EQ(knobs->getWidth(), 64);
    EXPECT_EQ(knobs->getHeight(), 4032);
    EXPECT_EQ(description.getBitmap("knobs"), knobs);
    EXPECT_STREQ(description.lookupBitmapName(knobs), "knobs");
    EXPECT_EQ(description.lookupBitmapName(nullptr), nullptr);
}

// The second "whitedust" entry points at knobs.png, which is 64 wide, so a width of 42 proves the
// earlier declaration is the one kept.
TEST_F(ParsedFixture, FirstDeclarationOfANameHolds)
{
    CBitmap* dust = description.getBitmap("whitedust");
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->getWidth(), 42);
}

// A declared bitmap whose picture cannot be found still yields an object, but it is unloaded and
// zero wide. A name that was never declared, or a null name, yields null.
TEST_F(ParsedFixture, PathWithoutResourceGivesAnEmptyBitmapAndUndeclaredGivesNone)
{
    CBitmap* led = description.getBitmap("green_led");
    ASSERT_NE(led, nullptr);
    EXPECT_FALSE(led->isLoaded());
    EXPECT_EQ(led->getWidth(), 0);
    EXPECT_EQ(description.getBitmap("undeclared"), nullptr);
    EXPECT_EQ(description.getBitmap(nullptr), nullptr);
}

// The four offsets "150, 160, 150, 160" are read in the order left, top, right, bottom. A bitmap
// without the attribute is not made as a nine-part bitmap.
TEST_F(ParsedFixture, NinePartOffsetsMakeANinePartBitmap)
{
    auto* tiled = dynamic_cast<CNinePartTiledBitmap*>(description.getBitmap("background"));
    ASSERT_NE(tiled, nullptr);
    const CNinePartTiledDescription& offsets = tiled->getPartOffsets();
    EXPECT_EQ(offsets.left, 150);
    EXPECT_EQ(offsets.top, 160);
    EXPECT_EQ(offsets.right, 150);
    EXPECT_EQ(offsets.bottom, 160);
    EXPECT_EQ(dynamic_cast<CNinePartTiledBitmap*>(description.getBitmap("knobs")), nullptr);
}

// Names starting with "~ " are built-in fonts with sizes 12 and 11. bold="true" with
// italic="false" gives exactly kBoldFace, and a font without either attribute gets kNormalFace.
// Font names match in full, including the trailing blank.
TEST_F(ParsedFixture, BuiltInAndDeclaredFonts)
{
    CFontDesc* normal = description.getFont("~ NormalFont");
    CFontDesc* small = description.getFont("~ NormalFontSmall");
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(normal->getSize(), 12);
    EXPECT_EQ(small->getSize(), 11);
    CFontDesc* brush = description.getFont("Alex Brush 20 bold ");
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->getSize(), 20);
    EXPECT_EQ(brush->getName(), "Alex Brush");
    EXPECT_EQ(brush->getStyle(), kBoldFace);
    CFontDesc* plain = description.getFont("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getStyle(), kNormalFace);
    EXPECT_EQ(description.getFont("Alex Brush 20 bold"), nullptr); // the blank belongs to it
    EXPECT_EQ(description.getFont(nullptr), nullptr);
}

// A colour is found by declared name (case-sensitive, so "labelcolor" fails), by built-in "~ "
// name, or read straight from hex text. Six digits get alpha ff, as "#E2BE71" shows. Malformed hex
// and the empty name are not found.
TEST_F(ParsedFixture, ColoursByNameBuiltInNameOrText)
{
    struct Row
    {
        const char* name;
        bool found;
        CColor expected;
    };
    const Row rows[] = {
        {"LabelColor", true, CColor(0x59, 0x36, 0x29, 0xff)},
        {"Half", true, CColor(0x10, 0x20, 0x30, 0x80)},
        {"NoAlpha", true, CColor(0xa0, 0xb0, 0xc0, 0xff)},
        {"~ BlackCColor", true, CColor(0, 0, 0, 255)},
        {"~ WhiteCColor", true, CColor(255, 255, 255, 255)},
        {"~ GreenCColor", true, CColor(0, 255, 0, 255)},
        {"#c8c8c8ff", true, CColor(0xc8, 0xc8, 0xc8, 0xff)},
        {"#E2BE71", true, CColor(0xe2, 0xbe, 0x71, 0xff)},
        {"#12345", false, CColor()},
        {"c8c8c8ff", false, CColor()},
        {"#c8c8c8fg", false, CColor()},
        {"labelcolor", false, CColor()},
        {"", false, CColor()},
    };
    for (const Row& row : rows)
    {
        // The odd starting value shows whether a failed lookup wrote to the colour; it must stay
        // 1, 2, 3, 4.
        CColor color(1, 2, 3, 4);
        EXPECT_EQ(description.getColor(row.name, color), row.found) << row.name;
        EXPECT_EQ(color, row.found ? row.expected : CColor(1, 2, 3, 4)) << row.name;
    }
    CColor untouched(1, 2, 3, 4);
    EXPECT_FALSE(description.getColor(nullptr, untouched));
}

// parseColorText accepts only a hash followed by exactly six or eight hex digits in either case.
// It rejects seven or nine digits, blanks on either side, a sign, and a bare or empty text. For
// example, "#0a0B0c0D" reads as 10, 11, 12, 13, and "#FFffFF00" gives alpha 0.
TEST(UIDescriptionColorText, SixOrEightHexDigitsAfterAHash)
{
    struct Row
    {
        const char* text;
        bool ok;
        CColor expected;
    };
    const Row rows[] = {
        {"#000000", true, CColor(0, 0, 0, 255)},
        {"#FFffFF00", true, CColor(255, 255, 255, 0)},
        {"#0a0B0c0D", true, CColor(10, 11, 12, 13)},
        {"#0a0B0c0", false, {}},
        {"#0a0B0c0D0", false, {}},
        {"#0a0B0c0 ", false, {}},
        {" #0a0B0c", false, {}},
        {"#-10B0c0D", false, {}},
        {"", false, {}},
        {"#", false, {}},
    };
    for (const Row& row : rows)
    {
        CColor color(7, 7, 7, 7);
        EXPECT_EQ(UIDescription::parseColorText(row.text, color), row.ok) << row.text;
        EXPECT_EQ(color, row.ok ? row.expected : CColor(7, 7, 7, 7)) << row.text;
    }
}

// "Dark Brown" has two equal stops, so only the reading of hex stops is checked there. "Strip" was
// never declared and gives null.
TEST_F(ParsedFixture, GradientsTakeTheirFirstAndLastStops)
{
    CGradient* brown = description.getGradient("Dark Brown");
    ASSERT_NE(brown, nullptr);
    EXPECT_EQ(brown->getStartColor(), CColor(0x3d, 0x29, 0x15, 0xff));
    EXPECT_EQ(brown->getEndColor(), CColor(0x3d, 0x29, 0x15, 0xff));
    // Stops are ordered by their start, and may name colours.
    CGradient* named = description.getGradient("Named");
    ASSERT_NE(named, nullptr);
    // "Named" lists the stop at start 1 first, yet the start colour is white, taken from the stop
    // at start 0 that names "~ WhiteCColor".
    EXPECT_EQ(named->getStartColor(), CColor(255, 255, 255, 255));
    EXPECT_EQ(named->getEndColor(), CColor(0x59, 0x36, 0x29, 0xff));
    EXPECT_EQ(description.getGradient("Strip"), nullptr);
}

// Tag names match case-sensitively, so "view" does not find "VIEW". Unknown and null names give
// -1. The value 65536 shows that tags are not limited to 16 bits.
TEST_F(ParsedFixture, TagsByNameAndMinusOneForUnknown)
{
    EXPECT_EQ(description.getTagForName("Volume"), 0);
    EXPECT_EQ(description.getTagForName("VIEW"), 21);
    EXPECT_EQ(description.getTagForName("TAB_CTRL_0"), 65536);
    EXPECT_EQ(description.getTagForName("view"), -1);
    EXPECT_EQ(description.getTagForName("CmpL"), -1);
    EXPECT_EQ(description.getTagForName(nullptr), -1);
}

// Of the three attribute sets in the custom section, FocusDrawing and VST3Editor are kept and
// KnobAction is not. Attribute names match in full, so "Path" does not find ORVOPath, and an
// absent attribute reads as null.
TEST_F(ParsedFixture, CustomSectionKeepsOnlyTheEditorsAttributeSets)
{
    ASSERT_NE(description.getCustomAttributes("FocusDrawing"), nullptr);
    EXPECT_EQ(description.getCustomAttributes("FocusDrawing")->getAttributeValue("enabled"),
              nullptr);
    const UIAttributes* editor = description.getCustomAttributes("VST3Editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getAttributeValue("Path"), nullptr);
    EXPECT_EQ(description.getCustomAttributes("KnobAction"), nullptr);
}

// Template names come back in document order. "Draft", which lives in the custom section, has no
// readable attributes either.
TEST_F(ParsedFixture, TemplatesAreListedInOrderAndTheirAttributesReadable)
{
    // A template stored in the custom section is not one.
    EXPECT_EQ(description.getTemplateNames(), (std::vector<std::string>{"Editor", "Knob Group"}));
    const UIAttributes* editor = description.getViewAttributes("Editor");
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->getAttributeValue("size"), nullptr);
    EXPECT_EQ(*editor->getAttributeValue("size"), "890, 564");
    EXPECT_EQ(description.getViewAttributes("Draft"), nullptr);
    EXPECT_EQ(description.getViewAttributes(nullptr), nullptr);
}

// A name that is not a template, or a null name, builds nothing, with or without a controller.
TEST_F(ParsedFixture, UnknownTemplateBuildsNothing)
{
    EXPECT_EQ(description.createView("Draft", nullptr), nullptr);
    EXPECT_EQ(description.createView(nullptr, nullptr), nullptr);
}

TEST_F(ParsedFixture, EditorTemplateBuildsItsTreeWithoutAController)
{
    CView* view = description.createView("Editor", nullptr);
    ASSERT_NE(view, nullptr);
    auto* editor = dynamic_cast<CViewContainer*>(view);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getViewSize(), CRect(0, 0, 890, 564));
    // The container's "~ BlackCColor" background resolves to opaque black.
    EXPECT_EQ(editor->getBackgroundColor(), CColor(0, 0, 0, 255));
    // The unknown class and the unknown template are left out with their subtrees.
    EXPECT_EQ(editor->getNbViews(), 3);
    // The returned tree holds exactly one reference, which belongs to the caller; forget()
    // releases it.
    EXPECT_EQ(view->getNbReference(), 1);
    view->forget();
}

// A description that cannot be used is refused with a message and keeps nothing.
struct Refusal
{
    // A label for the row, used in failure messages.
    const char* what;
    std::string xml;
    // The parse error must contain this text somewhere.
    const char* message; // a part of the message
};

// Wraps one section in a valid root with a minimal Editor template, so the section under test is
// the only thing that can cause a refusal.
std::string withSection(const std::string& section)
{
    return "<vstgui-ui-description version=\"1\">" + section +
           "<template name=\"Editor\" size=\"10, 10\"/></vstgui-ui-description>";
}

// Builds depth nested empty elements, each opened and then closed in reverse, for the
// nesting-depth refusal.
std::string deeplyNested(int depth)
{
    std::string nested;
    for (int i = 0; i < depth; ++i)
        nested += "<a>";
    for (int i = 0; i < depth; ++i)
        nested += "</a>";
    return nested;
}

// The truncated row cuts the fixture at 600 characters, inside the document. The huge tag does not
// fit in 32 bits and is refused as a bad number. The two-roots row joins two complete documents,
// and 300 nested elements inside a section exceed the allowed depth.
std::vector<Refusal> refusals()
{
    return {
        {"empty", "", "malformed XML"},
        {"not XML", "hello", "malformed XML"},
        {"truncated", std::string(kFixture).substr(0, 600), "malformed XML"},
        {"mismatched tags", "<vstgui-ui-description version=\"1\"><a></b></vstgui-ui-description>",
         "malformed XML"},
        {"two roots", withSection("") + withSection(""), "malformed XML"},
        {"wrong root", "<ui-description version=\"1\"/>", "root element"},
        {"no version", "<vstgui-ui-description/>", "version"},
        {"wrong version", "<vstgui-ui-description version=\"2\"/>", "version"},
        {"bad colour", withSection("<colors><color name=\"A\" rgba=\"#12\"/></colors>"),
         "bad colour text"},
        {"colour without rgba", withSection("<colors><color name=\"A\"/></colors>"), "rgba"},
        {"colour without name", withSection("<colors><color rgba=\"#123456\"/></colors>"), "name"},
        {"bad tag",
         withSection("<control-tags><control-tag name=\"A\" tag=\"1x\"/></control-tags>"),
         "bad number"},
        {"huge tag",
         withSection("<control-tags><control-tag name=\"A\" tag=\"99999999999\"/></control-tags>"),
         "bad number"},
        {"bitmap without path", withSection("<bitmaps><bitmap name=\"A\"/></bitmaps>"), "path"},
        {"bad nine-part offsets",
         withSection("<bitmaps><bitmap name=\"A\" path=\"a.png\" nineparttiled-offsets=\"1, 2\"/>"
                     "</bitmaps>"),
         "nine-part"},
        {"gradient without stops", withSection("<gradients><gradient name=\"G\"/></gradients>"),
         "no colour stop"},
        {"gradient with a bad colour",
         withSection("<gradients><gradient name=\"G\"><color-stop rgba=\"Nope\" start=\"0\"/>"
                     "</gradient></gradients>"),
         "bad colour"},
        {"bad font size", withSection("<fonts><font name=\"F\" size=\"big\"/></fonts>"),
         "bad size"},
        {"template without name", withSection("<template size=\"1, 1\"/>"), "name"},
        {"nested too deep", withSection(deeplyNested(300)), "deeper"},
    };
}

TEST(UIDescriptionRefusal, RefusedWithAMessageAndNothingKept)
{
    // After each refusal, parse and isParsed both report failure, the message names the fault, and
    // every lookup and build comes back empty.
    for (const Refusal& row : refusals())
    {
        UIDescription description(text(row.xml));
        EXPECT_FALSE(description.parse()) << row.what;
        EXPECT_FALSE(description.isParsed()) << row.what;
        EXPECT_NE(description.getParseError().find(row.message), std::string::npos)
            << row.what << ": " << description.getParseError();
        EXPECT_EQ(description.createView("Editor", nullptr), nullptr) << row.what;
        EXPECT_TRUE(description.getTemplateNames().empty()) << row.what;
        CColor color;
        EXPECT_FALSE(description.getColor("A", color)) << row.what;
        EXPECT_EQ(description.getTagForName("A"), -1) << row.what;
        EXPECT_EQ(description.getBitmap("A"), nullptr) << row.what;
    }
}

// The colour and tag "T" are valid and come before the unreadable tag "?". Both are gone
// afterwards, so parsing is all or nothing.
TEST(UIDescriptionRefusal, ValidSectionsBeforeAFaultAreNotKept)
{
    UIDescription description(text(withSection(
        "<colors><color name=\"Good\" rgba=\"#123456\"/></colors>"
        "<control-tags><control-tag name=\"T\" tag=\"3\"/><control-tag name=\"U\" tag=\"?\"/>"
        "</control-tags>")));
    EXPECT_FALSE(description.parse());
    CColor color;
    EXPECT_FALSE(description.getColor("Good", color));
    EXPECT_EQ(description.getTagForName("T"), -1);
}

TEST(UIDescriptionResource, ReadsTheModuleResourceByNameWithCaseIgnored)
{
    // A resource name that matches nothing is refused with "no resource" before any XML is read.
    UIDescription missing(CResourceDescription("no-such.uidesc"));
    EXPECT_FALSE(missing.parse());
    EXPECT_NE(missing.getParseError().find("no resource"), std::string::npos);
    // A PNG resource is found whatever the case, and refused as XML.
    UIDescription picture(CResourceDescription("KNOBS.PNG"));
    EXPECT_FALSE(picture.parse());
    EXPECT_NE(picture.getParseError().find("malformed XML"), std::string::npos);
}

// Whatever is cut off or garbled, the answer is a refusal or a usable description.
void parseAndBuild(const std::string& xml)
{
    UIDescription description(text(xml));
    // On refusal, a message is required and no view may be built. On success, every listed
    // template is built and its reference released, so any template reachable from the input gets
    // exercised.
    if (!description.parse())
    {
        EXPECT_FALSE(description.getParseError().empty());
        EXPECT_EQ(description.createView("Editor", nullptr), nullptr);
        return;
    }
    for (const std::string& name : description.getTemplateNames())
    {
        if (CView* view = description.createView(name.c_str(), nullptr))
            view->forget();
    }
}

TEST(UIDescriptionRobustness, EveryTruncationIsRefusedOrUsable)
{
    const std::string full(kFixture);
    // Covers every prefix from the empty string up to one character short of the full text.
    for (size_t length = 0; length < full.size(); ++length)
        parseAndBuild(full.substr(0, length));
}

TEST(UIDescriptionRobustness, GarbledBytesAreRefusedOrUsable)
{
    const std::string full(kFixture);
    // The fixed seed makes the 400 rounds the same on every run. Each round overwrites four random
    // positions with random bytes, and a position may be hit twice.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<size_t> position(0, full.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 400; ++round)
    {
        std::string garbled = full;
        for (int i = 0; i < 4; ++i)
            garbled[position(random)] = static_cast<char>(byte(random));
        parseAndBuild(garbled);
    }
}

TEST(UIDescriptionRobustness, SelfIncludingTemplatesStopAtABoundedDepth)
{
    // Each level includes "Loop" twice, so unlimited expansion would grow without end. The
    // expected null shows that hitting the depth limit abandons the whole build rather than
    // returning a partial tree.
    UIDescription description(text(
        "<vstgui-ui-description version=\"1\">"
        "<template name=\"Loop\" size=\"10, 10\"><view template=\"Loop\"/><view template=\"Loop\"/>"
        "</template></vstgui-ui-description>"));
    ASSERT_TRUE(description.parse());
    EXPECT_EQ(description.createView("Loop", nullptr), nullptr);
}

} // namespace
