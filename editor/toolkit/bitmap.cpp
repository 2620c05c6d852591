/*
 * The constructor finds the embedded resource and decodePng streams its bytes into cairo through
 * ReadCursor. The bitmap owns the resulting surface until destruction, and draw passes the bitmap
 * on to the draw context. Nine-part inset text is parsed separately.
 */
#include "editor/toolkit/bitmap.h"

#include <cairo.h>
#include <cstring>
#include <sstream>

#include "editor/toolkit/draw_context.h"

namespace VSTGUI
{

namespace
{
struct ReadCursor
{
    const unsigned char* data;
    size_t remaining;
};

cairo_status_t readFromMemory(void* closure, unsigned char* out, unsigned int length)
{
    auto* cursor = static_cast<ReadCursor*>(closure);
    // A request past the end fails the whole decode; a short read is never returned.
    if (length > cursor->remaining)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, cursor->data, length);
    cursor->data += length;
    cursor->remaining -= length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* decodePng(const EmbeddedResource& resource)
{
    ReadCursor cursor{resource.begin, resource.size()};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readFromMemory, &cursor);
    // On failure cairo returns an error surface, not null. That surface is destroyed and null is
    // kept, so isLoaded reports false.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        return surface;
    cairo_surface_destroy(surface);
    return nullptr;
}
} // namespace

CBitmap::CBitmap(const CResourceDescription& description) : description(description)
{
    if (const EmbeddedResource* resource = findEmbeddedResource(description))
        surface = decodePng(*resource);
}

CBitmap::~CBitmap()
{
    if (surface)
        cairo_surface_destroy(surface);
}

CCoord CBitmap::getWidth() const
{
    return surface ? cairo_image_surface_get_width(surface) : 0;
}

CCoord CBitmap::getHeight() const
{
    return surface ? cairo_image_surface_get_height(surface) : 0;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    if (context)
        context->drawBitmap(this, rect, offset, alpha);
}

bool CNinePartTiledDescription::parse(const std::string& text, CNinePartTiledDescription& result)
{
    std::istringstream in(text);
    CCoord values[4];
    for (int i = 0; i < 4; ++i)
    {
        if (!(in >> values[i]))
            return false;
        char separator = 0;
        // Because >> skips whitespace, "150 ,160, 150,160" also parses. A missing comma or a
        // non-comma separator fails.
        if (i < 3 && (!(in >> separator) || separator != ','))
            return false;
    }
    in >> std::ws;
    // Trailing text, such as a fifth value or a trailing comma, fails here.
    if (!in.eof())
        return false;
    // result is written only after the whole text has parsed.
    result = {values[0], values[1], values[2], values[3]};
    return true;
}

} // namespace VSTGUI
