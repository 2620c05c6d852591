/*
 * Reads one view element's attribute texts as geometry, tags, listeners, bitmaps, colours, flags
 * and integers. Every reader goes through text() and falls back to a fixed neutral value when the
 * attribute is absent. The object keeps a reference to the attribute set and a pointer to the
 * description, so both must outlive it. Names such as a control tag or a colour are resolved only
 * through the description, and a null description gives -1, null or white.
 */
#include "wrapper/custom_view_attributes.h"

#include <cstdlib>
#include <cstring>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

using namespace VSTGUI;

// strtol stops at the first character that is not part of a number, so "12,34" gives (12, 34) and
// "12px, 7" gives (12, 7). Text with no digits before the comma reads as 0 instead of failing.
bool parsePointText(const char* text, CPoint& point)
{
    if (!text || *text == '\0')
        return false;
    const char* comma = std::strchr(text, ',');
    if (!comma)
        return false;
    point.x = static_cast<CCoord>(std::strtol(text, nullptr, 10));
    point.y = static_cast<CCoord>(std::strtol(comma + 1, nullptr, 10));
    return true;
}

CustomViewAttributes::CustomViewAttributes(const UIAttributes& attributes,
                                           const IUIDescription* description)
    : attributes(attributes)
    , description(description)
{
}

const std::string* CustomViewAttributes::text(const char* name) const
{
    return attributes.getAttributeValue(name);
}

bool CustomViewAttributes::hasNonEmpty(const char* name) const
{
    const std::string* value = text(name);
    return value && !value->empty();
}

CPoint CustomViewAttributes::point(const char* name) const
{
    CPoint result;
    // A missing attribute or a text without a comma leaves result as it was constructed.
    if (const std::string* value = text(name))
        parsePointText(value->c_str(), result);
    return result;
}

CRect CustomViewAttributes::viewRect() const
{
    const CPoint origin = point("origin");
    const CPoint size = point("size");
    // CRect takes left, top, right, bottom, so origin "10,20" and size "30,40" give the rectangle
    // (10, 20, 40, 60).
    return CRect(origin.x, origin.y, origin.x + size.x, origin.y + size.y);
}

int32 CustomViewAttributes::tag() const
{
    const std::string* name = text("control-tag");
    return name && description ? description->getTagForName(name->c_str()) : -1;
}

IControlListener* CustomViewAttributes::listener() const
{
    const std::string* name = text("control-tag");
    return name && description ? description->getControlListener(name->c_str()) : nullptr;
}

SharedPointer<CBitmap> CustomViewAttributes::bitmap(const char* name) const
{
    const std::string* value = text(name);
    if (!value)
        return nullptr;
    // The attribute names the resource without its extension: "knob" loads the resource
    // "knob.png".
    const std::string resource = *value + ".png";
    return makeOwned<CBitmap>(CResourceDescription(resource.c_str()));
}

CColor CustomViewAttributes::color(const char* name) const
{
    CColor result(255, 255, 255, 255);
    const std::string* value = text(name);
    if (value && description)
        description->getColor(value->c_str(), result); // an unknown text leaves opaque white
    return result;
}

bool CustomViewAttributes::styleOn(const char* name) const
{
    const std::string* value = text(name);
    // The comparison is exact and case-sensitive, so "True" or "1" reads as off.
    return value && *value == "true";
}

int32 CustomViewAttributes::integer(const char* name) const
{
    const std::string* value = text(name);
    // atoi gives 0 for non-numeric text, so "abc" and a missing attribute read alike.
    return value ? std::atoi(value->c_str()) : 0;
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
