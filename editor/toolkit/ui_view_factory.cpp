/*
 * Turns an element's class name and attributes into a configured view. createView builds a new
 * view of the first table entry that has the class name and a creator, sized from the element's
 * origin and size. applyAttributes then runs every applier in table order; all but applyView cast
 * the view and return at once when it is not of their class, so a view picks up the settings of
 * each listed class it is one of. AttributeReader ties the attributes to the description so a
 * setting changes only when its text is present and parses, with numbers and points going through
 * parseNumber and parsePoint, which refuse partial, out-of-range or non-finite text.
 */
#include "editor/toolkit/ui_view_factory.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "editor/toolkit/bitmap.h"
#include "editor/toolkit/buttons.h"
#include "editor/toolkit/font.h"
#include "editor/toolkit/gradient.h"
#include "editor/toolkit/horizontal_switch.h"
#include "editor/toolkit/knob.h"
#include "editor/toolkit/option_menu.h"
#include "editor/toolkit/param_display.h"
#include "editor/toolkit/segment_button.h"
#include "editor/toolkit/slider.h"
#include "editor/toolkit/text_edit.h"
#include "editor/toolkit/ui_view_switch_container.h"
#include "editor/toolkit/vu_meter.h"

namespace VSTGUI
{

namespace
{

constexpr double kPi = 3.14159265358979323846;

// Reads one attribute's text and hands it on when present.
class AttributeReader
{
public:
    // Holds references only, so the attributes and description must outlive the reader; each one
    // lives for a single createView or applyAttributes call.
    AttributeReader(const UIAttributes& attributes, const IUIDescription& description)
        : attributes(attributes)
        , description(description)
    {
    }

    // Null when the attribute is absent; an empty value still counts as present.
    const std::string* text(const char* name) const { return attributes.getAttributeValue(name); }
    // A style switch: on only for the exact text "true".
    bool flag(const char* name, bool& state) const
    {
        const std::string* value = text(name);
        // Any other present text, such as "True" or "1", sets false; the return says whether the
        // attribute was there, not its value.
        if (value)
            state = *value == "true";
        return value != nullptr;
    }
    bool number(const char* name, double& result) const
    {
        const std::string* value = text(name);
        // False for a missing attribute or text parseNumber refuses; result is left untouched in
        // both cases.
        return value && UIViewFactory::parseNumber(*value, result);
    }
    bool point(const char* name, CPoint& result) const
    {
        const std::string* value = text(name);
        return value && UIViewFactory::parsePoint(*value, result);
    }
    bool color(const char* name, CColor& result) const
    {
        const std::string* value = text(name);
        // Goes through the description, so declared names, built-in "~ ..." colours and
        // "#RRGGBB[AA]" text all work here.
        return value && description.getColor(value->c_str(), result);
    }
    // The declared bitmap, or null (also for a missing attribute).
    CBitmap* bitmap(const char* name) const
    {
        const std::string* value = text(name);
        return value ? description.getBitmap(value->c_str()) : nullptr;
    }
    CFontDesc* font(const char* name) const
    {
        const std::string* value = text(name);
        return value ? description.getFont(value->c_str()) : nullptr;
    }
    CGradient* gradient(const char* name) const
    {
        const std::string* value = text(name);
        return value ? description.getGradient(value->c_str()) : nullptr;
    }
    // The setter runs only for a present, parsing value, so an absent or malformed one keeps the
    // view's current setting; e.g. "min-value" of "abc" leaves the existing minimum.
    template <class Setter>
    void withNumber(const char* name, Setter setter) const
    {
        double value = 0;
        if (number(name, value))
            setter(value);
    }
    template <class Setter>
    void withColor(const char* name, Setter setter) const
    {
        CColor value;
        if (color(name, value))
            setter(value);
    }
    template <class Setter>
    void withFlag(const char* name, Setter setter) const
    {
        bool value = false;
        if (flag(name, value))
            setter(value);
    }

