/*
 * Builds the editor's custom views and sub-controllers from their names in the UI description.
 * createCustomView tries fixed names in a set order: kick buttons, XY pads, units views (only
 * while unitsViewsEnabled), then analog and LED meters. Any other non-empty name, or a meter the
 * meter makers turn down, is offered to the effect through the shared guiMessage. The attribute
 * strings for that offer are copied into customViewMessageTexts so the pointers the message holds
 * outlive the call, and each offer overwrites both. createSubController returns a pad controller
 * bound to two existing parameters, or nullptr.
 */
#include "wrapper/processor.h"

#include "editor/pad_controller_qx.h"
#include "editor/vst3/pad_controller.h"
#include "editor/vst3/vst3_editor.h"
#include "editor/views/kick_button_qx.h"
#include "editor/views/text_edit_qx.h"
#include "editor/views/text_label_qx.h"
#include "editor/views/xy_pad_qx.h"
#include "framework/plugin.h"
#include "wrapper/custom_view_attributes.h"
#include "wrapper/meter_views_by_name.h"
#include "wrapper/parameter_ids.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

using namespace VSTGUI;

namespace
{

// Only these four exact names match.
bool isKickButtonName(const std::string& name)
{
    return name == "OrvoKickButton" || name == "OrvoKickButtonDU" || name == "OrvoKickButtonU" ||
           name == "OrvoKickButtonD";
}

// "OrvoKickButton" and "OrvoKickButtonU" both fall through to the up mode.
int32 kickModeOfName(const std::string& name)
{
    if (name == "OrvoKickButtonDU")
        return CKickButtonQX::kKickModeDownUp;
    if (name == "OrvoKickButtonD")
        return CKickButtonQX::kKickModeDown;
    return CKickButtonQX::kKickModeUp;
}

// The nothrow allocation yields nullptr on failure. The kick mode is set only on a built button.
CView* makeKickButton(const std::string& name, const CustomViewAttributes& attributes)
{
    const SharedPointer<CBitmap> background = attributes.bitmap("bitmap");
    auto* button = new (std::nothrow)
        CKickButtonQX(attributes.viewRect(), attributes.listener(), attributes.tag(), background,
                      attributes.point("background-offset"));
    if (button)
        button->kickMode = kickModeOfName(name);
    return button;
}

// Example: style 0b101 with bit 0b100 switched off gives 0b001.
int32 withStyleBit(int32 style, int32 bit, bool on)
{
    return on ? (style | bit) : (style & ~bit);
}

// The colours and sizes are read whether or not the attributes are present, unlike the effect
// offer, which checks each one first.
CView* makeXYPad(const std::string& name, const CustomViewAttributes& attributes)
{
    auto* pad = new (std::nothrow) CXYPadQX(attributes.viewRect());
    if (!pad)
        return nullptr;
    // Only "TrackPad" clears joystickMode; "Joystick" sets it.
    pad->joystickMode = name != "TrackPad";
    pad->setBackColor(attributes.color("back-color"));
    pad->setFrameColor(attributes.color("frame-color"));
    pad->setFontColor(attributes.color("font-color"));
    pad->setFrameWidth(static_cast<CCoord>(attributes.integer("frame-width")));
    pad->setRoundRectRadius(static_cast<CCoord>(attributes.integer("round-rect-radius")));
    pad->setStyle(
        withStyleBit(pad->getStyle(), kRoundRectStyle, attributes.styleOn("style-round-rect")));
    pad->setStyle(withStyleBit(pad->getStyle(), kNoFrame, attributes.styleOn("style-no-frame")));
    return pad;
}

// Space, tab and line feed only; a carriage return is kept.
bool isUnitsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// Cuts trailing blanks, tabs and line feeds off the record's own units text; leading ones stay,
// and a text made only of them stays whole. A units text the record does not own is not written.
std::string trimmedUnits(CControlRecord& record)
{
    // A null units pointer is read as an empty text.
    const char* units = record.units ? record.units : "";
    size_t start = 0;
    while (isUnitsBlank(units[start]))
        ++start;
    size_t end = std::strlen(units);
    while (end > start && isUnitsBlank(units[end - 1]))
        --end;
    // Example: "  dB \n" gives start 2 and end 4, returns "  dB", and writes the NUL at index 4 of
    // the record's own buffer.
    if (start == end)
        return units;
    if (record.units == record.unitsBuffer)
        record.unitsBuffer[end] = '\0';
    return std::string(units, end);
}

// The record is found by the view's tag; without one no view is made. The bitmap is loaded only
// for a non-empty attribute, and a missing title reads as "".
CView* makeUnitsView(bool edit, const CustomViewAttributes& attributes, CPlugIn& effect)
{
    const int32 tag = attributes.tag();
    CControlRecord* record = effect.controlList.getAt(tag);
    if (!record)
        return nullptr;
    SharedPointer<CBitmap> background;
    if (attributes.hasNonEmpty("bitmap"))
        background = attributes.bitmap("bitmap");
    const std::string* title = attributes.text("title");
    const char* text = title ? title->c_str() : "";
    if (edit)
    {
        auto* view = new (std::nothrow)
            CTextEditQX(attributes.viewRect(), attributes.listener(), tag, text, background, 0);
        if (view)
            view->unitsText = trimmedUnits(*record);
        return view;
    }
    auto* view = new (std::nothrow) CTextLabelQX(attributes.viewRect(), text, background, 0);
    if (view)
        view->unitsText = trimmedUnits(*record);
    return view;
}

// A bitmap attribute as the effect sees it: the value with ".png", or "" when missing or empty.
void readBitmapName(const CustomViewAttributes& attributes, const char* name, std::string& out)
{
    // Cleared first, so no name is left over from an earlier offer. For example, "knob" gives
    // "knob.png".
    out.clear();
    if (attributes.hasNonEmpty(name))
        out.append(*attributes.text(name)).append(".png");
}

// A colour attribute as the effect sees it: null when missing or empty.
const void* readColor(const CustomViewAttributes& attributes, const char* name, CColor& out)
{
    // The pointer returned refers to the caller's storage in the texts, so it stays valid until
    // the next offer.
    if (!attributes.hasNonEmpty(name))
        return nullptr;
    out = attributes.color(name);
    return &out;
}

// A missing or empty attribute reads as 0.
int32 readInteger(const CustomViewAttributes& attributes, const char* name)
{
    return attributes.hasNonEmpty(name) ? attributes.integer(name) : 0;
}

void resetOfferFields(GuiMessage& message, CustomViewMessageTexts& texts, const char* name)
{
    // The name is copied into the texts, so the message's pointer outlives the caller's string.
    texts.customViewName = name;
    message.code = kGuiCreateCustomView;
    message.customViewName = texts.customViewName.c_str();
    message.reservedText = "";
    message.editorView = nullptr;
    message.parentWindow = nullptr;
    message.controlListener = nullptr;
    message.reservedPointer = nullptr;
    message.moduleHandle = nullptr;
    message.replyHandled = false;
    message.replyWidth = 0;
    message.replyHeight = 0;
}

void readOfferGeometry(GuiMessage& message, const CustomViewAttributes& attributes)
{
    // Example: origin (10, 20) and size (100, 50) give top 20, bottom 70, left 10 and right 110.
    const CPoint origin = attributes.point("origin");
    const CPoint size = attributes.point("size");
    message.viewTop = static_cast<int32>(origin.y);
    message.viewBottom = static_cast<int32>(origin.y + size.y);
    message.viewLeft = static_cast<int32>(origin.x);
    message.viewRight = static_cast<int32>(origin.x + size.x);
    const CPoint offset = attributes.point("background-offset");
    message.backgroundOffsetX = static_cast<int32>(offset.x);
    message.backgroundOffsetY = static_cast<int32>(offset.y);
}

void readOfferTexts(GuiMessage& message, CustomViewMessageTexts& texts,
                    const CustomViewAttributes& attributes)
{
    readBitmapName(attributes, "bitmap", texts.bitmapName);
    readBitmapName(attributes, "handle-bitmap", texts.handleBitmapName);
    texts.offBitmapName.clear();
    // The off bitmap is read only when there is no handle bitmap.
    if (texts.handleBitmapName.empty())
        readBitmapName(attributes, "off-bitmap", texts.offBitmapName);
    const std::string* orientation = attributes.text("orientation");
    texts.orientation = orientation ? *orientation : std::string();
    message.bitmapName = texts.bitmapName.c_str();
    message.handleBitmapName = texts.handleBitmapName.c_str();
    message.offBitmapName = texts.offBitmapName.c_str();
    message.orientation = texts.orientation.c_str();
}

void readOfferStyle(GuiMessage& message, CustomViewMessageTexts& texts,
                    const CustomViewAttributes& attributes)
{
    message.backColor = readColor(attributes, "back-color", texts.backColor);
    message.frameColor = readColor(attributes, "frame-color", texts.frameColor);
    message.fontColor = readColor(attributes, "font-color", texts.fontColor);
    message.frameWidth = readInteger(attributes, "frame-width");
    message.roundRectRadius = readInteger(attributes, "round-rect-radius");
    message.styleRoundRect = attributes.styleOn("style-round-rect");
    message.styleNoFrame = attributes.styleOn("style-no-frame");
    message.heightOfOneImage = readInteger(attributes, "height-of-one-image");
    message.subPixmaps = readInteger(attributes, "sub-pixmaps");
}

// GUI message 3: the effect may answer a view of its own for a name nobody else knows.
CView* offerToEffect(CPlugIn& effect, GuiMessage& message, CustomViewMessageTexts& texts,
                     const char* name, const CustomViewAttributes& attributes)
{
    // The reset comes first, so the control fields set next are not wiped.
    resetOfferFields(message, texts, name);
    if (attributes.hasNonEmpty("control-tag"))
    {
        message.controlTag = attributes.tag();
        message.controlListener = attributes.listener();
    }
    readOfferGeometry(message, attributes);
    readOfferTexts(message, texts, attributes);
    readOfferStyle(message, texts, attributes);
    // The effect's reply is taken as the view; null means it made none.
    return static_cast<CView*>(effect.handleGuiMessage(&message));
}

} // namespace

