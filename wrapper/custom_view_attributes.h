// How the factory of views made by name reads an element's attribute texts.
#pragma once

#include "editor/toolkit/bitmap.h"
#include "editor/toolkit/color.h"
#include "editor/toolkit/geometry.h"
#include "editor/toolkit/ui_description_interfaces.h"

#include <string>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

// Two whole numbers around the first comma, each read as strtol reads it; false, with the point
// untouched, for an empty text or one without a comma.
bool parsePointText(const char* text, VSTGUI::CPoint& point);

// One element's attributes with the description that resolves its names. A missing attribute
// reads as the neutral value each reader states; nothing is ever read outside the texts.
class CustomViewAttributes
{
public:
    CustomViewAttributes(const VSTGUI::UIAttributes& attributes,
                         const VSTGUI::IUIDescription* description);

    // The value text, or null when the element has no such attribute.
    const std::string* text(const char* name) const;
    bool has(const char* name) const { return text(name) != nullptr; }
    bool hasNonEmpty(const char* name) const;

    // (0, 0) when missing or unparsable.
    VSTGUI::CPoint point(const char* name) const;
    // From "origin" to "origin" + "size".
    VSTGUI::CRect viewRect() const;
    // The description's tag and listener for the "control-tag" text; -1 and null when missing.
    VSTGUI::int32 tag() const;
    VSTGUI::IControlListener* listener() const;
    // The module's PNG resource named by the value followed by ".png"; null when missing. The
    // caller holds the one reference.
    VSTGUI::SharedPointer<VSTGUI::CBitmap> bitmap(const char* name) const;
    // Opaque white, then whatever the description makes of the text.
    VSTGUI::CColor color(const char* name) const;
    // On only for the exact text "true".
    bool styleOn(const char* name) const;
    // atoi of the text; 0 when missing.
    VSTGUI::int32 integer(const char* name) const;

private:
    const VSTGUI::UIAttributes& attributes;
    const VSTGUI::IUIDescription* description;
};

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
