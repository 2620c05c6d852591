/*
 * Creates a cairo ARGB32 image surface, wraps it in a draw context and reads it back. create()
 * clamps the size and falls back to an empty surface, and the constructor hands a fresh cairo
 * context to CDrawContext. From then on the object owns the surface until its destructor releases
 * it. getPixel and writePNG flush pending drawing before they touch the pixels.
 */
#include "editor/toolkit/offscreen_context.h"

#include <algorithm>
#include <cairo.h>

namespace VSTGUI
{

namespace
{
// The context keeps its own reference to the cairo context; this one is handed over.
struct CairoForSurface
{
    explicit CairoForSurface(cairo_surface_t* surface) : cairo(cairo_create(surface)) {}
    ~CairoForSurface() { cairo_destroy(cairo); }
    cairo_t* cairo;
};

// Undoes premultiplied alpha, with rounding: channel 64 at alpha 128 gives (64*255+64)/128 = 128.
// Callers must pass a non-zero alpha.
uint8 unpremultiply(uint32 channel, uint32 alpha)
{
    return static_cast<uint8>((channel * 255 + alpha / 2) / alpha);
}
} // namespace

SharedPointer<COffscreenContext> COffscreenContext::create(int32 width, int32 height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Negative sizes were already clamped to zero, so this check catches the sizes cairo cannot
    // allocate.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        // Too large for an image: an empty surface that draws nothing.
        cairo_surface_destroy(surface);
        width = height = 0;
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
    }
    try
    {
        return SharedPointer<COffscreenContext>::adopt(
            new COffscreenContext(surface, width, height));
    }
    catch (...)
    {
        cairo_surface_destroy(surface); // a context that was never made does not own it
        throw;
    }
}

COffscreenContext::COffscreenContext(cairo_surface_t* surface, int32 width, int32 height)
    : CDrawContext(CairoForSurface(surface).cairo, CRect(0, 0, width, height))
    , surface(surface)
    , width(width)
    , height(height)
{
}

COffscreenContext::~COffscreenContext()
{
    cairo_surface_destroy(surface);
}

CColor COffscreenContext::getPixel(int32 x, int32 y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height || !cairo_image_surface_get_data(surface))
        return CColor(0, 0, 0, 0);
    // Flushing first makes sure pending drawing has reached memory before the raw bytes are read.
    cairo_surface_flush(surface);
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    // Each ARGB32 pixel is one native 32-bit word, with alpha in the top byte and then red, green
    // and blue.
    const uint32 pixel = reinterpret_cast<const uint32*>(row)[x];
    const uint32 alpha = pixel >> 24;
    // A fully transparent pixel returns early, which also keeps unpremultiply from dividing by
    // zero.
    if (alpha == 0)
        return CColor(0, 0, 0, 0);
    return CColor(unpremultiply((pixel >> 16) & 0xff, alpha),
                  unpremultiply((pixel >> 8) & 0xff, alpha), unpremultiply(pixel & 0xff, alpha),
                  static_cast<uint8>(alpha));
}

bool COffscreenContext::writePNG(const std::string& path) const
{
    cairo_surface_flush(surface);
    // Answers true only when cairo reports success.
    return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace VSTGUI
