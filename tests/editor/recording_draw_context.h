#pragma once

#include <cairo.h>
#include <string>
#include <vector>

#include "editor/toolkit/bitmap.h"
#include "editor/toolkit/offscreen_context.h"

// An offscreen context that also records every bitmap draw: which bitmap, where on the surface,
// from which source offset and with which alpha.
class RecordingDrawContext : public VSTGUI::COffscreenContext
{
public:
    struct BitmapDraw
    {
        std::string resource;
        VSTGUI::CRect surfaceRect; // the destination, offset applied
        VSTGUI::CPoint sourceOffset;
        float alpha;
    };

    static VSTGUI::SharedPointer<RecordingDrawContext> create(int width, int height)
    {
        return VSTGUI::SharedPointer<RecordingDrawContext>::adopt(new RecordingDrawContext(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), width, height));
    }

    void drawBitmap(VSTGUI::CBitmap* bitmap, const VSTGUI::CRect& rect,
                    const VSTGUI::CPoint& offset, float alpha) override
    {
        VSTGUI::CRect onSurface = rect;
        onSurface.offset(getOffset());
        draws.push_back({bitmap ? bitmap->getResourceDescription().name : std::string(), onSurface,
                         offset, alpha});
        COffscreenContext::drawBitmap(bitmap, rect, offset, alpha);
    }

    std::vector<BitmapDraw> draws;

private:
    RecordingDrawContext(cairo_surface_t* surface, int width, int height)
        : COffscreenContext(surface, width, height)
    {
    }
};
