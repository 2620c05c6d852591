#pragma once

#include <string>

#include "editor/toolkit/draw_context.h"

typedef struct _cairo_surface cairo_surface_t;

// A drawing context over an image surface of its own: frames opened without a window paint here,
// and tests read pixels back or write the surface to a PNG file.
namespace VSTGUI
{

class COffscreenContext : public CDrawContext
{
public:
    // A transparent ARGB surface of width x height pixels.
    static SharedPointer<COffscreenContext> create(int32 width, int32 height);

    COffscreenContext(cairo_surface_t* surface, int32 width, int32 height);
    ~COffscreenContext() override;

    int32 getWidth() const { return width; }
    int32 getHeight() const { return height; }
    // The pixel's colour, un-premultiplied; transparent black outside the surface.
    CColor getPixel(int32 x, int32 y) const;
    bool writePNG(const std::string& path) const;
    cairo_surface_t* getSurface() const { return surface; }

private:
    cairo_surface_t* surface;
    int32 width;
    int32 height;
};

} // namespace VSTGUI
