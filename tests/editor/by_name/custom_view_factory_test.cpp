// The Processor's factory of views made by name: dispatch, attribute reading, kick buttons, XY
// pads and units text views.
#include "by_name_fixture.h"

#include "editor/views/kick_button_qx.h"
#include "editor/views/text_edit_qx.h"
#include "editor/views/text_label_qx.h"
#include "editor/views/xy_pad_qx.h"
#include "wrapper/custom_view_attributes.h"

#include <cstring>

using namespace VSTGUI;
using Steinberg::Vst::Vrel2VST3::parsePointText;

namespace
{

struct PointCase
{
    // Text given to parsePointText; may be empty.
    const char* text;
    // Expected return value.
    bool parsed;
    // Expected point after the call; -1,-1 means the point was left as it was.
    double x, y;
};

TEST(ParsePointText, ReadsWholeNumbersAroundTheFirstComma)
{
    // Each coordinate is read as a whole number around the first comma: "12.7" gives 12, signs are
    // kept, non-numeric text gives 0 but still parses, text after a second comma is ignored, and
    // blanks and tabs are skipped. Text without a comma returns false.
    const PointCase cases[] = {
        {"10,20", true, 10, 20}, {"0 ,500", true, 0, 500}, {"390, 310", true, 390, 310},
        {"12.7,3", true, 12, 3}, {"-4,+6", true, -4, 6},   {"a,b", true, 0, 0},
        {"1,2,3", true, 1, 2},   {"", false, -1, -1},      {"12", false, -1, -1},
        {" 7,\t8", true, 7, 8},
    };
    for (const PointCase& c : cases)
    {
        // Starting at -1,-1 shows that a failed parse leaves the point untouched.
        CPoint point(-1, -1);
        EXPECT_EQ(parsePointText(c.text, point), c.parsed) << c.text;
        EXPECT_EQ(point.x, c.x) << c.text;
        EXPECT_EQ(point.y, c.y) << c.text;
    }
    CPoint untouched(-1, -1);
    // A null text fails as well.
    EXPECT_FALSE(parsePointText(nullptr, untouched));
}

class CustomViewFactory : public ByNameFixture
{
};

TEST_F(CustomViewFactory, ViewRectRunsFromOriginToOriginPlusSize)
{
    auto view =
        create("UnitsLabel",
               attributes({{"origin", "10,20"}, {"size", "75,15"}, {"control-tag", "Gain"}}));
    ASSERT_TRUE(view);
    // Right and bottom are origin plus size: 10+75=85 and 20+15=35.
    EXPECT_EQ(view->getViewSize(), CRect(10, 20, 85, 35));

    auto noComma = create(
        "UnitsLabel", attributes({{"origin", "10"}, {"size", "75,15"}, {"control-tag", "Gain"}}));
    ASSERT_TRUE(noComma);
    // An origin without a comma falls back to 0,0, while the size still applies.
    EXPECT_EQ(noComma->getViewSize(), CRect(0, 0, 75, 15));
}

TEST_F(CustomViewFactory, WithoutAnEffectEveryNameGivesNull)
{
    // A processor with no product: every name, built-in or not, returns null.
    TestProcessor* bare = makeWithoutEffect();
    ASSERT_EQ(bare->getProduct(), nullptr);
    const auto attrs = attributes({{"origin", "1,2"}, {"size", "3,4"}, {"control-tag", "Gain"}});
    for (const char* name :
         {"OrvoKickButton", "Joystick", "UnitsEdit", "AnalogMeterView", "Mine", ""})
        EXPECT_EQ(bare->createCustomView(name, attrs, &description, nullptr), nullptr) << name;
}

TEST_F(CustomViewFactory, EmptyNameGivesNullAndTellsNobody)
{
    // An empty or null name returns null and is never offered to the effect.
    EXPECT_FALSE(create("", attributes({{"origin", "1,2"}, {"size", "3,4"}})));
    EXPECT_FALSE(processor->createCustomView(nullptr, attributes({}), &description, nullptr));
    EXPECT_TRUE(effect->received.empty());
}

TEST_F(CustomViewFactory, KickButtonModesByName)
{
    // Suffix to kickMode: the plain name and "U" give 1, "D" gives 2, "DU" gives 0.
    const std::pair<const char*, int32> cases[] = {{"OrvoKickButton", 1},
                                                   {"OrvoKickButtonU", 1},
                                                   {"OrvoKickButtonD", 2},
                                                   {"OrvoKickButtonDU", 0}};
    for (const auto& [name, mode] : cases)
    {
        auto view = create(name, attributes({{"origin", "5,6"},
                                             {"size", "20,10"},
                                             {"bitmap", "pushbutton"},
                                             {"control-tag", "Delay"},
                                             {"background-offset", "3,4"}}));
        auto* button = dynamic_cast<CKickButtonQX*>(view.get());
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->kickMode, mode) << name;
        // The "Delay" control tag resolves to its record index, 2, and the listener is set from
        // the description.
        EXPECT_EQ(button->getTag(), 2);
        EXPECT_EQ(button->getListener(), &description.listener);
        EXPECT_EQ(button->getViewSize(), CRect(5, 6, 25, 16));
        EXPECT_EQ(button->getBackOffset(), CPoint(3, 4));
        ASSERT_NE(button->getBackground(), nullptr);
        // ".png" is appended to the bitmap attribute.
        EXPECT_EQ(button->getBackground()->getResourceDescription().name, "pushbutton.png");
        // The view holds the only reference: nothing leaks when the page goes.
        EXPECT_EQ(button->getBackground()->getNbReference(), 1);
    }
    EXPECT_TRUE(effect->received.empty());
}

