#pragma once

#include <string>

#include "editor/toolkit/base_object.h"
#include "editor/toolkit/utf8_string.h"

// Font descriptions. Every font is drawn with one pinned family (installed by scripts/setup),
// at the description's size and style, so text measures the same on every machine.
namespace VSTGUI
{

enum CTxtFace : int32
{
    kNormalFace = 0,
    kBoldFace = 1 << 1,
    kItalicFace = 1 << 2,
    kUnderlineFace = 1 << 3
};

constexpr const char* kPinnedFontFamily = "DejaVu Sans";
constexpr const char* kNormalFontName = "~ NormalFont";
constexpr const char* kNormalFontSmallName = "~ NormalFontSmall";
constexpr CCoord kNormalFontSize = 12;
constexpr CCoord kNormalFontSmallSize = 11;

class CFontDesc : public CBaseObject
{
public:
    CFontDesc(const UTF8String& name = kPinnedFontFamily, CCoord size = kNormalFontSize,
              int32 style = kNormalFace)
        : name(name)
        , size(size)
        , style(style)
    {
    }

    const UTF8String& getName() const { return name; }
    CCoord getSize() const { return size; }
    int32 getStyle() const { return style; }
    void setSize(CCoord newSize) { size = newSize; }
    void setStyle(int32 newStyle) { style = newStyle; }

private:
    UTF8String name;
    CCoord size;
    int32 style;
};

using CFontRef = CFontDesc*;

// A new description of the built-in font "~ NormalFont" or "~ NormalFontSmall"; null for any
// other name.
SharedPointer<CFontDesc> getBuiltInFont(const std::string& name);

} // namespace VSTGUI
