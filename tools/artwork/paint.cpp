/*
 * Colour arithmetic, path builders and seeded texture effects that the artwork routines layer onto
 * cairo contexts and image surfaces. roundedRect and circle only add sub-paths, leaving the source
 * and the fill or stroke to the caller. softShadow and screw set their own sources and paint,
 * while centredText draws in whatever source the caller set. Streaks and grain take their
 * randomness from Noise, so a given seed yields the same pixels on every run. addGrain edits pixel
 * memory directly, so it flushes the surface first and marks it dirty after.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>

namespace artwork
{

// Linear interpolation per channel: t = 0 gives a, t = 1 gives b, and t is not clamped.
Rgb mix(const Rgb& a, const Rgb& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Each channel is capped at 1.0, so brightening saturates: a channel of 0.8 scaled by 1.4 gives
// 1.0, not 1.12.
Rgb scale(const Rgb& colour, double factor)
{
    return {std::min(1.0, colour.r * factor), std::min(1.0, colour.g * factor),
            std::min(1.0, colour.b * factor)};
}

void setColour(cairo_t* cr, const Rgb& colour, double alpha)
{
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
}

void addStop(cairo_pattern_t* pattern, double offset, const Rgb& colour, double alpha)
{
    cairo_pattern_add_color_stop_rgba(pattern, offset, colour.r, colour.g, colour.b, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // The radius is cut to half the shorter side, so a 4 by 14 rectangle asked for radius 3 gets
    // 2, and its short ends become semicircles.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
}

double Noise::next()
{
    state = state * 1664525u + 1013904223u;
    // Keeps the top 24 bits and divides by 2^24, so the largest state, 0xFFFFFFFF, gives 16777215
    // / 16777216, just under 1.
    return (state >> 8) / 16777216.0;
}

void addGrain(cairo_surface_t* surface, int x, int y, int w, int h, double amount, uint32_t seed)
{
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    Noise noise(seed);
    // Rows and columns are clipped to the surface, so a rectangle that lies partly outside only
    // touches pixels that exist.
    for (int row = std::max(0, y); row < std::min(height, y + h); ++row)
    {
        auto* pixels = reinterpret_cast<uint32_t*>(data + row * stride);
        for (int col = std::max(0, x); col < std::min(width, x + w); ++col)
        {
            // Noise advances for every pixel before the opacity test, so the grain at a pixel
            // depends only on its position and the seed, not on which neighbours are transparent.
            const double delta = (noise.next() * 2 - 1) * amount * 255;
            uint32_t p = pixels[col];
            // Only fully opaque pixels change, because in premultiplied data the channels of a
            // partly transparent pixel are bounded by its alpha.
            if ((p >> 24) != 0xff)
                continue;
            uint32_t out = 0xff000000u;
            for (int shift = 0; shift < 24; shift += 8)
            {
                // The same delta shifts all three colour bytes; amount 0.04 allows about 10 levels
                // either way, which are rounded and clamped to 0..255.
                const double c = ((p >> shift) & 0xff) + delta;
                out |= static_cast<uint32_t>(std::clamp(std::lround(c), 0L, 255L)) << shift;
            }
            pixels[col] = out;
        }
    }
    cairo_surface_mark_dirty(surface);
}

void brushStreaks(cairo_t* cr, double x, double y, double w, double h, double alpha, uint32_t seed)
{
    Noise noise(seed);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_set_line_width(cr, 1);
    for (double row = y + 0.5; row < y + h; row += 1)
    {
        // Streaks start up to a quarter width either side of x and run 0.4 to 1.3 widths, so many
        // overshoot and are cut by the clip.
        const double start = x + noise.next() * w * 0.5 - w * 0.25;
        const double length = w * (0.4 + noise.next() * 0.9);
        const bool light = noise.next() < 0.5;
        cairo_set_source_rgba(cr, light ? 1 : 0, light ? 1 : 0, light ? 1 : 0,
                              alpha * noise.next());
        cairo_move_to(cr, start, row);
        cairo_line_to(cr, start + length, row);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void softShadow(cairo_t* cr, double cx, double cy, double r, double spread, double alpha)
{
    cairo_pattern_t* shadow = cairo_pattern_create_radial(cx, cy, r * 0.7, cx, cy, r + spread);
    cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, alpha);
    cairo_pattern_add_color_stop_rgba(shadow, 1, 0, 0, 0, 0);
    cairo_set_source(cr, shadow);
    circle(cr, cx, cy, r + spread);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);
}

void screw(cairo_t* cr, double cx, double cy, double r, double angle)
{
    softShadow(cr, cx + 0.6, cy + 0.8, r, 1.5, 0.45);
    cairo_pattern_t* head = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    addStop(head, 0, hex(0xF4EEDF));
    addStop(head, 0.5, hex(0xA8A197));
    addStop(head, 1, hex(0x5E5851));
    cairo_set_source(cr, head);
    circle(cr, cx, cy, r);
    cairo_fill(cr);
    cairo_pattern_destroy(head);
    // With r = 5 the slot is 1.5 wide and reaches 4 either side of the centre; its width never
    // drops below 1.
    cairo_set_line_width(cr, std::max(1.0, r * 0.3));
    setColour(cr, hex(0x2E2A26), 0.85);
    cairo_move_to(cr, cx - std::cos(angle) * r * 0.8, cy - std::sin(angle) * r * 0.8);
    cairo_line_to(cr, cx + std::cos(angle) * r * 0.8, cy + std::sin(angle) * r * 0.8);
    cairo_stroke(cr);
}

void centredText(cairo_t* cr, const char* text, double cx, double baseline, double size, bool bold)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    // Centring uses the advance width rather than the ink extents.
    cairo_move_to(cr, cx - extents.x_advance / 2, baseline);
    cairo_show_text(cr, text);
}

} // namespace artwork