TEST_F(CustomViewFactory, KickButtonWithoutAttributesUsesDefaults)
{
    // With no attributes the button still builds: empty rect, tag -1, no listener and no
    // background.
    auto view = create("OrvoKickButton", attributes({}));
    auto* button = dynamic_cast<CKickButtonQX*>(view.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getViewSize(), CRect(0, 0, 0, 0));
    EXPECT_EQ(button->getTag(), -1);
    EXPECT_EQ(button->getListener(), nullptr);
    EXPECT_EQ(button->getBackground(), nullptr);
}

// roundRect and noFrame are the attribute texts; the two bits are the style bits those texts
// should set.
struct PadCase
{
    const char* name;
    const char* roundRect;
    const char* noFrame;
    bool joystick;
    bool roundRectBit;
    bool noFrameBit;
};

TEST_F(CustomViewFactory, XYPadKindAndStyleBits)
{
    // Only the exact text "true" sets a bit: "True" and "true " leave it clear.
    const PadCase cases[] = {
        {"Joystick", "true", "false", true, true, false},
        {"TrackPad", "false", "true", false, false, true},
        {"Joystick", "True", "true ", true, false, false},
        {"TrackPad", "true", "true", false, true, true},
    };
    for (const PadCase& c : cases)
    {
        auto view = create(c.name, attributes({{"origin", "0,0"},
                                               {"size", "100,80"},
                                               {"back-color", "Red"},
                                               {"frame-color", "Blue"},
                                               {"font-color", "Nothing"},
                                               {"frame-width", "2.9"},
                                               {"round-rect-radius", "abc"},
                                               {"style-round-rect", c.roundRect},
                                               {"style-no-frame", c.noFrame}}));
        auto* pad = dynamic_cast<CXYPadQX*>(view.get());
        ASSERT_NE(pad, nullptr) << c.name;
        EXPECT_EQ(pad->joystickMode, c.joystick);
        // 0x8000 is checked as the round-rect bit and 0x4000 as the no-frame bit.
        EXPECT_EQ((pad->getStyle() & 0x8000) != 0, c.roundRectBit) << c.roundRect;
        EXPECT_EQ((pad->getStyle() & 0x4000) != 0, c.noFrameBit) << c.noFrame;
        // "2.9" is read as the whole number 2; the non-numeric radius "abc" gives 0.
        EXPECT_EQ(pad->getFrameWidth(), 2.0);
        EXPECT_EQ(pad->getRoundRectRadius(), 0.0);
        EXPECT_EQ(pad->getBackColor(), CColor(255, 0, 0, 255));
        // The named colour "Blue" resolves with alpha 128, while "Red" is opaque.
        EXPECT_EQ(pad->getFrameColor(), CColor(0, 0, 255, 128));
        EXPECT_EQ(pad->getFontColor(), CColor(255, 255, 255, 255)); // unknown: opaque white
        EXPECT_EQ(pad->getViewSize(), CRect(0, 0, 100, 80));
        EXPECT_EQ(pad->getTag(), -1);
    }
}

TEST_F(CustomViewFactory, XYPadWithoutAttributesIsWhiteAndPlain)
{
    auto view = create("TrackPad", attributes({}));
    auto* pad = dynamic_cast<CXYPadQX*>(view.get());
    ASSERT_NE(pad, nullptr);
    // Without back-color the background is opaque white, and with no style attributes both style
    // bits and the frame width stay zero.
    EXPECT_EQ(pad->getBackColor(), CColor(255, 255, 255, 255));
    EXPECT_EQ(pad->getStyle() & 0xC000, 0);
    EXPECT_EQ(pad->getFrameWidth(), 0.0);
}

