/*
 * Draws knob film strips: each frame paints tick marks when the knob is large enough, then a
 * shadow, a shaded skirt, a cap and a pointer, all turned to that frame's value angle. styleFor
 * takes its colours and its gear, chicken and gold-ring shapes from the spec's variant. The
 * skirt's ridges and gear teeth rotate with the pointer angle, so the whole knob appears to turn
 * from frame to frame. Each frame is clipped to its own cell, so nothing spills into the next
 * frame.
 */
#include <algorithm>
#include <cmath>

#include "artwork.h"
#include "paint.h"

namespace artwork
{

namespace
{
// styleFor fills this by brace order, so the field order matters and any flags left out stay
// false.
struct KnobStyle
{
    Rgb skirtLight;
    Rgb skirtDark;
    Rgb capLight;
    Rgb capDark;
    Rgb pointer;
    Rgb pointerEdge;
    bool gear = false;
    bool chicken = false;
    bool goldRing = false;
};

// Unknown or empty variants fall through to the dark default at the end. Brace lists fill fields
// in order: "gear" sets the seventh field, "chicken" the eighth and "main" the ninth (goldRing).
KnobStyle styleFor(const std::string& variant)
{
    if (variant == "main")
        return {hex(0x2A2A2A), hex(0x060606), hex(0xF6F5F1), hex(0x77746E), hex(0xFFF4D6),
                hex(0x1A120A), false,         false,         true};
    if (variant == "silver")
        return {hex(0xE8E8E8), hex(0x6E6E6E), hex(0xFAFAFA),
                hex(0x909090), hex(0x1C1C1C), hex(0xFFFFFF)};
    if (variant == "cream")
        return {hex(0xF4ECD6), hex(0xA89A78), hex(0xFBF6E8),
                hex(0xCBBE9B), kDarkBrown,    hex(0xFFFFFF)};
    if (variant == "brass")
        return {hex(0x3A3A3A), hex(0x0A0A0A), hex(0xF3D99A),
                hex(0x8E6A2A), kDarkBrown,    hex(0xFFF3D0)};
    if (variant == "gear")
        return {hex(0x3A3A3A), hex(0x0A0A0A), hex(0x6A6A6A), hex(0x1A1A1A),
                hex(0xF2F2F2), hex(0x000000), true};
    if (variant == "chicken")
        return {hex(0x3A3A3A), hex(0x0A0A0A), hex(0x2C2C2C), hex(0x050505),
                hex(0xFFFFFF), hex(0x000000), false,         true};
    return {hex(0x3A3A3A), hex(0x0A0A0A), hex(0x3C3C3C),
            hex(0x0C0C0C), hex(0xFFFFFF), hex(0x000000)};
}

constexpr double kStartDegrees = 135.0; // the lowest value points down-left
// Value 0 maps to 135 degrees and value 1 to 405 degrees (down-right). Value 0.5 gives 270
// degrees, straight up in cairo's y-down coordinates.
constexpr double kRangeDegrees = 270.0;

double degrees(double d)
{
    return d * M_PI / 180.0;
}

void drawTicks(cairo_t* cr, double cx, double cy, double r)
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Eleven ticks at tenths of the sweep. t = 0, 5 and 10 are major ticks: longer (from 0.86 r)
    // and thicker.
    for (int t = 0; t <= 10; ++t)
    {
        const double a = degrees(kStartDegrees + kRangeDegrees * t / 10.0);
        const bool major = t % 5 == 0;
        const double inner = r * (major ? 0.86 : 0.9);
        cairo_set_line_width(cr, std::max(1.0, r * (major ? 0.07 : 0.05)));
        setColour(cr, kDarkBrown, 0.85);
        cairo_move_to(cr, cx + std::cos(a) * inner, cy + std::sin(a) * inner);
        cairo_line_to(cr, cx + std::cos(a) * r * 0.98, cy + std::sin(a) * r * 0.98);
        cairo_stroke(cr);
    }
}

void skirtPath(cairo_t* cr, double cx, double cy, double r, bool gear, double angle)
{
    if (!gear)
    {
        circle(cr, cx, cy, r);
        return;
    }
    // The path has 36 vertices that alternate between r and 0.9 r, each pi/18 apart, which makes
    // 18 teeth. Starting at angle turns the teeth with the knob.
    const int teeth = 18;
    for (int i = 0; i < teeth * 2; ++i)
    {
        const double a = angle + M_PI * i / teeth;
        const double radius = i % 2 ? r * 0.9 : r;
        if (i == 0)
            cairo_move_to(cr, cx + std::cos(a) * radius, cy + std::sin(a) * radius);
        else
            cairo_line_to(cr, cx + std::cos(a) * radius, cy + std::sin(a) * radius);
    }
    cairo_close_path(cr);
}

void drawSkirt(cairo_t* cr, double cx, double cy, double r, const KnobStyle& style, double angle)
{
    cairo_pattern_t* body =
        cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.45, r * 0.1, cx, cy, r * 1.05);
    addStop(body, 0, style.skirtLight);
    addStop(body, 1, style.skirtDark);
    cairo_set_source(cr, body);
    skirtPath(cr, cx, cy, r, style.gear, angle);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    // Knurling turns with the knob.
    const int ridges = 40;
    cairo_set_line_width(cr, std::max(0.6, r * 0.035));
    // The loop condition skips ridges altogether on gear skirts.
    for (int i = 0; i < ridges && !style.gear; ++i)
    {
        const double a = angle + 2 * M_PI * i / ridges;
        // light is 1 where a is -135 degrees (up-left), so those ridges are brightest, with alpha
        // ranging from 0.06 to 0.18.
        const double light = 0.5 + 0.5 * std::cos(a + degrees(135));
        cairo_set_source_rgba(cr, 1, 1, 1, 0.06 + 0.12 * light);
        cairo_move_to(cr, cx + std::cos(a) * r * 0.84, cy + std::sin(a) * r * 0.84);
        cairo_line_to(cr, cx + std::cos(a) * r * 0.98, cy + std::sin(a) * r * 0.98);
        cairo_stroke(cr);
    }
    cairo_set_line_width(cr, std::max(0.6, r * 0.03));
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    skirtPath(cr, cx, cy, r, style.gear, angle);
    cairo_stroke(cr);
}

