/*
 * Tests UIViewFactory through UIDescription. Each case puts one view element into template "T" of
 * a document that also holds shared bitmaps, colours, gradients and tags, parses it, builds "T",
 * and inspects the template's first child. Cases are grouped into tables of AttributeCase, each
 * with a label, an element and a check, and runCases builds and checks them one at a time. Further
 * tests require every supported class name to produce a view of exactly that type, require that
 * unknown attributes and unreadable values leave a view unchanged, and exercise the static
 * parsePoint and parseNumber helpers.
 */
#include "editor/toolkit/ui_view_factory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "editor/toolkit/buttons.h"
#include "editor/toolkit/font.h"
#include "editor/toolkit/horizontal_switch.h"
#include "editor/toolkit/knob.h"
#include "editor/toolkit/option_menu.h"
#include "editor/toolkit/segment_button.h"
#include "editor/toolkit/slider.h"
#include "editor/toolkit/text_edit.h"
#include "editor/toolkit/ui_description.h"
#include "editor/toolkit/ui_view_switch_container.h"
#include "editor/toolkit/vu_meter.h"

namespace
{

using namespace VSTGUI;

// Resources every case can refer to. The tags Volume=7 and VIEW=21 are the values the control-tag
// cases expect.
const char* const kResources = R"XML(
	<bitmaps>
		<bitmap name="knobs" path="knobs.png"/>
		<bitmap name="red" path="red.png"/>
		<bitmap name="channel" path="channel.png"/>
		<bitmap name="vshandle" path="vshandle.png"/>
		<bitmap name="vsbackground_gold" path="vsbackground_gold.png"/>
		<bitmap name="medanalogvumeter" path="medanalogvumeter.png"/>
		<bitmap name="vuledoff" path="vuledoff.png"/>
		<bitmap name="container" path="container.png"/>
	</bitmaps>
	<colors>
		<color name="LabelColor" rgba="#593629ff"/>
		<color name="KnobBackColor" rgba="#BCC3B0ff"/>
	</colors>
	<gradients>
		<gradient name="Dark Brown"><color-stop rgba="#3D2915ff" start="0"/><color-stop rgba="#3D2915ff" start="1"/></gradient>
		<gradient name="DropBackColor"><color-stop rgba="#593629ff" start="0"/><color-stop rgba="#593629ff" start="1"/></gradient>
	</gradients>
	<control-tags>
		<control-tag name="Volume" tag="7"/>
		<control-tag name="VIEW" tag="21"/>
	</control-tags>
)XML";

// "T" is 300 by 300 and wraps the elements under test. The empty "Page" template exists so the
// switch container case can name a real template.
std::string document(const std::string& views)
{
    return std::string("<vstgui-ui-description version=\"1\">") + kResources +
           "<template name=\"T\" class=\"CViewContainer\" size=\"300, 300\">" + views +
           "</template><template name=\"Page\" class=\"CViewContainer\" size=\"10, 10\"/>"
           "</vstgui-ui-description>";
}

// Builds one view element inside a container and hands back the view.
class OneView
{
public:
    // The description must be parsed before createView can build anything.
    explicit OneView(const std::string& element)
        : description(UIDescription::XmlText{document(element)})
    {
        EXPECT_TRUE(description.parse()) << description.getParseError();
        // createView hands back a reference that adopt takes over, so root releases the tree when
        // OneView goes away.
        root = SharedPointer<CView>::adopt(description.createView("T", nullptr));
    }

    // Returns the first child of the built root, or null when nothing was built or the root is not
    // a container.
    CView* view() const
    {
        auto* container = dynamic_cast<CViewContainer*>(root.get());
        return container ? container->getView(0) : nullptr;
    }
    template <class T>
    T* as() const
    {
        // Null when the built view is not a T, so checks fail on a null pointer rather than on a
        // wrong cast.
        return dynamic_cast<T*>(view());
    }

    // Declared before root, so the description is built first and destroyed after the view tree
    // that used its bitmaps and fonts.
    UIDescription description;
    SharedPointer<CView> root;
};

struct AttributeCase
{
    const char* what;
    const char* element;
    // Runs its expectations against the built view and the description it came from.
    std::function<void(const OneView&)> check;
};

// Angle attributes are given in degrees, and the checks convert them to radians with this.
constexpr double kPi = 3.14159265358979323846;

