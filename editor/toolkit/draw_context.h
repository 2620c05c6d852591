#pragma once

#include <utility>
#include <vector>

#include "editor/toolkit/base_object.h"
#include "editor/toolkit/color.h"
#include "editor/toolkit/font.h"
#include "editor/toolkit/geometry.h"
#include "editor/toolkit/gradient.h"
#include "editor/toolkit/utf8_string.h"

typedef struct _cairo cairo_t;

// Drawing over a cairo context. Coordinates are local: the context adds its offset (the origin
// of the container being drawn) to every coordinate, and clips to its clip rectangle, which is
// also given in local coordinates. The drawing operations are virtual so that a test can record
// them.
namespace VSTGUI
{

class CBitmap;

class CDrawContext : public CBaseObject
{
public:
    using PointList = std::vector<CPoint>;
    using LinePair = std::pair<CPoint, CPoint>;

    // Draws into the cairo context (which the drawing context references) covering `surfaceRect`.
    CDrawContext(cairo_t* cairoContext, const CRect& surfaceRect);
    ~CDrawContext() override;
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    void setFillColor(const CColor& color) { state.fillColor = color; }
    const CColor& getFillColor() const { return state.fillColor; }
    void setFrameColor(const CColor& color) { state.frameColor = color; }
    const CColor& getFrameColor() const { return state.frameColor; }
    void setFontColor(const CColor& color) { state.fontColor = color; }
    const CColor& getFontColor() const { return state.fontColor; }
    void setFont(CFontDesc* font, CCoord size = 0, int32 style = -1);
    CFontDesc* getFont() const { return state.font; }
    void setLineWidth(CCoord width) { state.lineWidth = width; }
    CCoord getLineWidth() const { return state.lineWidth; }
    void setLineStyle(CLineStyle style) { state.lineStyle = style; }
    CLineStyle getLineStyle() const { return state.lineStyle; }
    void setDrawMode(CDrawMode mode) { state.drawMode = mode; }
    CDrawMode getDrawMode() const { return state.drawMode; }
    void setGlobalAlpha(float alpha) { state.globalAlpha = alpha; }
    float getGlobalAlpha() const { return state.globalAlpha; }

    // The origin of local coordinates, in surface coordinates.
    void setOffset(const CPoint& offset) { state.offset = offset; }
    const CPoint& getOffset() const { return state.offset; }
    // The clip rectangle, in local coordinates; drawing never leaves the surface rectangle.
    void setClipRect(const CRect& clip);
    CRect getClipRect() const;
    void resetClipRect();

    // Pushes and pops every setting above.
    void saveGlobalState();
    void restoreGlobalState();

    // Makes rect fully transparent.
    virtual void clearRect(const CRect& rect);
    virtual void drawLine(const CPoint& start, const CPoint& end);
    void drawLine(const LinePair& line) { drawLine(line.first, line.second); }
    virtual void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    virtual void drawRoundRect(const CRect& rect, CCoord radius, CDrawStyle style = kDrawStroked);
    virtual void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
    virtual void drawPolygon(const PointList& points, CDrawStyle style = kDrawStroked);
    // Fills rect (rounded by radius) with the gradient running from start to end.
    virtual void fillLinearGradient(const CRect& rect, const CGradient& gradient,
                                    const CPoint& start, const CPoint& end, CCoord radius = 0);
    // One line of text in the font colour, centred vertically in rect and clipped to it.
    virtual void drawString(const UTF8String& text, const CRect& rect,
                            CHoriTxtAlign align = kCenterText, bool antialias = true);
    virtual CCoord getStringWidth(const UTF8String& text);
    virtual void drawBitmap(CBitmap* bitmap, const CRect& rect, const CPoint& offset, float alpha);

    cairo_t* getCairo() const { return cairo; }
    const CRect& getSurfaceRect() const { return surfaceRect; }

private:
    struct State
    {
        CColor fillColor = kWhiteCColor;
        CColor frameColor = kBlackCColor;
        CColor fontColor = kWhiteCColor;
        SharedPointer<CFontDesc> font;
        CCoord lineWidth = 1;
        CLineStyle lineStyle = kLineSolid;
        CDrawMode drawMode = kAliasing;
        float globalAlpha = 1.f;
        CPoint offset;
        CRect clip; // surface coordinates
    };

    // Saves the cairo state, applies clip, offset and draw mode; undone by endDraw.
    bool beginDraw();
    void endDraw();
    void setSourceColor(const CColor& color);
    void applyStroke();
    void addRoundRectPath(const CRect& rect, CCoord radius);
    void finishShape(CDrawStyle style);
    void selectFont();
    bool hasUsableFont() const;
    double globalAlpha() const;

    cairo_t* cairo;
    CRect surfaceRect;
    State state;
    std::vector<State> stack;
};

} // namespace VSTGUI