void drawCap(cairo_t* cr, double cx, double cy, double r, const KnobStyle& style)
{
    // The ring is filled first at 1.1 r, so the cap drawn next covers its centre and leaves only a
    // gold rim.
    if (style.goldRing)
    {
        cairo_pattern_t* ring = cairo_pattern_create_linear(cx, cy - r, cx, cy + r);
        addStop(ring, 0, kPaleGold);
        addStop(ring, 1, hex(0x7A5A24));
        cairo_set_source(cr, ring);
        circle(cr, cx, cy, r * 1.1);
        cairo_fill(cr);
        cairo_pattern_destroy(ring);
    }
    cairo_pattern_t* cap = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    addStop(cap, 0, style.capLight);
    addStop(cap, 1, style.capDark);
    cairo_set_source(cr, cap);
    circle(cr, cx, cy, r);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);
    // Spun-metal rings and a soft highlight.
    cairo_set_line_width(cr, 0.5);
    // Ring spacing is at least 1.2 px. For r = 10, rings fall at 2, 3.2, 4.4 and so on, up to 9.2.
    for (double ring = r * 0.2; ring < r; ring += std::max(1.2, r * 0.12))
    {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.07);
        circle(cr, cx, cy, ring);
        cairo_stroke(cr);
    }
    cairo_pattern_t* shine =
        cairo_pattern_create_radial(cx - r * 0.4, cy - r * 0.45, 0, cx - r * 0.4, cy - r * 0.45, r);
    cairo_pattern_add_color_stop_rgba(shine, 0, 1, 1, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(shine, 1, 1, 1, 1, 0);
    cairo_set_source(cr, shine);
    circle(cr, cx, cy, r);
    cairo_fill(cr);
    cairo_pattern_destroy(shine);
}

