/*
 * Loads cairo font faces from font files through FreeType and caches each on its CFontDesc. Every
 * loaded face gets its own FreeType library and face, attached as cairo user data so they are
 * freed only when cairo releases the face. Faces load lazily, once per bold setting, and
 * fitFontToWidth makes shrunk copies for text that does not fit.
 */
#include "editor/toolkit/font.h"

#include <algorithm>
#include <cmath>

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace VSTGUI
{

namespace
{
// The FreeType objects behind one cairo face; freed when cairo releases the face.
struct FreeTypeFace
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// Only its address matters: it names the user-data slot.
const cairo_user_data_key_t kFreeTypeFaceKey{};

void releaseFreeTypeFace(void* data)
{
    auto* owned = static_cast<FreeTypeFace*>(data);
    FT_Done_Face(owned->face);
    FT_Done_FreeType(owned->library);
    delete owned;
}

cairo_font_face_t* loadFace(const char* path)
{
    auto* owned = new FreeTypeFace;
    if (FT_Init_FreeType(&owned->library) != 0)
    {
        delete owned;
        return nullptr;
    }
    if (FT_New_Face(owned->library, path, 0, &owned->face) != 0)
    {
        FT_Done_FreeType(owned->library);
        delete owned;
        return nullptr;
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(owned->face, 0);
    if (cairo_font_face_set_user_data(face, &kFreeTypeFaceKey, owned, releaseFreeTypeFace) !=
        CAIRO_STATUS_SUCCESS)
    {
        // The user data is not attached yet, so the FreeType objects are freed by hand.
        cairo_font_face_destroy(face);
        releaseFreeTypeFace(owned);
        return nullptr;
    }
    return face;
}
} // namespace

CFontDesc::~CFontDesc()
{
    if (face)
        cairo_font_face_destroy(face);
}

void CFontDesc::setStyle(int32 newStyle)
{
    if ((newStyle & kBoldFace) != (style & kBoldFace) && face)
    {
        cairo_font_face_destroy(face);
        face = nullptr;
        // Only the bold bit picks a different file; other style changes keep the loaded face.
        faceTried = false;
    }
    style = newStyle;
}

cairo_font_face_t* CFontDesc::getCairoFace() const
{
    if (!faceTried)
    {
        // Set before loading, so an unreadable file is not tried again and face stays null.
        faceTried = true;
        face = loadFace((style & kBoldFace) ? kPinnedBoldFontFile : kPinnedFontFile);
    }
    return face;
}

SharedPointer<CFontDesc> getBuiltInFont(const std::string& name)
{
    if (name == kNormalFontName)
        return makeOwned<CFontDesc>(name, kNormalFontSize);
    if (name == kNormalFontSmallName)
        return makeOwned<CFontDesc>(name, kNormalFontSmallSize);
    return {};
}

CFontDesc* fitFontToWidth(CFontDesc* font, CCoord textWidth, CCoord room,
                          SharedPointer<CFontDesc>& cache)
{
    constexpr CCoord kSmallestSize = 7;
    if (!font || !(textWidth > room) || !(room > 0))
        return font;
    // Size 12, text 60 wide and room 45 give floor(9) = 9. The lower limit of 7 can equal the
    // current size, and then font is returned.
    const CCoord size = std::max(kSmallestSize, std::floor(font->getSize() * room / textWidth));
    if (size >= font->getSize())
        return font;
    if (!cache || cache->getSize() != size || cache->getName() != font->getName() ||
        cache->getStyle() != font->getStyle())
        cache = makeOwned<CFontDesc>(font->getName(), size, font->getStyle());
    return cache;
}

} // namespace VSTGUI