std::vector<AttributeCase> generalCases()
{
    return {
        {"origin and size", R"(<view class="CView" origin="10, 20" size="75, 15"/>)",
         [](const OneView& v)
         {
             // Size is width and height added to the origin: 10, 20 plus 75, 15 ends at 85, 35.
             EXPECT_EQ(v.view()->getViewSize(), CRect(10, 20, 85, 35));
         }},
        {"transparent", R"(<view class="CView" size="1, 1" transparent="true"/>)",
         [](const OneView& v)
         {
             EXPECT_TRUE(v.view()->getTransparency());
         }},
        {"transparent only for true", R"(<view class="CView" size="1, 1" transparent="True"/>)",
         [](const OneView& v)
         {
             // Only the exact text "true" switches the flag on; "True" leaves it off.
             EXPECT_FALSE(v.view()->getTransparency());
         }},
        {"mouse-enabled", R"(<view class="CView" size="1, 1" mouse-enabled="false"/>)",
         [](const OneView& v)
         {
             EXPECT_FALSE(v.view()->getMouseEnabled());
         }},
        {"bitmap", R"(<view class="CView" size="1, 1" bitmap="container"/>)",
         [](const OneView& v)
         {
             // The view's background is the same object the description caches under that name.
             EXPECT_EQ(v.view()->getBackground(), v.description.getBitmap("container"));
         }},
        {"background-color",
         R"(<view class="CViewContainer" size="1, 1" background-color="KnobBackColor"/>)",
         [](const OneView& v)
         {
             EXPECT_EQ(v.as<CViewContainer>()->getBackgroundColor(), CColor(0xbc, 0xc3, 0xb0));
         }},
        {"minSize and maxSize read, not applied",
         R"(<view class="CView" size="5, 5" minSize="1, 1" maxSize="9, 9"/>)",
         [](const OneView& v)
         {
             // The limits are parsed, but the frame stays at its size from origin 0, 0.
             EXPECT_EQ(v.view()->getViewSize(), CRect(0, 0, 5, 5));
         }},
        {"control-tag", R"(<view class="COnOffButton" size="1, 1" control-tag="Volume"/>)",
         [](const OneView& v)
         {
             EXPECT_EQ(v.as<CControl>()->getTag(), 7);
         }},
        {"unknown control-tag", R"(<view class="COnOffButton" size="1, 1" control-tag="CmpL"/>)",
         [](const OneView& v)
         {
             // An unknown tag name sets -1, the same value getTagForName returns.
             EXPECT_EQ(v.as<CControl>()->getTag(), -1);
         }},
        {"range",
         R"(<view class="COnOffButton" size="1, 1" min-value="-2" max-value="3" default-value="0.25" wheel-inc-value="0.5"/>)",
         [](const OneView& v)
         {
             auto* c = v.as<CControl>();
             EXPECT_EQ(c->getMin(), -2.f);
             EXPECT_EQ(c->getMax(), 3.f);
             EXPECT_EQ(c->getDefaultValue(), 0.25f);
             EXPECT_EQ(c->getWheelInc(), 0.5f);
         }},
        {"empty max-value ignored", R"(<view class="COnOffButton" size="1, 1" max-value=""/>)",
         [](const OneView& v)
         {
             // An empty value is ignored, so the control keeps its default maximum of 1.
             EXPECT_EQ(v.as<CControl>()->getMax(), 1.f);
         }},
    };
}

