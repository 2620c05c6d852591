/*
 * Draws over cairo. Each public drawing call rejects empty or non-finite input, then brackets its
 * work in beginDraw and endDraw. These save the cairo state, clip to the clip rectangle in surface
 * coordinates and translate by the offset, so shapes are given in local coordinates. Colours, line
 * width, font and alpha live in a State value that saveGlobalState copies onto a stack. Colours
 * are scaled from 0–255 to cairo's 0–1 range and multiplied by the clamped global alpha. Text is
 * first repaired into valid UTF-8 and is drawn and measured with hinted metrics off.
 */
#include "editor/toolkit/draw_context.h"

#include <cairo.h>
#include <algorithm>
#include <cmath>

#include "editor/toolkit/bitmap.h"

namespace VSTGUI
{

namespace
{
// Dash and gap length, in multiples of the line width.
constexpr double kDashLength = 3.0;

// Length of the valid UTF-8 sequence starting at text[i], or 0 when it is not one.
size_t validSequenceLength(const std::string& text, size_t i)
{
    const auto byte = [&](size_t k)
    {
        return static_cast<unsigned char>(text[k]);
    };
    const unsigned char lead = byte(i);
    size_t length = 0;
    unsigned minimum = 0;
    if (lead < 0x80)
        return 1;
    // The lead byte fixes the length and the smallest code point that length may hold, so overlong
    // forms are refused: C0 80 decodes to 0, which is below 0x80, and yields 0.
    if ((lead & 0xE0) == 0xC0)
        length = 2, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, minimum = 0x10000;
    else
        return 0;
    // A sequence cut off by the end of the string is invalid rather than read past the end.
    if (i + length > text.size())
        return 0;
    // Keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For C3 A9, 0x03 shifted by six and joined with 0x29 gives 0xE9, so the result is 2.
    unsigned code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
    {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // UTF-16 surrogate halves and values above the Unicode range are not valid code points.
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code >= minimum && code <= 0x10FFFF && !surrogate ? length : 0;
}

// Cairo refuses invalid UTF-8 by putting the whole context into an error state: every byte
// that does not start a valid sequence becomes '?'.
std::string validUtf8(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();)
    {
        const size_t length = validSequenceLength(text, i);
        if (length == 0)
        {
            // Only the first bad byte is replaced and scanning resumes at the next one, so a
            // truncated three-byte sequence of two bytes becomes two question marks.
            result += '?';
            ++i;
            continue;
        }
        result.append(text, i, length);
        i += length;
    }
    return result;
}

// Cairo coordinates must be finite; these checks let drawing calls skip NaN or infinite input.
bool finite(const CPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool finite(const CRect& r)
{
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
           std::isfinite(r.bottom);
}
} // namespace

CDrawContext::CDrawContext(cairo_t* cairoContext, const CRect& surfaceRect)
    : cairo(nullptr)
    , surfaceRect(surfaceRect)
{
    // Starts clipped only to the whole surface, with the normal built-in font.
    state.clip = surfaceRect;
    state.font = getBuiltInFont(kNormalFontName);
    // Last: a constructor that throws keeps no reference.
    cairo = cairo_reference(cairoContext);
}

// Drops the reference taken in the constructor; cairo frees the context once no other reference
// remains.
CDrawContext::~CDrawContext()
{
    cairo_destroy(cairo);
}

void CDrawContext::setFont(CFontDesc* font, CCoord size, int32 style)
{
    if (!font)
        return;
    // With no size and no style override the given description is shared as is. Otherwise a new
    // description copies the name and takes each missing field from font, so setFont(f, 9) keeps
    // f's style at size 9.
    if (size <= 0 && style < 0)
    {
        state.font = font;
        return;
    }
    state.font = makeOwned<CFontDesc>(font->getName(), size > 0 ? size : font->getSize(),
                                      style >= 0 ? style : font->getStyle());
}

double CDrawContext::globalAlpha() const
{
    // NaN or infinite alpha counts as 0, so nothing shows; other values are held to 0–1.
    return std::isfinite(state.globalAlpha) ? std::clamp(state.globalAlpha, 0.f, 1.f) : 0.0;
}

void CDrawContext::setClipRect(const CRect& clip)
{
    // The clip is stored in surface coordinates: with offset (10, 20), a local clip (0, 0, 50, 50)
    // becomes (10, 20, 60, 70), then is cut to the surface rectangle.
    CRect absolute = clip;
    absolute.offset(state.offset);
    state.clip = absolute.bound(surfaceRect);
}

CRect CDrawContext::getClipRect() const
{
    CRect local = state.clip;
    // Converts back to local coordinates, so after the cut to the surface the result can be
    // smaller than what was set.
    return local.offset(-state.offset.x, -state.offset.y);
}

void CDrawContext::resetClipRect()
{
    state.clip = surfaceRect;
}

void CDrawContext::saveGlobalState()
{
    stack.push_back(state);
}

void CDrawContext::restoreGlobalState()
{
    // An unmatched restore leaves the current state alone.
    if (stack.empty())
        return;
    state = stack.back();
    stack.pop_back();
}

// Returns false without touching cairo when nothing could be drawn. Callers call endDraw only
// after a true result, since each cairo_save here needs exactly one cairo_restore.
bool CDrawContext::beginDraw()
{
    // A non-finite coordinate would leave cairo in an error state for good.
    if (state.clip.isEmpty() || !finite(state.offset) || !finite(state.clip))
        return false;
    cairo_save(cairo);
    // Drops any leftover path so the clip rectangle is the only shape in it.
    cairo_new_path(cairo);
    cairo_rectangle(cairo, state.clip.left, state.clip.top, state.clip.getWidth(),
                    state.clip.getHeight());
    cairo_clip(cairo);
    // The clip is set before the translation, so it stays in surface coordinates while later
    // drawing uses local ones.
    cairo_translate(cairo, state.offset.x, state.offset.y);
    cairo_set_antialias(cairo,
                        state.drawMode == kAliasing ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    return true;
}

void CDrawContext::endDraw()
{
    // Also undoes whatever the drawing call changed after beginDraw, such as operator, source,
    // font and extra clips.
    cairo_restore(cairo);
}

void CDrawContext::setSourceColor(const CColor& color)
{
    cairo_set_source_rgba(cairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                          color.alpha / 255.0 * globalAlpha());
}

void CDrawContext::applyStroke()
{
    const bool usable = std::isfinite(state.lineWidth) && state.lineWidth > 0;
    // A NaN, infinite, zero or negative width is passed to cairo as 0.
    cairo_set_line_width(cairo, usable ? state.lineWidth : 0);
    if (state.lineStyle == kLineOnOffDash)
    {
        // One dash entry makes dashes and gaps equal: width 2 gives 6 on, 6 off.
        const double dash = kDashLength * state.lineWidth;
        cairo_set_dash(cairo, &dash, 1, 0);
    }
    else
    {
        cairo_set_dash(cairo, nullptr, 0, 0);
    }
    setSourceColor(state.frameColor);
}

void CDrawContext::finishShape(CDrawStyle style)
{
    if (style != kDrawStroked)
    {
        setSourceColor(state.fillColor);
        // fill_preserve keeps the path so the stroke below can trace it.
        if (style == kDrawFilledAndStroked)
            cairo_fill_preserve(cairo);
        else
            cairo_fill(cairo);
    }
    // The outline comes after the fill so it stays on top.
    if (style != kDrawFilled)
    {
        applyStroke();
        cairo_stroke(cairo);
    }
}

void CDrawContext::clearRect(const CRect& rect)
{
    if (rect.isEmpty() || !finite(rect) || !beginDraw())
        return;
    cairo_rectangle(cairo, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    // The clear operator erases to transparent whatever the source; endDraw's restore puts the
    // previous operator back.
    cairo_set_operator(cairo, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cairo);
    endDraw();
}

void CDrawContext::drawLine(const CPoint& start, const CPoint& end)
{
    if (!finite(start) || !finite(end) || !beginDraw())
        return;
    // Odd widths in aliased mode sit on pixel centres so that one-pixel lines stay one pixel.
    const bool centre =
        state.drawMode == kAliasing && static_cast<long>(std::lround(state.lineWidth)) % 2 == 1;
    // Width 1 in aliased mode moves both ends by half a pixel; width 2, or antialiased mode,
    // leaves them as given.
    const double shift = centre ? 0.5 : 0.0;
    cairo_move_to(cairo, start.x + shift, start.y + shift);
    cairo_line_to(cairo, end.x + shift, end.y + shift);
    applyStroke();
    cairo_stroke(cairo);
    endDraw();
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    drawRoundRect(rect, 0, style);
}

void CDrawContext::addRoundRectPath(const CRect& rect, CCoord radius)
{
    const double wanted = std::isfinite(radius) ? radius : 0;
    // The radius is at most half the shorter side and a NaN radius counts as 0: a 20×10 rectangle
    // with radius 8 gets radius 5.
    const double r = std::min({wanted, rect.getWidth() / 2, rect.getHeight() / 2});
    if (r <= 0)
    {
        cairo_rectangle(cairo, rect.left, rect.top, rect.getWidth(), rect.getHeight());
        return;
    }
    const double pi = M_PI;
    // A new sub-path avoids a connecting line from any current point to the first arc.
    cairo_new_sub_path(cairo);
    // Corners are traced by increasing angle from top right round to top left; close_path joins
    // the last arc to the first.
    cairo_arc(cairo, rect.right - r, rect.top + r, r, -pi / 2, 0);
    cairo_arc(cairo, rect.right - r, rect.bottom - r, r, 0, pi / 2);
    cairo_arc(cairo, rect.left + r, rect.bottom - r, r, pi / 2, pi);
    cairo_arc(cairo, rect.left + r, rect.top + r, r, pi, 3 * pi / 2);
    cairo_close_path(cairo);
}

void CDrawContext::drawRoundRect(const CRect& rect, CCoord radius, CDrawStyle style)
{
    if (rect.isEmpty() || !finite(rect) || !beginDraw())
        return;
    if (style != kDrawStroked)
    {
        // The fill uses the full rectangle; cairo_fill then clears the path before the outline is
        // built.
        addRoundRectPath(rect, radius);
        setSourceColor(state.fillColor);
        cairo_fill(cairo);
    }
    if (style != kDrawFilled)
    {
        // The outline lies inside the rectangle.
        CRect inner = rect;
        // Insetting by half the width puts the stroke's outer edge on rect. Width 2 turns (0, 0,
        // 20, 10) into (1, 1, 19, 9), and the radius shrinks by the same amount so the curves stay
        // concentric.
        inner.inset(state.lineWidth / 2, state.lineWidth / 2);
        addRoundRectPath(inner, radius - state.lineWidth / 2);
        applyStroke();
        cairo_stroke(cairo);
    }
    endDraw();
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style)
{
    if (rect.isEmpty() || !finite(rect) || !beginDraw())
        return;
    const CPoint centre = rect.getCenter();
    // The unit circle is built under a scale to the half sizes; restoring before filling and
    // stroking keeps the path's ellipse shape but an unscaled pen.
    cairo_save(cairo);
    cairo_translate(cairo, centre.x, centre.y);
    cairo_scale(cairo, rect.getWidth() / 2, rect.getHeight() / 2);
    cairo_arc(cairo, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cairo);
    finishShape(style);
    endDraw();
}

void CDrawContext::drawPolygon(const PointList& points, CDrawStyle style)
{
    // One non-finite point cancels the whole polygon.
    for (const CPoint& point : points)
    {
        if (!finite(point))
            return;
    }
    // Fewer than two points draw nothing.
    if (points.size() < 2 || !beginDraw())
        return;
    cairo_move_to(cairo, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cairo, points[i].x, points[i].y);
    // A stroked polygon stays an open polyline; filled styles close it, so their outline also runs
    // back to the first point.
    if (style != kDrawStroked)
        cairo_close_path(cairo);
    finishShape(style);
    endDraw();
}

void CDrawContext::fillLinearGradient(const CRect& rect, const CGradient& gradient,
                                      const CPoint& start, const CPoint& end, CCoord radius)
{
    if (rect.isEmpty() || !finite(rect) || !finite(start) || !finite(end) || !beginDraw())
        return;
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    // Two stops: the start colour at 0 and the end colour at 1, each with the global alpha
    // applied.
    for (const auto& [where, color] :
         {std::pair{0.0, gradient.getStartColor()}, std::pair{1.0, gradient.getEndColor()}})
    {
        cairo_pattern_add_color_stop_rgba(pattern, where, color.red / 255.0, color.green / 255.0,
                                          color.blue / 255.0, color.alpha / 255.0 * globalAlpha());
    }
    addRoundRectPath(rect, radius);
    cairo_set_source(cairo, pattern);
    cairo_fill(cairo);
    // Cairo keeps its own reference while the pattern is the source, and endDraw's restore drops
    // it.
    cairo_pattern_destroy(pattern);
    endDraw();
}

void CDrawContext::selectFont()
{
    const CFontDesc* font = state.font;
    const int32 style = font ? font->getStyle() : kNormalFace;
    // A face loaded from the font file is preferred; without one, cairo picks by family name with
    // slant and weight from the style bits.
    if (cairo_font_face_t* face = font ? font->getCairoFace() : nullptr)
    {
        cairo_set_font_face(cairo, face);
    }
    else
    {
        cairo_select_font_face(
            cairo, kPinnedFontFamily,
            (style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
            (style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    // With no font, the normal size is used.
    cairo_set_font_size(cairo, font ? font->getSize() : kNormalFontSize);
}

bool CDrawContext::hasUsableFont() const
{
    const CCoord size = state.font ? state.font->getSize() : kNormalFontSize;
    // Rejects NaN and non-positive sizes before any text reaches cairo.
    return std::isfinite(size) && size > 0;
}

void CDrawContext::drawString(const UTF8String& text, const CRect& rect, CHoriTxtAlign align,
                              bool antialias)
{
    if (text.empty() || rect.isEmpty() || !finite(rect) || !hasUsableFont() || !beginDraw())
        return;
    const std::string shown = validUtf8(text.getString());
    cairo_rectangle(cairo, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    // A second clip, inside the context clip, keeps glyphs within rect.
    cairo_clip(cairo);
    selectFont();
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options,
                                     antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    // Hinting and hinted metrics are off so the advances used here match getStringWidth, which
    // also turns hinted metrics off.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cairo, options);
    cairo_font_options_destroy(options);

    cairo_font_extents_t fontExtents;
    cairo_font_extents(cairo, &fontExtents);
    cairo_text_extents_t textExtents;
    cairo_text_extents(cairo, shown.c_str(), &textExtents);
    double x = rect.left;
    if (align == kCenterText)
        x = rect.left + (rect.getWidth() - textExtents.x_advance) / 2;
    else if (align == kRightText)
        x = rect.right - textExtents.x_advance;
    // Centres the line box: top 0, height 20, ascent 10 and descent 3 give (20 + 10 − 3) / 2 =
    // 13.5, drawn at 14 after rounding.
    const double baseline =
        rect.top + (rect.getHeight() + fontExtents.ascent - fontExtents.descent) / 2;
    cairo_move_to(cairo, std::round(x), std::round(baseline));
    setSourceColor(state.fontColor);
    cairo_show_text(cairo, shown.c_str());
    endDraw();
}

CCoord CDrawContext::getStringWidth(const UTF8String& text)
{
    if (text.empty() || !hasUsableFont())
        return 0;
    const std::string measured = validUtf8(text.getString());
    // Measures without beginDraw, so clip and offset do not matter; save and restore undo the font
    // changes.
    cairo_save(cairo);
    selectFont();
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cairo, options);
    cairo_font_options_destroy(options);
    cairo_text_extents_t extents;
    cairo_text_extents(cairo, measured.c_str(), &extents);
    cairo_restore(cairo);
    // The advance of the repaired text, which differs from the input where bytes became question
    // marks.
    return extents.x_advance;
}

void CDrawContext::drawBitmap(CBitmap* bitmap, const CRect& rect, const CPoint& offset, float alpha)
{
    if (!bitmap || !bitmap->getSurface() || rect.isEmpty() || !finite(rect) || !finite(offset) ||
        !beginDraw())
        return;
    // NaN alpha counts as 0; the result is then also multiplied by the global alpha.
    alpha = std::clamp(std::isfinite(alpha) ? alpha : 0.f, 0.f, 1.f);
    cairo_rectangle(cairo, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_clip(cairo);
    // The bitmap is placed so that its point offset lands on rect's top-left corner, and the clip
    // keeps only rect.
    cairo_set_source_surface(cairo, bitmap->getSurface(), rect.left - offset.x,
                             rect.top - offset.y);
    // Nearest filtering keeps bitmap pixels sharp when the origin is not on a whole pixel.
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cairo, alpha * globalAlpha());
    endDraw();
}

} // namespace VSTGUI
