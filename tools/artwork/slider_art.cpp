/*
 * Draws slider grooves, fader caps and segmented level bars, each a single static image sized by
 * the BitmapSpec. Positions come from spec.width and spec.height, with half-pixel offsets and
 * floors so that 1-pixel lines land on whole pixel rows. The bar also reads spec.variant for its
 * lit and inverted forms.
 */
#include <cmath>

#include "artwork.h"
#include "paint.h"

namespace artwork
{

void drawVerticalSlot(cairo_t* cr, const BitmapSpec& spec, bool gold)
{
    const double w = spec.width;
    const double h = spec.height;
    if (gold)
    {
        cairo_pattern_t* plate = cairo_pattern_create_linear(0, 0, w, 0);
        addStop(plate, 0, hex(0x8A6A2E));
        addStop(plate, 0.3, kPaleGold);
        addStop(plate, 0.7, kGold);
        addStop(plate, 1, hex(0x6E5224));
        roundedRect(cr, 0, 0, w, h, 3);
        cairo_set_source(cr, plate);
        cairo_fill(cr);
        cairo_pattern_destroy(plate);
    }
    // Scale ticks beside the groove.
    cairo_set_line_width(cr, 1);
    // Nine ticks span y 8 to h - 8, and floor plus 0.5 centres each 1-wide line on a pixel row: h
    // = 120 puts tick 1 at 21.5. Ticks 0, 4 and 8 are longer.
    for (int t = 0; t <= 8; ++t)
    {
        const double y = std::floor(8 + (h - 16) * t / 8.0) + 0.5;
        setColour(cr, gold ? kDarkBrown : hex(0xDDDDDD), 0.7);
        const double len = t % 4 == 0 ? w * 0.22 : w * 0.14;
        cairo_move_to(cr, 1, y);
        cairo_line_to(cr, 1 + len, y);
        cairo_move_to(cr, w - 1 - len, y);
        cairo_line_to(cr, w - 1, y);
        cairo_stroke(cr);
    }
    // The groove is at least 3 wide, and its radius is half its width, which gives it round ends.
    const double gw = std::max(3.0, w * 0.22);
    roundedRect(cr, (w - gw) / 2, 4, gw, h - 8, gw / 2);
    setColour(cr, hex(0x0C0906));
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

void drawHorizontalSlot(cairo_t* cr, const BitmapSpec& spec)
{
    const double w = spec.width;
    const double h = spec.height;
    // A radius of 2 is half the 4-pixel height, so the groove is a pill centred vertically.
    roundedRect(cr, 4, h / 2 - 2, w - 8, 4, 2);
    setColour(cr, hex(0x0C0906));
    cairo_fill(cr);
}

void drawVerticalHandle(cairo_t* cr, const BitmapSpec& spec)
{
    // A fader cap: dark body with lit top edge and a white index line across its middle.
    const double w = spec.width;
    const double h = spec.height;
    // Half-pixel insets put the 1-wide outline exactly on the outermost ring of pixels.
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 2.5);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, h);
    addStop(body, 0, hex(0x5A5652));
    // Stops at 0.45 and 0.55 make a sharp dark step across the middle, where the index line sits.
    addStop(body, 0.45, hex(0x2A2724));
    addStop(body, 0.55, hex(0x141210));
    addStop(body, 1, hex(0x302C28));
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
    cairo_stroke(cr);
    setColour(cr, hex(0xFFF4D6));
    cairo_rectangle(cr, 3, std::floor(h / 2), w - 6, 1);
    cairo_fill(cr);
}

void drawHorizontalHandle(cairo_t* cr, const BitmapSpec& spec)
{
    const double w = spec.width;
    const double h = spec.height;
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 2.5);
    setColour(cr, hex(0x2A2724));
    cairo_fill(cr);
    setColour(cr, hex(0xFFF4D6));
    cairo_rectangle(cr, std::floor(w / 2), 3, 1, h - 6);
    cairo_fill(cr);
}

void drawLedBar(cairo_t* cr, const BitmapSpec& spec)
{
    // Ten segments, green at the quiet end, red at the loud end; the "inv" bars run the other
    // way. Vertical bars are loud at the top, horizontal ones at the right.
    const bool lit = spec.variant.rfind("on", 0) == 0;
    // Unlike the prefix test for "on", "inv" may appear anywhere in the variant.
    const bool inverted = spec.variant.find("inv") != std::string::npos;
    // A square bar counts as horizontal.
    const bool vertical = spec.height > spec.width;
    const double length = vertical ? spec.height : spec.width;
    const double thickness = vertical ? spec.width : spec.height;
    setColour(cr, hex(0x0E0C0A));
    cairo_paint(cr);
    const int segments = 10;
    const double step = length / segments;
    for (int s = 0; s < segments; ++s)
    {
        // Segments 8 and 9 by loudness take the top colour, 6 and 7 the middle one, and 0 to 5 the
        // quiet one.
        const int loudness = inverted ? segments - 1 - s : s; // 0 quiet .. 9 loud
        const Rgb colour =
            loudness >= 8 ? hex(0xFF2A1A) : (loudness >= 6 ? hex(0xFFD21F) : hex(0x3CFF5A));
        // Vertical bars count segments from the bottom: with height 100 the step is 10, and
        // segment 0 spans y 91 to 99.
        const double along = vertical ? length - (s + 1) * step : s * step;
        const double x = vertical ? 2 : along + 1;
        const double y = vertical ? along + 1 : 2;
        const double sw = vertical ? thickness - 4 : step - 2;
        const double sh = vertical ? step - 2 : thickness - 4;
        roundedRect(cr, x, y, sw, sh, 1);
        // Unlit segments keep their hue at a fifth of the brightness.
        setColour(cr, lit ? colour : scale(colour, 0.2));
        cairo_fill(cr);
    }
}

} // namespace artwork