std::vector<AttributeCase> textCases()
{
    return {
        {"title", R"(<view class="CTextLabel" size="75, 15" title="Gain"/>)",
         [](const OneView& v)
         {
             EXPECT_EQ(v.as<CTextLabel>()->getText(), "Gain");
         }},
        {"font", R"(<view class="CTextLabel" size="75, 15" font="~ NormalFont"/>)",
         [](const OneView& v)
         {
             // "~ NormalFont" resolves to the built-in 12-point font.
             EXPECT_EQ(v.as<CTextLabel>()->getFont()->getSize(), 12);
         }},
        {"font-color", R"(<view class="CTextLabel" size="75, 15" font-color="LabelColor"/>)",
         [](const OneView& v)
         {
             EXPECT_EQ(v.as<CTextLabel>()->getFontColor(), CColor(0x59, 0x36, 0x29));
         }},
        {"back-color", R"(<view class="CTextEdit" size="75, 15" back-color="#01020304"/>)",
         [](const OneView& v)
         {
             EXPECT_EQ(v.as<CTextEdit>()->getBackColor(), CColor(1, 2, 3, 4));
         }},
        {"frame-color and width",
         R"(<view class="COptionMenu" size="40, 20" frame-color="~ RedCColor" frame-width="2"/>)",
         [](const OneView& v)
         {
             // Built-in colour names also resolve in frame-color.
             EXPECT_EQ(v.as<COptionMenu>()->getFrameColor(), CColor(255, 0, 0));
             EXPECT_EQ(v.as<COptionMenu>()->getFrameWidth(), 2);
         }},
        {"style-no-frame", R"(<view class="CTextEdit" size="75, 15" style-no-frame="true"/>)",
         [](const OneView& v)
         {
             // Masking isolates the one style bit, so other default style bits cannot affect the
             // check.
             EXPECT_EQ(v.as<CTextEdit>()->getStyle() & kNoFrame, kNoFrame);
         }},
        {"style-round-rect and radius",
         R"(<view class="COptionMenu" size="40, 20" style-round-rect="true" round-rect-radius="6"/>)",
         [](const OneView& v)
         {
             EXPECT_EQ(v.as<COptionMenu>()->getStyle() & kRoundRectStyle, kRoundRectStyle);
             EXPECT_EQ(v.as<COptionMenu>()->getRoundRectRadius(), 6);
         }},
        {"text-alignment", R"(<view class="CTextLabel" size="75, 15" text-alignment="left"/>)",
         [](const OneView& v)
         {
             EXPECT_EQ(v.as<CTextLabel>()->getHoriAlign(), kLeftText);
         }},
        {"value-precision", R"(<view class="CTextEdit" size="75, 15" value-precision="3"/>)",
         [](const OneView& v)
         {
             EXPECT_EQ(v.as<CTextEdit>()->getPrecision(), 3);
         }},
        {"menu-check-style",
         R"(<view class="COptionMenu" size="40, 20" menu-check-style="false"/>)",
         [](const OneView& v)
         {
             // "false" clears the check style, and "true" in the next case sets it.
             EXPECT_EQ(v.as<COptionMenu>()->getStyle() & kCheckStyle, 0);
         }},
        {"menu-check-style on",
         R"(<view class="COptionMenu" size="40, 20" menu-check-style="true"/>)",
         [](const OneView& v)
         {
             EXPECT_EQ(v.as<COptionMenu>()->getStyle() & kCheckStyle, kCheckStyle);
         }},
    };
}

std::vector<AttributeCase> knobAndSwitchCases()
{
    return {
        {"anim knob strip",
         R"(<view class="CAnimKnob" size="64, 60" bitmap="knobs" sub-pixmaps="63" height-of-one-image="64"/>)",
         [](const OneView& v)
         {
             // With both attributes given, the knob keeps 63 images of 64 pixels each.
             auto* knob = v.as<CAnimKnob>();
             EXPECT_EQ(knob->getBackground(), v.description.getBitmap("knobs"));
             EXPECT_EQ(knob->getNumSubPixmaps(), 63);
             EXPECT_EQ(knob->getHeightOfOneImage(), 64);
         }},
        {"anim knob image count from the strip",
         R"(<view class="CAnimKnob" size="64, 64" bitmap="knobs" height-of-one-image="64"/>)",
         [](const OneView& v)
         {
             // Without sub-pixmaps, the image count is the strip height divided by one image's
             // height: 4032 / 64 = 63.
             EXPECT_EQ(v.as<CAnimKnob>()->getNumSubPixmaps(), 4032 / 64);
         }},
        {"knob angles in degrees",
         R"(<view class="CAnimKnob" size="64, 64" angle-start="135" angle-range="270"/>)",
         [](const OneView& v)
         {
             // 135 degrees becomes about 2.356 radians and 270 degrees about 4.712.
             EXPECT_NEAR(v.as<CKnob>()->getStartAngle(), 135 * kPi / 180, 1e-6);
             EXPECT_NEAR(v.as<CKnob>()->getRangeAngle(), 270 * kPi / 180, 1e-6);
         }},
        {"knob zoom-factor", R"(<view class="CKnob" size="64, 64" zoom-factor="10.0"/>)",
         [](const OneView& v)
         {
             EXPECT_EQ(v.as<CKnob>()->getZoomFactor(), 10.f);
         }},
        {"on/off button bitmap", R"(<view class="COnOffButton" size="16, 16" bitmap="red"/>)",
         [](const OneView& v)
         {
             EXPECT_EQ(v.as<COnOffButton>()->getBackground(), v.description.getBitmap("red"));
         }},
        {"horizontal switch",
         R"(<view class="CHorizontalSwitch" size="92, 64" bitmap="channel" sub-pixmaps="4" height-of-one-image="64" max-value="3"/>)",
         [](const OneView& v)
         {
             // Four positions and a maximum value of 3 are checked as separate properties.
             auto* hswitch = v.as<CHorizontalSwitch>();
             EXPECT_EQ(hswitch->getNumSubPixmaps(), 4);
             EXPECT_EQ(hswitch->getHeightOfOneImage(), 64);
             EXPECT_EQ(hswitch->getMaxPositions(), 4);
             EXPECT_EQ(hswitch->getMax(), 3.f);
         }},
    };
}