void drawPointer(cairo_t* cr, double cx, double cy, double r, const KnobStyle& style, double a)
{
    const double dx = std::cos(a);
    const double dy = std::sin(a);
    if (style.chicken)
    {
        // A tapered head that reaches past the cap.
        const double nx = -dy;
        // (nx, ny) is the unit normal to the pointer. The head runs from 0.45 r behind the centre,
        // 0.64 r wide, to 0.2 r wide at 1.02 r.
        const double ny = dx;
        const double back = r * 0.45;
        const double tip = r * 1.02;
        cairo_move_to(cr, cx - dx * back + nx * r * 0.32, cy - dy * back + ny * r * 0.32);
        cairo_line_to(cr, cx + dx * tip + nx * r * 0.1, cy + dy * tip + ny * r * 0.1);
        cairo_line_to(cr, cx + dx * tip - nx * r * 0.1, cy + dy * tip - ny * r * 0.1);
        cairo_line_to(cr, cx - dx * back - nx * r * 0.32, cy - dy * back - ny * r * 0.32);
        cairo_close_path(cr);
        setColour(cr, hex(0x141414));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 0.8);
        setColour(cr, hex(0x5A5A5A));
        cairo_stroke(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double inner = r * 0.14;
    const double outer = r * 0.93;
    // A halo 1.2 px wider, in pointerEdge at 0.55 alpha, is stroked first so the pointer line sits
    // on top of it.
    cairo_set_line_width(cr, std::max(1.6, r * 0.13) + 1.2);
    setColour(cr, style.pointerEdge, 0.55);
    cairo_move_to(cr, cx + dx * inner, cy + dy * inner);
    cairo_line_to(cr, cx + dx * outer, cy + dy * outer);
    cairo_stroke(cr);
    cairo_set_line_width(cr, std::max(1.2, r * 0.13));
    setColour(cr, style.pointer);
    cairo_move_to(cr, cx + dx * inner, cy + dy * inner);
    cairo_line_to(cr, cx + dx * outer, cy + dy * outer);
    cairo_stroke(cr);
    if (style.goldRing)
    {
        // On the bright cap the pointer continues as a dark engraved line.
        cairo_set_line_width(cr, std::max(1.2, r * 0.1));
        setColour(cr, style.pointerEdge, 0.9);
        cairo_move_to(cr, cx + dx * inner, cy + dy * inner);
        cairo_line_to(cr, cx + dx * r * 0.6, cy + dy * r * 0.6);
        cairo_stroke(cr);
    }
}
} // namespace

void drawKnobStrip(cairo_t* cr, const BitmapSpec& spec)
{
    const KnobStyle style = styleFor(spec.variant);
    const double frameHeight = static_cast<double>(spec.height) / spec.frames;
    // The main strip keeps its art in rows 8 to 60 of 64: some views show only the top 60 rows,
    // and a caption overlaps the top of every view.
    const bool main = spec.variant == "main";
    // For a 64-row main frame: artTop 8, artHeight 60, r = min(width, 52) / 2 and cy = 34. The
    // clip below leaves rows 60 to 63 transparent.
    const double artTop = main ? 8 : 0;
    const double artHeight = main ? frameHeight - 4 : frameHeight;
    const double r = std::min<double>(spec.width, artHeight - artTop) / 2;
    const double cx = spec.width / 2.0;
    const double cy = (artTop + artHeight) / 2.0;
    const double skirt = r * 0.74;
    for (int i = 0; i < spec.frames; ++i)
    {
        // A single frame shows value 0. With 101 frames, frame 50 shows 0.5.
        const double value = spec.frames > 1 ? static_cast<double>(i) / (spec.frames - 1) : 0;
        const double a = degrees(kStartDegrees + kRangeDegrees * value);
        cairo_save(cr);
        cairo_translate(cr, 0, i * frameHeight);
        cairo_rectangle(cr, 0, 0, spec.width, artHeight);
        cairo_clip(cr);
        // Ticks are drawn only when r is at least 14.
        if (r >= 14)
            drawTicks(cr, cx, cy, r);
        softShadow(cr, cx + r * 0.05, cy + r * 0.1, skirt, r * 0.14, 0.6);
        drawSkirt(cr, cx, cy, skirt, style, a);
        drawCap(cr, cx, cy, skirt * (style.goldRing ? 0.64 : 0.72), style);
        drawPointer(cr, cx, cy, skirt, style, a);
        cairo_restore(cr);
    }
}

} // namespace artwork
