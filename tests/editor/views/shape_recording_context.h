/*
 * Records each rectangle, ellipse, polygon and line drawn through an offscreen cairo context, then
 * lets the base class draw it, so tests can check both what was asked for and the context state at
 * that moment. Each overridden draw call appends a Shape to the public shapes list in call order.
 * Each Shape holds the geometry, the style, the fill and frame colours, the line width, the draw
 * mode and the line style in force for that one call.
 */
#pragma once

#include <cairo.h>
#include <string>
#include <vector>

#include "editor/toolkit/offscreen_context.h"

// An offscreen context that also records every shape drawn: its kind, geometry, style and the
// context's colours, line width and draw mode at that moment.
class ShapeRecordingContext : public VSTGUI::COffscreenContext
{
public:
    // Rectangles and ellipses fill rect and leave points empty. Polygons and lines fill points and
    // leave rect at its default.
    struct Shape
    {
        std::string kind; // "rect", "ellipse", "polygon", "line"
        VSTGUI::CRect rect;
        std::vector<VSTGUI::CPoint> points;
        VSTGUI::CDrawStyle style;
        VSTGUI::CColor fill;
        VSTGUI::CColor frame;
        VSTGUI::CCoord lineWidth;
        VSTGUI::CDrawMode drawMode;
        VSTGUI::CLineStyle lineStyle;
    };

    // Builds a 32-bit ARGB image surface of the given size and adopts the new context, so the
    // returned pointer starts as its only reference.
    static VSTGUI::SharedPointer<ShapeRecordingContext> create(int width, int height)
    {
        return VSTGUI::SharedPointer<ShapeRecordingContext>::adopt(new ShapeRecordingContext(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), width, height));
    }

    void drawRect(const VSTGUI::CRect& rect, VSTGUI::CDrawStyle style) override
    {
        record("rect", rect, {}, style);
        COffscreenContext::drawRect(rect, style);
    }
    void drawEllipse(const VSTGUI::CRect& rect, VSTGUI::CDrawStyle style) override
    {
        record("ellipse", rect, {}, style);
        COffscreenContext::drawEllipse(rect, style);
    }
    void drawPolygon(const PointList& points, VSTGUI::CDrawStyle style) override
    {
        record("polygon", VSTGUI::CRect(), points, style);
        COffscreenContext::drawPolygon(points, style);
    }
    void drawLine(const VSTGUI::CPoint& start, const VSTGUI::CPoint& end) override
    {
        // A line call takes no style argument, so it is recorded as stroked, with its two end
        // points in order.
        record("line", VSTGUI::CRect(), {start, end}, VSTGUI::kDrawStroked);
        COffscreenContext::drawLine(start, end);
    }

    std::vector<Shape> shapes;

private:
    ShapeRecordingContext(cairo_surface_t* surface, int width, int height)
        : COffscreenContext(surface, width, height)
    {
    }

    // Reads the context's settings at the moment of the call, so each Shape keeps the state that
    // applied to that shape alone, whatever later calls change.
    void record(const char* kind, const VSTGUI::CRect& rect, std::vector<VSTGUI::CPoint> points,
                VSTGUI::CDrawStyle style)
    {
        shapes.push_back({kind, rect, std::move(points), style, getFillColor(), getFrameColor(),
                          getLineWidth(), getDrawMode(), getLineStyle()});
    }
};