std::vector<AttributeCase> sliderMeterSegmentCases()
{
    return {
        {"vertical slider",
         R"(<view class="CSlider" size="19, 95" bitmap="vsbackground_gold" handle-bitmap="vshandle" handle-offset="-7,1" mode="free click" transparent-handle="true" orientation="vertical" zoom-factor="10"/>)",
         [](const OneView& v)
         {
             // orientation="vertical" makes a slider that is not horizontal. handle-offset "-7,1"
             // shows that a point needs no blank after the comma.
             auto* slider = v.as<CSlider>();
             EXPECT_FALSE(slider->isHorizontal());
             EXPECT_EQ(slider->getHandle(), v.description.getBitmap("vshandle"));
             EXPECT_EQ(slider->getBackground(), v.description.getBitmap("vsbackground_gold"));
             EXPECT_EQ(slider->getOffsetHandle(), CPoint(-7, 1));
             EXPECT_EQ(slider->getMode(), CSlider::kFreeClickMode);
             EXPECT_EQ(slider->getZoomFactor(), 10.f);
             // 95 high, a 15-pixel handle, one pixel kept free at either end.
             EXPECT_EQ(slider->getTravel(), 95 - 15 - 2);
         }},
        {"slider modes", R"(<view class="CSlider" size="19, 95" mode="touch"/>)",
         [](const OneView& v)
         {
             EXPECT_EQ(v.as<CSlider>()->getMode(), CSlider::kTouchMode);
         }},
        {"slider relative mode", R"(<view class="CSlider" size="19, 95" mode="relative touch"/>)",
         [](const OneView& v)
         {
             EXPECT_EQ(v.as<CSlider>()->getMode(), CSlider::kRelativeTouchMode);
         }},
        {"horizontal slider", R"(<view class="CSlider" size="95, 19" orientation="horizontal"/>)",
         [](const OneView& v)
         {
             EXPECT_TRUE(v.as<CSlider>()->isHorizontal());
         }},
        {"meter",
         R"(<view class="CVuMeter" size="122, 65" bitmap="medanalogvumeter" off-bitmap="vuledoff" num-led="80" decrease-step-value="0.1" orientation="vertical" mouse-enabled="false"/>)",
         [](const OneView& v)
         {
             // The meter's background is its on bitmap. orientation chooses the kVertical or
             // kHorizontal style, and mouse-enabled="false" still applies to meters.
             auto* meter = v.as<CVuMeter>();
             EXPECT_EQ(meter->getOnBitmap(), v.description.getBitmap("medanalogvumeter"));
             EXPECT_EQ(meter->getOffBitmap(), v.description.getBitmap("vuledoff"));
             EXPECT_EQ(meter->getBackground(), meter->getOnBitmap());
             EXPECT_EQ(meter->getNbLed(), 80);
             EXPECT_EQ(meter->getStyle(), kVertical);
             EXPECT_EQ(meter->getDecreaseStepValue(), 0.1f);
             EXPECT_FALSE(meter->getMouseEnabled());
         }},
        {"horizontal meter", R"(<view class="CVuMeter" size="100, 10" orientation="horizontal"/>)",
         [](const OneView& v)
         {
             EXPECT_EQ(v.as<CVuMeter>()->getStyle(), kHorizontal);
         }},
        {"segment button",
         R"(<view class="CSegmentButton" origin="40, 20" size="811, 20" control-tag="VIEW" style="horizontal" segment-names="Main,Power,About" font="~ NormalFontSmall" text-alignment="center" text-color="LabelColor" text-color-highlighted="~ WhiteCColor" gradient="Dark Brown" gradient-highlighted="DropBackColor" frame-color="~ BlackCColor" frame-width="1" round-radius="4"/>)",
         [](const OneView& v)
         {
             // segment-names is split at commas into three segments. The gradients are the
             // description's own objects, and control-tag VIEW gives 21.
             auto* button = v.as<CSegmentButton>();
             ASSERT_EQ(button->getSegments().size(), 3u);
             EXPECT_EQ(button->getSegments()[1].name, "Power");
             EXPECT_EQ(button->getStyle(), CSegmentButton::Style::kHorizontal);
             EXPECT_EQ(button->getFont()->getSize(), 11);
             EXPECT_EQ(button->getTextAlignment(), kCenterText);
             EXPECT_EQ(button->getTextColor(), CColor(0x59, 0x36, 0x29));
             EXPECT_EQ(button->getTextColorHighlighted(), CColor(255, 255, 255));
             EXPECT_EQ(button->getGradient(), v.description.getGradient("Dark Brown"));
             EXPECT_EQ(button->getGradientHighlighted(),
                       v.description.getGradient("DropBackColor"));
             EXPECT_EQ(button->getFrameColor(), CColor(0, 0, 0));
             EXPECT_EQ(button->getFrameWidth(), 1);
             EXPECT_EQ(button->getRoundRadius(), 4);
             EXPECT_EQ(button->getTag(), 21);
         }},
        {"vertical segment button",
         R"(<view class="CSegmentButton" size="20, 90" style="vertical" segment-names="A"/>)",
         [](const OneView& v)
         {
             EXPECT_EQ(v.as<CSegmentButton>()->getStyle(), CSegmentButton::Style::kVertical);
         }},
        {"switch container",
         R"(<view class="UIViewSwitchContainer" size="890, 504" template-names="Page,Page, X" template-switch-control="VIEW" animation-time="120"/>)",
         [](const OneView& v)
         {
             // template-names is split at commas without trimming, so " X" keeps its blank and the
             // duplicate "Page" stays. Only the first page is built at once, which is why there is
             // one child and index 0. The switch control name VIEW resolves to tag 21.
             auto* pages = v.as<UIViewSwitchContainer>();
             EXPECT_EQ(pages->getTemplateNames(), (std::vector<std::string>{"Page", "Page", " X"}));
             EXPECT_EQ(pages->getSwitchTag(), 21);
             EXPECT_EQ(pages->getAnimationTime(), 120);
             EXPECT_EQ(pages->getCurrentViewIndex(), 0);
             EXPECT_EQ(pages->getNbViews(), 1);
         }},
    };
}

