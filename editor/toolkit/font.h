#pragma once

#include <string>

#include "editor/toolkit/base_object.h"
#include "editor/toolkit/utf8_string.h"

typedef struct _cairo_font_face cairo_font_face_t;

// Font descriptions. Every font is drawn with one pinned family (installed by scripts/setup and
// loaded from its files, not looked up), at the description's size and style, so text measures
// the same on every machine.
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
constexpr const char* kPinnedFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kPinnedBoldFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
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
    ~CFontDesc() override;
    CFontDesc(const CFontDesc&) = delete;
    CFontDesc& operator=(const CFontDesc&) = delete;

    const UTF8String& getName() const { return name; }
    CCoord getSize() const { return size; }
    int32 getStyle() const { return style; }
    void setSize(CCoord newSize) { size = newSize; }
    void setStyle(int32 newStyle);

    // The pinned font file's face for this style (bold or regular; the package has no italic),
    // loaded on first use; null when the file cannot be read.
    cairo_font_face_t* getCairoFace() const;

private:
    UTF8String name;
    CCoord size;
    int32 style;
    mutable cairo_font_face_t* face = nullptr;
    mutable bool faceTried = false;
};

using CFontRef = CFontDesc*;

// The font in which text `textWidth` wide (measured in `font`) fits `room`: `font` itself when it
// fits, otherwise a proportionally smaller copy, at least 7 px, kept in `cache` and reused while
// it is the size needed.
CFontDesc* fitFontToWidth(CFontDesc* font, CCoord textWidth, CCoord room,
                          SharedPointer<CFontDesc>& cache);

// A new description of the built-in font "~ NormalFont" or "~ NormalFontSmall"; null for any
// other name.
SharedPointer<CFontDesc> getBuiltInFont(const std::string& name);

} // namespace VSTGUI