CView* Processor::createCustomView(UTF8StringPtr name, const UIAttributes& uiAttributes,
                                   const IUIDescription* description, VST3Editor* /*editor*/)
{
    // No view is made at all without a product.
    if (!product)
        return nullptr;
    const std::string viewName = name ? name : "";
    const CustomViewAttributes attributes(uiAttributes, description);
    if (isKickButtonName(viewName))
        return makeKickButton(viewName, attributes);
    if (viewName == "TrackPad" || viewName == "Joystick")
        return makeXYPad(viewName, attributes);
    // With units views off, these two names fall through to the meters and then to the effect.
    if (unitsViewsEnabled && (viewName == "UnitsEdit" || viewName == "UnitsLabel"))
        return makeUnitsView(viewName == "UnitsEdit", attributes, *product);
    // Any name containing this text matches. If the maker returns null, the later checks and the
    // effect still get the name.
    if (viewName.find("AnalogMeterView") != std::string::npos)
    {
        if (CView* meter = makeAnalogMeterView(viewName.c_str(), attributes, *product))
            return meter;
    }
    if (viewName == "InvertedMeterView" || viewName == "MeterView")
    {
        if (CView* meter = makeLedMeterView(viewName.c_str(), attributes, *product))
            return meter;
    }
    // An empty name is never offered to the effect.
    if (viewName.empty())
        return nullptr;
    return offerToEffect(*product, guiMessage, customViewMessageTexts, viewName.c_str(),
                         attributes);
}

