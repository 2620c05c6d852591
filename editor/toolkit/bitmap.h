#pragma once

#include <string>

#include "editor/toolkit/base_object.h"
#include "editor/toolkit/geometry.h"
#include "editor/toolkit/resource.h"

typedef struct _cairo_surface cairo_surface_t;

// Bitmaps decoded from the module's embedded PNG resources. A resource that is missing or not a
// PNG gives an empty bitmap (0 x 0) that draws nothing.
namespace VSTGUI
{

class CDrawContext;

class CBitmap : public CBaseObject
{
public:
    explicit CBitmap(const CResourceDescription& description);
    ~CBitmap() override;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Draws the part of the bitmap that starts at offset into rect (film strips pick a frame
    // by the offset).
    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(),
                      float alpha = 1.f);

    CCoord getWidth() const;
    CCoord getHeight() const;
    bool isLoaded() const { return surface != nullptr; }
    const CResourceDescription& getResourceDescription() const { return description; }
    cairo_surface_t* getSurface() const { return surface; }

private:
    CResourceDescription description;
    cairo_surface_t* surface = nullptr;
};

// Insets of the parts that stay unstretched at the four edges.
struct CNinePartTiledDescription
{
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    // Four numbers separated by commas ("150, 160, 150, 160"); false, with nothing changed, for
    // any other text.
    static bool parse(const std::string& text, CNinePartTiledDescription& result);
};

// A bitmap with nine-part offsets; it draws as a plain bitmap (no live view stretches one).
class CNinePartTiledBitmap : public CBitmap
{
public:
    CNinePartTiledBitmap(const CResourceDescription& description,
                         const CNinePartTiledDescription& offsets)
        : CBitmap(description)
        , offsets(offsets)
    {
    }

    const CNinePartTiledDescription& getPartOffsets() const { return offsets; }

private:
    CNinePartTiledDescription offsets;
};

} // namespace VSTGUI