    const UIAttributes& attributes;
    const IUIDescription& description;
};

// Sets or clears one bit and keeps the rest; e.g. style 0b0101 with bit 0b0001 turned off gives
// 0b0100.
int32 withStyleBit(int32 style, int32 bit, bool on)
{
    return on ? (style | bit) : (style & ~bit);
}

// Only the exact lowercase words match; on false, align is left as it was.
bool parseAlignment(const std::string& text, CHoriTxtAlign& align)
{
    if (text == "left")
        align = kLeftText;
    else if (text == "center")
        align = kCenterText;
    else if (text == "right")
        align = kRightText;
    else
        return false;
    return true;
}

// The negated comparison also sends NaN to low; in-range values are truncated toward zero, e.g.
// 2.9 gives 2.
int32 clampedInt(double value, int32 low, int32 high)
{
    if (!(value >= low))
        return low;
    if (value > high)
        return high;
    return static_cast<int32>(value);
}

// Always yields at least one part and trims nothing: empty text gives one empty string, "a,,b"
// gives "a", "" and "b", and a trailing comma adds a final empty part.
std::vector<std::string> splitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true)
    {
        const auto comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

// Appliers: each applies the attributes its own class adds.

void applyView(CView* view, const AttributeReader& read)
{
    // Either attribute alone resizes the view; the missing one keeps its value from the current
    // size, which viewRect takes as fallback.
    if (read.text("origin") || read.text("size"))
        view->setViewSize(UIViewFactory::viewRect(read.attributes, view->getViewSize()), false);
    read.withFlag("transparent", [&](bool on) { view->setTransparency(on); });
    read.withFlag("mouse-enabled", [&](bool on) { view->setMouseEnabled(on); });
    // A meter's "bitmap" is its on-bitmap, not a background.
    if (read.text("bitmap") && !dynamic_cast<CVuMeter*>(view))
        view->setBackground(read.bitmap("bitmap"));
}

void applyContainer(CView* view, const AttributeReader& read)
{
    // The cast gives null for a view that is not a container, so this applier is harmless for
    // every other view; the appliers below follow the same pattern.
    auto* container = dynamic_cast<CViewContainer*>(view);
    if (!container)
        return;
    read.withColor("background-color", [&](const CColor& c) { container->setBackgroundColor(c); });
}

void applyControl(CView* view, const AttributeReader& read)
{
    auto* control = dynamic_cast<CControl*>(view);
    if (!control)
        return;
    // An undeclared tag name gives tag -1, and the listener is whatever the description returns,
    // which is the current controller's choice.
    if (const std::string* tagName = read.text("control-tag"))
    {
        control->setTag(read.description.getTagForName(tagName->c_str()));
        control->setListener(read.description.getControlListener(tagName->c_str()));
    }
    read.withNumber("min-value", [&](double v) { control->setMin(static_cast<float>(v)); });
    read.withNumber("max-value", [&](double v) { control->setMax(static_cast<float>(v)); });
    read.withNumber("default-value",
                    [&](double v) { control->setDefaultValue(static_cast<float>(v)); });
    read.withNumber("wheel-inc-value",
                    [&](double v) { control->setWheelInc(static_cast<float>(v)); });
    // Runs after min and max are set so the current value is pulled into the new range; it runs
    // for every control, even one with no range attributes.
    control->bounceValue();
}

void applyParamDisplay(CView* view, const AttributeReader& read)
{
    auto* display = dynamic_cast<CParamDisplay*>(view);
    if (!display)
        return;
    if (CFontDesc* font = read.font("font"))
        display->setFont(font);
    read.withColor("font-color", [&](const CColor& c) { display->setFontColor(c); });
    read.withColor("back-color", [&](const CColor& c) { display->setBackColor(c); });
    read.withColor("frame-color", [&](const CColor& c) { display->setFrameColor(c); });
    read.withNumber("frame-width", [&](double v) { display->setFrameWidth(v); });
    read.withNumber("round-rect-radius", [&](double v) { display->setRoundRectRadius(v); });
    read.withFlag("style-no-frame", [&](bool on)
                  { display->setStyle(withStyleBit(display->getStyle(), kNoFrame, on)); });
    read.withFlag("style-round-rect", [&](bool on)
                  { display->setStyle(withStyleBit(display->getStyle(), kRoundRectStyle, on)); });
    // Center is only a scratch value: alignment is set just when the text parses, so an unknown
    // word leaves the display's alignment unchanged.
    CHoriTxtAlign align = kCenterText;
    if (const std::string* text = read.text("text-alignment"))
    {
        if (parseAlignment(*text, align))
            display->setHoriAlign(align);
    }
    // Clamped to 0..16 before the narrowing cast, so e.g. 300 becomes 16 instead of wrapping in
    // the uint8.
    read.withNumber("value-precision", [&](double v)
                    { display->setPrecision(static_cast<uint8>(clampedInt(v, 0, 16))); });
}

void applyTextLabel(CView* view, const AttributeReader& read)
{
    auto* label = dynamic_cast<CTextLabel*>(view);
    if (!label)
        return;
    if (const std::string* title = read.text("title"))
        label->setText(*title);
}

void applyOptionMenu(CView* view, const AttributeReader& read)
{
    auto* menu = dynamic_cast<COptionMenu*>(view);
    if (!menu)
        return;
    read.withFlag("menu-check-style", [&](bool on)
                  { menu->setStyle(withStyleBit(menu->getStyle(), kCheckStyle, on)); });
}

void applyKnob(CView* view, const AttributeReader& read)
{
    auto* knob = dynamic_cast<CKnob*>(view);
    if (!knob)
        return;
    // Angles are given in degrees.
    read.withNumber("angle-start",
                    [&](double v) { knob->setStartAngle(static_cast<float>(v * kPi / 180.0)); });
    // Converted the same way as the start angle; e.g. a range of 270 degrees becomes about 4.712
    // radians.
    read.withNumber("angle-range",
                    [&](double v) { knob->setRangeAngle(static_cast<float>(v * kPi / 180.0)); });
    read.withNumber("zoom-factor", [&](double v) { knob->setZoomFactor(static_cast<float>(v)); });
}

void applyMultiBitmap(CView* view, const AttributeReader& read)
{
    auto* strip = dynamic_cast<IMultiBitmapControl*>(view);
    if (!strip)
        return;
    // A present but unparsable height is not passed on, yet its presence below still triggers the
    // automatic height computation.
    double height = 0;
    if (read.number("height-of-one-image", height))
        strip->setHeightOfOneImage(height);
    double count = 0;
    // An explicit "sub-pixmaps" count wins and is clamped to at least 1 (0 becomes 1); otherwise a
    // bitmap or height attribute derives the height automatically.
    if (read.number("sub-pixmaps", count))
        strip->setNumSubPixmaps(clampedInt(count, 1, 1 << 20));
    else if (read.text("bitmap") || read.text("height-of-one-image"))
        strip->autoComputeHeightOfOneImage();
    // The horizontal switch has no applier of its own; its positions follow the sub-pixmap count,
    // so this must come after the count is settled above.
    if (auto* hswitch = dynamic_cast<CHorizontalSwitch*>(view))
        hswitch->setMaxPositions(strip->getNumSubPixmaps());
}

void applySlider(CView* view, const AttributeReader& read)
{
    auto* slider = dynamic_cast<CSlider*>(view);
    if (!slider)
        return;
    // A present but undeclared name sets a null handle rather than keeping the old one.
    if (read.text("handle-bitmap"))
        slider->setHandle(read.bitmap("handle-bitmap"));
    CPoint offset;
    if (read.point("handle-offset", offset))
        slider->setOffsetHandle(offset);
    // Unrecognised mode text leaves the slider's current mode.
    if (const std::string* mode = read.text("mode"))
    {
        if (*mode == "touch")
            slider->setMode(CSlider::kTouchMode);
        else if (*mode == "relative touch")
            slider->setMode(CSlider::kRelativeTouchMode);
        else if (*mode == "free click")
            slider->setMode(CSlider::kFreeClickMode);
    }
    read.withNumber("zoom-factor", [&](double v) { slider->setZoomFactor(static_cast<float>(v)); });
}

void applyVuMeter(CView* view, const AttributeReader& read)
{
    auto* meter = dynamic_cast<CVuMeter*>(view);
    if (!meter)
        return;
    if (read.text("bitmap"))
        meter->setOnBitmap(read.bitmap("bitmap"));
    if (read.text("off-bitmap"))
        meter->setOffBitmap(read.bitmap("off-bitmap"));
    // Clamped to at least one LED, so 0 or a negative count becomes 1.
    read.withNumber("num-led", [&](double v) { meter->setNbLed(clampedInt(v, 1, 1 << 20)); });
    // Replaces the whole style with a single orientation value rather than toggling one bit; other
    // text leaves the style alone.
    if (const std::string* orientation = read.text("orientation"))
    {
        if (*orientation == "vertical")
            meter->setStyle(kVertical);
        else if (*orientation == "horizontal")
            meter->setStyle(kHorizontal);
    }
    read.withNumber("decrease-step-value",
                    [&](double v) { meter->setDecreaseStepValue(static_cast<float>(v)); });
}

void applySegmentButton(CView* view, const AttributeReader& read)
{
    auto* button = dynamic_cast<CSegmentButton*>(view);
    if (!button)
        return;
    if (const std::string* style = read.text("style"))
    {
        if (*style == "horizontal")
            button->setStyle(CSegmentButton::Style::kHorizontal);
        else if (*style == "vertical")
            button->setStyle(CSegmentButton::Style::kVertical);
    }
    // Every part, empty ones included, becomes a segment with an empty rectangle; e.g. "A,B,"
    // makes three segments, the last untitled.
    if (const std::string* names = read.text("segment-names"))
    {
        button->removeAllSegments();
        for (const auto& name : splitCommas(*names))
            button->addSegment({name, CRect()});
    }
    // Fonts and gradients change only for declared names; an unknown name keeps the button's
    // current one.
    if (CFontDesc* font = read.font("font"))
        button->setFont(font);
    read.withColor("text-color", [&](const CColor& c) { button->setTextColor(c); });
    read.withColor("text-color-highlighted",
                   [&](const CColor& c) { button->setTextColorHighlighted(c); });
    if (CGradient* gradient = read.gradient("gradient"))
        button->setGradient(gradient);
    if (CGradient* gradient = read.gradient("gradient-highlighted"))
        button->setGradientHighlighted(gradient);
    read.withColor("frame-color", [&](const CColor& c) { button->setFrameColor(c); });
    read.withNumber("frame-width", [&](double v) { button->setFrameWidth(v); });
    read.withNumber("round-radius", [&](double v) { button->setRoundRadius(v); });
    CHoriTxtAlign align = kCenterText;
    if (const std::string* text = read.text("text-alignment"))
    {
        if (parseAlignment(*text, align))
            button->setTextAlignment(align);
    }
}

void applySwitchContainer(CView* view, const AttributeReader& read)
{
    auto* container = dynamic_cast<UIViewSwitchContainer*>(view);
    if (!container)
        return;
    // Handed over as one string; any splitting of the names is left to the container.
    if (const std::string* names = read.text("template-names"))
        container->setTemplateNames(*names);
    // An undeclared control-tag name gives -1 here, per the description's lookup rule.
    if (const std::string* tagName = read.text("template-switch-control"))
        container->setSwitchTag(read.description.getTagForName(tagName->c_str()));
    // Clamped to 0..2^30, so a negative time becomes 0.
    read.withNumber("animation-time",
                    [&](double v) { container->setAnimationTime(clampedInt(v, 0, 1 << 30)); });
}

// Creators: a new view of the class for the element's rectangle.

CSlider* makeSlider(const CRect& rect, const AttributeReader& read)
{
    // Only the exact text "vertical" makes a vertical slider; a missing or other value gives a
    // horizontal one.
    const bool vertical = read.text("orientation") && *read.text("orientation") == "vertical";
    CBitmap* handle = read.bitmap("handle-bitmap");
    CPoint offset;
    read.point("handle-offset", offset);
    // The handle travels the view's length less its own and the offset at both ends.
    const CCoord handleLength = handle ? (vertical ? handle->getHeight() : handle->getWidth()) : 1;
    const CCoord length = vertical ? rect.getHeight() : rect.getWidth();
    // Worked example: a horizontal view 200 wide, a 20-wide handle and offset x of 5 give travel
    // 200 - 20 - 10 = 170.
    const CCoord travel = length - handleLength - 2 * (vertical ? offset.y : offset.x);
    const int32 style = vertical ? (kVertical | kBottom) : (kHorizontal | kLeft);
    // Negative travel is clamped to 0. The slider starts with tag -1 and no listener; applyControl
    // sets both from "control-tag" when attributes are applied.
    return new CSlider(rect, nullptr, -1, offset, clampedInt(travel, 0, 1 << 20), handle,
                       read.bitmap("bitmap"), CPoint(), style);
}

using Creator = std::function<CView*(const CRect&, const AttributeReader&)>;
using Applier = void (*)(CView*, const AttributeReader&);

// One row of the class table: the name matched exactly against the element's class, how to create
// it, and what it adds.
struct ViewClass
{
    const char* name;
    Creator create; // null for a class that is only a base
    Applier apply;
};

// Built once, on first call, as a function-local static. Row order is the order applyAttributes
// runs appliers, so the view's size and background are set before class-specific settings and a
// control's range before later appliers.
const std::vector<ViewClass>& viewClasses()
{
    static const std::vector<ViewClass> classes = {
        {"CView", [](const CRect& r, const AttributeReader&) { return new CView(r); }, applyView},
        {"CViewContainer",
         [](const CRect& r, const AttributeReader&) { return new CViewContainer(r); },
         applyContainer},
        {"CControl", nullptr, applyControl},
        {"CParamDisplay",
         [](const CRect& r, const AttributeReader&) { return new CParamDisplay(r); },
         applyParamDisplay},
        {"CTextLabel", [](const CRect& r, const AttributeReader&) { return new CTextLabel(r); },
         applyTextLabel},
        {"CTextEdit",
         [](const CRect& r, const AttributeReader&) { return new CTextEdit(r, nullptr, -1); },
         nullptr},
        {"COptionMenu", [](const CRect& r, const AttributeReader&) { return new COptionMenu(r); },
         applyOptionMenu},
        {"CKnob",
         [](const CRect& r, const AttributeReader&) { return new CKnob(r, nullptr, -1, nullptr); },
         applyKnob},
        {"CAnimKnob",
         [](const CRect& r, const AttributeReader&)
         { return new CAnimKnob(r, nullptr, -1, nullptr); },
         applyMultiBitmap},
        {"COnOffButton", [](const CRect& r, const AttributeReader&) { return new COnOffButton(r); },
         nullptr},
        {"CHorizontalSwitch",
         [](const CRect& r, const AttributeReader&)
         { return new CHorizontalSwitch(r, nullptr, -1, nullptr); },
         nullptr},
        {"CSlider", makeSlider, applySlider},
        {"CVuMeter",
         [](const CRect& r, const AttributeReader&)
         { return new CVuMeter(r, nullptr, nullptr, 100); },
         applyVuMeter},
        {"CSegmentButton",
         [](const CRect& r, const AttributeReader&) { return new CSegmentButton(r); },
         applySegmentButton},
        {"UIViewSwitchContainer",
         [](const CRect& r, const AttributeReader&) { return new UIViewSwitchContainer(r); },
         applySwitchContainer},
    };
    return classes;
}

} // namespace

CView* UIViewFactory::createView(const std::string& className, const UIAttributes& attributes,
                                 const IUIDescription& description)
{
    const AttributeReader read(attributes, description);
    for (const auto& viewClass : viewClasses())
    {
        // The first row with that name and a creator wins; "CControl" has none, so asking for it
        // yields null, as does any unlisted or differently cased name.
        if (className == viewClass.name && viewClass.create)
            return viewClass.create(viewRect(attributes), read);
    }
    return nullptr;
}

void UIViewFactory::applyAttributes(CView* view, const UIAttributes& attributes,
                                    const IUIDescription& description)
{
    if (!view)
        return;
    const AttributeReader read(attributes, description);
    // Every applier is tried whatever the class name was; each filters by cast, except applyView,
    // which applies to every view.
    for (const auto& viewClass : viewClasses())
    {
        if (viewClass.apply)
            viewClass.apply(view, read);
    }
}

// Uses the same rule as createView, so it is true exactly when createView would build something
// for that name.
bool UIViewFactory::isKnownClass(const std::string& className)
{
    for (const auto& viewClass : viewClasses())
    {
        if (className == viewClass.name && viewClass.create)
            return true;
    }
    return false;
}

CRect UIViewFactory::viewRect(const UIAttributes& attributes, const CRect& fallback)
{
    // Starting from the fallback means a missing or malformed origin or size keeps the fallback's;
    // e.g. fallback (10,10,110,60) with size "50,20" gives (10,10,60,30).
    CPoint origin(fallback.left, fallback.top);
    CPoint size(fallback.getWidth(), fallback.getHeight());
    if (const std::string* text = attributes.getAttributeValue("origin"))
        parsePoint(*text, origin);
    if (const std::string* text = attributes.getAttributeValue("size"))
        parsePoint(*text, size);
    // Size is a width and height added to the origin, not a corner; negative sizes pass through
    // unchanged.
    return CRect(origin.x, origin.y, origin.x + size.x, origin.y + size.y);
}

bool UIViewFactory::parsePoint(const std::string& text, CPoint& point)
{
    // Splits at the first comma; in "1,2,3" the y text "2,3" is then refused by parseNumber, so
    // the whole point fails.
    const auto comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    double x = 0;
    double y = 0;
    if (!parseNumber(text.substr(0, comma), x) || !parseNumber(text.substr(comma + 1), y))
        return false;
    point = CPoint(x, y);
    return true;
}

bool UIViewFactory::parseNumber(const std::string& text, double& number)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // Cleared so ERANGE reflects only this call; out-of-range text such as "1e999" is refused, and
    // isfinite refuses "inf" and "nan", which strtod accepts.
    errno = 0;
    const double value = std::strtod(begin, &end);
    if (end == begin || errno == ERANGE || !std::isfinite(value))
        return false;
    // Trailing spaces and tabs are allowed; strtod already skips leading whitespace, so " 5 "
    // parses as 5.
    while (*end == ' ' || *end == '\t')
        ++end;
    // The length check catches an embedded NUL: c_str stops at it, so "5\0x" would otherwise pass
    // after reading only "5".
    if (*end != '\0' || end != begin + text.size())
        return false;
    number = value;
    return true;
}

} // namespace VSTGUI
