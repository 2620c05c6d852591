/*
 * Paints the large background images (main panel, about panel, bottom strip, textures, group
 * frames and dividers) from a BitmapSpec's size. The main panel builds a fixed stack: a grained
 * tolex ground, a brushed and grained cream face, a bevel, a gold pinstripe, a vignette and then
 * screws, so later layers cover earlier ones. Routines that add grain also take the backing
 * surface, because grain edits pixels after cairo has drawn. Fixed seeds keep each image identical
 * from run to run.
 */
#include <cmath>

#include "artwork.h"
#include "paint.h"

namespace artwork
{

namespace
{
// Darkens the edges of the rectangle towards its corners.
void vignette(cairo_t* cr, double w, double h, double alpha)
{
    // The shading is clear within 0.35 of the shorter side and reaches full alpha at 0.62 of the
    // width. For 800 by 400 these radii are 140 and 496, so the darkness grows toward the corners.
    cairo_pattern_t* shade =
        cairo_pattern_create_radial(w / 2, h / 2, std::min(w, h) * 0.35, w / 2, h / 2, w * 0.62);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, alpha);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
}

void tolex(cairo_t* cr, cairo_surface_t* surface, double w, double h, uint32_t seed)
{
    setColour(cr, kTolex);
    cairo_paint(cr);
    cairo_surface_flush(surface);
    // Grain goes on after the flat paint and before the weave, so only the base colour is grained.
    addGrain(surface, 0, 0, static_cast<int>(w), static_cast<int>(h), 0.035, seed);
    // A faint diagonal weave.
    cairo_set_line_width(cr, 1);
    // Lines run at 45 degrees every 3 pixels. Starting at d = -h lets lines that begin left of the
    // surface still cross its lower-left part: h = 100 gives a first line from (-100, 0) to (0,
    // 100).
    for (double d = -h; d < w; d += 3)
    {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.018);
        cairo_move_to(cr, d, 0);
        cairo_line_to(cr, d + h, h);
        cairo_stroke(cr);
    }
}

void goldPinstripe(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_set_line_width(cr, 1.5);
    roundedRect(cr, x, y, w, h, r);
    // The gradient spans the stripe's own box, so its top edge is palest wherever y lies.
    cairo_pattern_t* gold = cairo_pattern_create_linear(0, y, 0, y + h);
    addStop(gold, 0, kPaleGold);
    addStop(gold, 0.5, kGold);
    addStop(gold, 1, hex(0x8A6A2E));
    cairo_set_source(cr, gold);
    cairo_stroke(cr);
    cairo_pattern_destroy(gold);
}
} // namespace

void drawMainPanel(cairo_t* cr, cairo_surface_t* surface, const BitmapSpec& spec)
{
    const double w = spec.width;
    const double h = spec.height;
    // Tolex cabinet edge, then an inset cream faceplate of brushed metal.
    tolex(cr, surface, w, h, 11);
    const double inset = 8;
    cairo_pattern_t* face = cairo_pattern_create_linear(0, inset, 0, h - inset);
    addStop(face, 0, mix(kFaceCream, hex(0xFFFFFF), 0.25));
    addStop(face, 0.55, kFaceCream);
    addStop(face, 1, kFaceShade);
    roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, 10);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    brushStreaks(cr, inset, inset, w - 2 * inset, h - 2 * inset, 0.05, 7);
    cairo_surface_flush(surface);
    // The grain covers the faceplate less a 4-pixel margin on each side.
    addGrain(surface, static_cast<int>(inset) + 4, static_cast<int>(inset) + 4,
             static_cast<int>(w - 2 * inset) - 8, static_cast<int>(h - 2 * inset) - 8, 0.012, 5);
    // A bevel: light on the top edge, dark on the bottom.
    cairo_set_line_width(cr, 2);
    // The bevel is inset by 1 with radius 9, one less than the face's 10, so its corners stay
    // concentric with the faceplate's.
    roundedRect(cr, inset + 1, inset + 1, w - 2 * inset - 2, h - 2 * inset - 2, 9);
    cairo_pattern_t* bevel = cairo_pattern_create_linear(0, inset, 0, h - inset);
    cairo_pattern_add_color_stop_rgba(bevel, 0, 1, 1, 1, 0.7);
    cairo_pattern_add_color_stop_rgba(bevel, 1, 0, 0, 0, 0.45);
    cairo_set_source(cr, bevel);
    cairo_stroke(cr);
    cairo_pattern_destroy(bevel);
    goldPinstripe(cr, inset + 7, inset + 7, w - 2 * inset - 14, h - 2 * inset - 14, 6);
    // The vignette comes after the pinstripe and before the screws, so the screws are not
    // darkened.
    vignette(cr, w, h, 0.18);
    const double s = inset + 16;
    screw(cr, s, s, 5, 0.6);
    screw(cr, w - s, s, 5, 1.9);
    screw(cr, s, h - s, 5, 2.4);
    screw(cr, w - s, h - s, 5, 0.2);
}