void runCases(const std::vector<AttributeCase>& cases)
{
    for (const AttributeCase& row : cases)
    {
        // Failures inside the check are labelled with the case name.
        SCOPED_TRACE(row.what);
        OneView built(row.element);
        // An assertion here returns from runCases, so a case that builds nothing skips the rest of
        // its table.
        ASSERT_NE(built.view(), nullptr);
        row.check(built);
    }
}

TEST(UIViewFactory, GeneralAttributes)
{
    runCases(generalCases());
}

TEST(UIViewFactory, TextAndFrameAttributes)
{
    runCases(textCases());
}

TEST(UIViewFactory, KnobAndSwitchAttributes)
{
    runCases(knobAndSwitchCases());
}

TEST(UIViewFactory, SliderMeterSegmentAndPageAttributes)
{
    runCases(sliderMeterSegmentCases());
}

TEST(UIViewFactory, EveryLiveClassIsMadeAsItself)
{
    // Each supported class name is paired with a test that the built view has that type.
    const std::vector<std::pair<const char*, std::function<bool(CView*)>>> classes = {
        {"CViewContainer",
         [](CView* v)
         {
             return dynamic_cast<CViewContainer*>(v) != nullptr;
         }},
        {"CSegmentButton",
         [](CView* v)
         {
             return dynamic_cast<CSegmentButton*>(v) != nullptr;
         }},
        {"COnOffButton",
         [](CView* v)
         {
             return dynamic_cast<COnOffButton*>(v) != nullptr;
         }},
        {"CHorizontalSwitch",
         [](CView* v)
         {
             return dynamic_cast<CHorizontalSwitch*>(v) != nullptr;
         }},
        {"CAnimKnob",
         [](CView* v)
         {
             return dynamic_cast<CAnimKnob*>(v) != nullptr;
         }},
        {"CTextLabel",
         [](CView* v)
         {
             // The extra test rejects a CTextEdit, so asking for a label must not produce an edit
             // field.
             return dynamic_cast<CTextLabel*>(v) && !dynamic_cast<CTextEdit*>(v);
         }},
        {"CTextEdit",
         [](CView* v)
         {
             return dynamic_cast<CTextEdit*>(v) != nullptr;
         }},
        {"COptionMenu",
         [](CView* v)
         {
             return dynamic_cast<COptionMenu*>(v) != nullptr;
         }},
        {"CSlider",
         [](CView* v)
         {
             return dynamic_cast<CSlider*>(v) != nullptr;
         }},
        {"CVuMeter",
         [](CView* v)
         {
             return dynamic_cast<CVuMeter*>(v) != nullptr;
         }},
        {"UIViewSwitchContainer",
         [](CView* v)
         {
             return dynamic_cast<UIViewSwitchContainer*>(v) != nullptr;
         }},
    };
    for (const auto& [name, isIt] : classes)
    {
        // Every class is built with origin 1, 2 and size 30, 40, so its frame must end at 31, 42.
        OneView built(std::string("<view class=\"") + name +
                      "\" origin=\"1, 2\" size=\"30, 40\"/>");
        ASSERT_NE(built.view(), nullptr) << name;
        EXPECT_TRUE(isIt(built.view())) << name;
        EXPECT_EQ(built.view()->getViewSize(), CRect(1, 2, 31, 42)) << name;
        EXPECT_TRUE(UIViewFactory::isKnownClass(name)) << name;
    }
    // CControl is not buildable by name, and neither is an unknown class.
    EXPECT_FALSE(UIViewFactory::isKnownClass("CControl"));
    EXPECT_FALSE(UIViewFactory::isKnownClass("CNoSuchClass"));
}