TEST_F(CustomViewFactory, UnitsViewsTrimTheRecordsUnitsInPlace)
{
    struct UnitsCase
    {
        const char* tag;
        int32 index;
        const char* units;
    };
    // Expected units per tag: the trimmed text is written back into the effect's control record,
    // so the view's text and the record must match.
    const UnitsCase cases[] = {
        {"Threshold", SpyEffect::kThreshold, "dB"},
        {"Delay", SpyEffect::kDelay, "  mSec"},
        {"Blanks", SpyEffect::kBlanks, "   "},
        {"Gain", SpyEffect::kGain, "dB"},
    };
    for (const UnitsCase& c : cases)
    {
        auto edit = create("UnitsEdit", attributes({{"origin", "0,70"},
                                                    {"size", "75,15"},
                                                    {"title", "1234.56"},
                                                    {"control-tag", c.tag}}));
        auto* view = dynamic_cast<CTextEditQX*>(edit.get());
        ASSERT_NE(view, nullptr) << c.tag;
        EXPECT_EQ(view->unitsText, c.units) << c.tag;
        EXPECT_STREQ(effect->controlList.getAt(c.index)->units, c.units) << c.tag;
        EXPECT_EQ(view->getTag(), c.index);
        EXPECT_EQ(view->getListener(), &description.listener);
        EXPECT_EQ(view->getBackground(), nullptr);
        // The title attribute becomes the initial text.
        EXPECT_EQ(view->getText().getString(), "1234.56"); // the title, as constructed

        // The label gets only control-tag and title, yet finds the same units text in the
        // already-trimmed record.
        auto label = create("UnitsLabel", attributes({{"control-tag", c.tag}, {"title", "x"}}));
        auto* labelView = dynamic_cast<CTextLabelQX*>(label.get());
        ASSERT_NE(labelView, nullptr) << c.tag;
        EXPECT_EQ(labelView->unitsText, c.units);
    }
}

TEST_F(CustomViewFactory, UnitsViewWithoutRecordGivesNull)
{
    // An empty tag or a tag with no control record returns null for both unit views, as does a
    // missing control-tag; none of these are offered to the effect.
    for (const char* tag : {"", "Unknown", "Far"})
    {
        EXPECT_FALSE(create("UnitsEdit", attributes({{"control-tag", tag}}))) << tag;
        EXPECT_FALSE(create("UnitsLabel", attributes({{"control-tag", tag}}))) << tag;
    }
    EXPECT_FALSE(create("UnitsEdit", attributes({{"origin", "1,1"}})));
    EXPECT_TRUE(effect->received.empty());
}

TEST_F(CustomViewFactory, UnitsViewBitmapOnlyWhenNamed)
{
    // An empty bitmap name gives no background.
    auto plain = create("UnitsEdit", attributes({{"bitmap", ""}, {"control-tag", "Gain"}}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getBackground(), nullptr);

    // A named bitmap is loaded as "<name>.png", and the view holds its only reference.
    auto skinned = create("UnitsLabel", attributes({{"bitmap", "knobs"}, {"control-tag", "Gain"}}));
    ASSERT_TRUE(skinned);
    ASSERT_NE(skinned->getBackground(), nullptr);
    EXPECT_EQ(skinned->getBackground()->getResourceDescription().name, "knobs.png");
    EXPECT_TRUE(skinned->getBackground()->isLoaded());
    EXPECT_EQ(skinned->getBackground()->getNbReference(), 1);
}

TEST_F(CustomViewFactory, NearMissNamesAreOfferedToTheEffect)
{
    const auto attrs = attributes({{"control-tag", "Gain"}});
    // Matching is exact: a changed case or a trailing blank makes the name unknown, so it is
    // offered to the effect exactly once, under the given name.
    for (const char* name : {"UnitsEdit ", "unitsedit", "Unitslabel", "OrvoKickButtonX", "joystick",
                             "MeterView ", "meterview"})
    {
        effect->received.clear();
        EXPECT_FALSE(create(name, attrs)) << name;
        ASSERT_EQ(effect->received.size(), 1u) << name;
        EXPECT_EQ(effect->received[0].message.code, kGuiCreateCustomView);
        EXPECT_EQ(effect->received[0].customViewName, name);
    }
}

TEST_F(CustomViewFactory, UnitsViewsOffWhenDisabled)
{
    // With unit views off, "UnitsEdit" is treated like any unknown name and offered to the effect.
    processor->setUnitsViewsEnabled(false);
    EXPECT_FALSE(create("UnitsEdit", attributes({{"control-tag", "Gain"}})));
    ASSERT_EQ(effect->received.size(), 1u);
    EXPECT_EQ(effect->received[0].customViewName, "UnitsEdit");
    // The Threshold record still holds its raw units text, which the trimming cases above reduce
    // to "dB".
    EXPECT_STREQ(effect->controlList.getAt(SpyEffect::kThreshold)->units, "dB\t \n");
}

} // namespace