void drawAboutPanel(cairo_t* cr, cairo_surface_t* surface, const BitmapSpec& spec)
{
    const double w = spec.width;
    const double h = spec.height;
    tolex(cr, surface, w, h, 23);
    vignette(cr, w, h, 0.5);
    // A cream badge with a gold rim carries the name.
    const double bw = 520;
    const double bh = 210;
    const double bx = (w - bw) / 2;
    // The badge is centred and lifted 20 pixels: on an 800 by 500 panel it spans x 140 to 660 and
    // y 125 to 335.
    const double by = (h - bh) / 2 - 20;
    // The translation moves only the drop shadow, 2 right and 4 down; restore resets the matrix
    // before the badge itself is drawn.
    cairo_save(cr);
    cairo_translate(cr, 2, 4);
    roundedRect(cr, bx, by, bw, bh, 18);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_t* badge = cairo_pattern_create_linear(0, by, 0, by + bh);
    addStop(badge, 0, mix(kFaceCream, hex(0xFFFFFF), 0.3));
    addStop(badge, 1, kFaceShade);
    roundedRect(cr, bx, by, bw, bh, 18);
    cairo_set_source(cr, badge);
    cairo_fill(cr);
    cairo_pattern_destroy(badge);
    brushStreaks(cr, bx, by, bw, bh, 0.05, 3);
    goldPinstripe(cr, bx + 8, by + 8, bw - 16, bh - 16, 12);
    setColour(cr, kDarkBrown);
    centredText(cr, "TARNWICK", w / 2, by + 100, 64, true);
    setColour(cr, kChocBrown);
    centredText(cr, "V2  GUITAR AMPLIFIER SIMULATOR", w / 2, by + 140, 17, false);
    setColour(cr, hex(0x7F5A22));
    centredText(cr, "VST3  \xC2\xB7  Linux", w / 2, by + 172, 13, false);
    screw(cr, 24, 24, 5, 0.6);
    screw(cr, w - 24, 24, 5, 1.9);
    screw(cr, 24, h - 24, 5, 2.4);
    screw(cr, w - 24, h - 24, 5, 0.2);
}

void drawBottomStrip(cairo_t* cr, cairo_surface_t* surface, const BitmapSpec& spec)
{
    const double w = spec.width;
    const double h = spec.height;
    tolex(cr, surface, w, h, 31);
    // Gold piping along the top edge (drawn over the page's last rows), a shadow below it.
    cairo_pattern_t* piping = cairo_pattern_create_linear(0, 0, 0, 5);
    addStop(piping, 0, kPaleGold);
    addStop(piping, 0.6, kGold);
    addStop(piping, 1, hex(0x5C431C));
    cairo_set_source(cr, piping);
    cairo_rectangle(cr, 0, 0, w, 5);
    cairo_fill(cr);
    cairo_pattern_t* shadow = cairo_pattern_create_linear(0, 5, 0, 12);
    cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, 0.6);
    cairo_pattern_add_color_stop_rgba(shadow, 1, 0, 0, 0, 0);
    cairo_set_source(cr, shadow);
    cairo_rectangle(cr, 0, 5, w, 7);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);
    cairo_pattern_destroy(piping);
    // A recessed rail behind the page selector and the lamps.
    roundedRect(cr, 34, 16, w - 68, 44, 6);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    setColour(cr, kGold, 0.35);
    cairo_stroke(cr);
    setColour(cr, kPaleGold, 0.55);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 9);
    cairo_move_to(cr, 38, 52);
    cairo_show_text(cr, "ON");
    screw(cr, 16, 34, 4, 0.9);
    screw(cr, w - 16, 34, 4, 2.2);
}

void drawTexture(cairo_t* cr, cairo_surface_t* surface, const BitmapSpec& spec)
{
    const std::string& v = spec.variant;
    Rgb base = hex(0x8A8A8A);
    // Variants not listed here keep the default grey base.
    if (v == "bluemetal")
        base = hex(0x5A7CA8);
    else if (v == "greenmetal")
        base = hex(0x6E9A5E);
    else if (v == "lightgreymetal")
        base = hex(0xC4C4C4);
    else if (v == "yellowmetal")
        base = hex(0xC9B04E);
    else if (v == "leather")
        base = hex(0x4A2F1C);
    else if (v == "vinyl")
        base = hex(0x2A2A2A);
    setColour(cr, base);
    cairo_paint(cr);
    // Any variant containing "metal" gets streaks, which covers all four metal names above.
    if (v.find("metal") != std::string::npos)
        brushStreaks(cr, 0, 0, spec.width, spec.height, 0.12, 13);
    cairo_surface_flush(surface);
    addGrain(surface, 0, 0, spec.width, spec.height, 0.04, 17);
}

void drawGroupFrame(cairo_t* cr, const BitmapSpec& spec)
{
    // A 2-pixel inset keeps the 1.5-wide stroke inside the surface.
    goldPinstripe(cr, 2, 2, spec.width - 4, spec.height - 4, 12);
}

void drawDivider(cairo_t* cr, const BitmapSpec& spec)
{
    // An engraved line: a dark groove over a light lip, fading out at both ends.
    const double w = spec.width;
    // Row 0 is the dark groove and row 1 is the light lip below it; each is a 1-pixel rectangle.
    for (int row = 0; row < 2; ++row)
    {
        const Rgb colour = row == 0 ? kDarkBrown : hex(0xFFF8E6);
        cairo_pattern_t* line = cairo_pattern_create_linear(0, 0, w, 0);
        addStop(line, 0, colour, 0);
        // Full opacity holds from 15% to 85% of the width. For w = 200 the ends fade over 0 to 30
        // and 170 to 200.
        addStop(line, 0.15, colour, row == 0 ? 0.8 : 0.75);
        addStop(line, 0.85, colour, row == 0 ? 0.8 : 0.75);
        addStop(line, 1, colour, 0);
        cairo_set_source(cr, line);
        cairo_rectangle(cr, 0, row, w, 1);
        cairo_fill(cr);
        cairo_pattern_destroy(line);
    }
}

} // namespace artwork