TEST(UIViewFactory, UnknownAttributesAndUnreadableValuesAreIgnored)
{
    // Both views are built from the same base element; the second adds attributes that are
    // unknown, do not apply to CTextEdit, or hold unreadable values, such as "#12", "low" and
    // "middle". Every compared property must match the plain view.
    OneView plain(R"(<view class="CTextEdit" origin="1, 2" size="75, 15" value-precision="2"/>)");
    OneView noisy(
        R"(<view class="CTextEdit" origin="1, 2" size="75, 15" value-precision="2" orvotemplate-type="x" orvolabel-type="" zoom-factor="3" num-led="9" font-color="NoSuchColour" font="NoSuchFont" min-value="low" back-color="#12" text-alignment="middle" style-3D-in="true"/>)");
    auto* a = plain.as<CTextEdit>();
    auto* b = noisy.as<CTextEdit>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getViewSize(), b->getViewSize());
    EXPECT_EQ(a->getFontColor(), b->getFontColor());
    EXPECT_EQ(a->getBackColor(), b->getBackColor());
    EXPECT_EQ(a->getFont()->getSize(), b->getFont()->getSize());
    EXPECT_EQ(a->getMin(), b->getMin());
    EXPECT_EQ(a->getHoriAlign(), b->getHoriAlign());
    EXPECT_EQ(a->getStyle(), b->getStyle());
    EXPECT_EQ(a->getPrecision(), b->getPrecision());
}

TEST(UIViewFactory, PointAndNumberTexts)
{
    CPoint point(9, 9);
    EXPECT_TRUE(UIViewFactory::parsePoint("10, 20", point));
    EXPECT_EQ(point, CPoint(10, 20));
    EXPECT_TRUE(UIViewFactory::parsePoint("-7,1", point));
    EXPECT_EQ(point, CPoint(-7, 1));
    EXPECT_TRUE(UIViewFactory::parsePoint("10.5, 2", point));
    EXPECT_EQ(point, CPoint(10.5, 2));
    for (const char* bad : {"10", "10,", ",3", "a, b", "1, 2, 3", "", "nan, 1", "1e999, 1"})
    {
        CPoint untouched(9, 9);
        EXPECT_FALSE(UIViewFactory::parsePoint(bad, untouched)) << bad;
        EXPECT_EQ(untouched, CPoint(9, 9)) << bad;
    }
    double number = 0;
    // parseNumber accepts a leading blank but refuses trailing characters and empty text.
    EXPECT_TRUE(UIViewFactory::parseNumber(" 2.5", number));
    EXPECT_EQ(number, 2.5);
    EXPECT_FALSE(UIViewFactory::parseNumber("2.5x", number));
    EXPECT_FALSE(UIViewFactory::parseNumber("", number));
}

} // namespace