namespace
{

// The two parameter IDs of a "Joystick_"/"TrackPad_" name: behind the first "_X" up to the
// first "_Y", and behind that to the end. False when either is missing or "_Y" comes first.
bool readPadParameterIDs(const std::string& name, ParamID& x, ParamID& y)
{
    // Example: "Joystick_X12_Y13" gives x 12 and y 13. Text that is not a number reads as 0
    // through atoi.
    const size_t xMarker = name.find("_X");
    const size_t yMarker = name.find("_Y");
    if (xMarker == std::string::npos || yMarker == std::string::npos || xMarker > yMarker)
        return false;
    const std::string xText = name.substr(xMarker + 2, yMarker - (xMarker + 2));
    x = static_cast<ParamID>(std::atoi(xText.c_str()));
    y = static_cast<ParamID>(std::atoi(name.c_str() + yMarker + 2));
    return true;
}

} // namespace

IController* Processor::createSubController(UTF8StringPtr name,
                                            const IUIDescription* /*description*/,
                                            VST3Editor* editor)
{
    // "VectorJoystick" uses the fixed joystick parameters and a PadController. A name containing
    // "Joystick_" or "TrackPad_" takes its IDs from the name and gets a CPadControllerQX.
    if (!product || !name)
        return nullptr;
    const std::string controllerName = name;
    const bool vectorJoystick = controllerName == "VectorJoystick";
    ParamID xID = kParamJoystickX;
    ParamID yID = kParamJoystickY;
    if (!vectorJoystick)
    {
        const bool padName = controllerName.find("Joystick_") != std::string::npos ||
                             controllerName.find("TrackPad_") != std::string::npos;
        if (!padName || !readPadParameterIDs(controllerName, xID, yID))
            return nullptr;
    }
    Parameter* x = getParameterObject(xID);
    Parameter* y = getParameterObject(yID);
    if (!x || !y)
        return nullptr; // the pad controller needs both parameters
    IController* parent = editor;
    if (vectorJoystick)
        return new (std::nothrow) PadController(parent, this, x, y);
    return new (std::nothrow) CPadControllerQX(parent, this, x, y);
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
