/*
 * Draws VU meter film strips with one needle position per frame. drawNeedleStrip scales its
 * Geometry from a 122 x 65 design and puts the needle pivot 23 design units below the frame, so
 * only the top of the arc is visible. Each frame paints the face, clips to the inner bezel, draws
 * the scale and its marks, then the needle, and lastly the hood and glass over them.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "artwork.h"
#include "paint.h"

namespace artwork
{

namespace
{
constexpr double kSweepDegrees = 45.0; // either side of upright

// Scale position 0..1 of a VU reading in dB (the needle follows voltage).
double vuPosition(double dB)
{
    // -20 dB maps to 0 and +3 dB to 1. 0 dB gives (1 - 0.1) / (1.413 - 0.1), about 0.686.
    const double low = std::pow(10.0, -20.0 / 20.0);
    const double high = std::pow(10.0, 3.0 / 20.0);
    return (std::pow(10.0, dB / 20.0) - low) / (high - low);
}

double needleAngle(double position)
{
    // Position 0 gives -45 degrees and 1 gives +45. Callers subtract pi/2 so that angles are
    // measured from upright.
    return (-kSweepDegrees + 2 * kSweepDegrees * position) * M_PI / 180.0;
}

struct Geometry
{
    double w;
    double h;
    double k; // scale against the 122 x 65 design
    double px;
    double py;
    double radius;
};

void drawFace(cairo_t* cr, const Geometry& g)
{
    roundedRect(cr, 0, 0, g.w, g.h, 5 * g.k);
    setColour(cr, hex(0x17130F));
    cairo_fill(cr);
    const double b = 3 * g.k;
    roundedRect(cr, b, b, g.w - 2 * b, g.h - 2 * b, 3 * g.k);
    cairo_pattern_t* face = cairo_pattern_create_radial(g.px, g.h, g.h * 0.2, g.px, g.h, g.w * 0.7);
    addStop(face, 0, hex(0xFFF3C8));
    addStop(face, 1, hex(0xE2C57A));
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
}

void drawScale(cairo_t* cr, const Geometry& g)
{
    const double r = g.radius;
    // The arc is thin and dark from the start up to 0 dB, then thick and red from 0 dB to the end,
    // drawn 1.5 units further out.
    const double startA = -M_PI / 2 + needleAngle(0);
    const double zeroA = -M_PI / 2 + needleAngle(vuPosition(0));
    const double endA = -M_PI / 2 + needleAngle(1);
    cairo_set_line_width(cr, 1.0 * g.k);
    setColour(cr, hex(0x1E1A16));
    cairo_arc(cr, g.px, g.py, r, startA, zeroA);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 3.0 * g.k);
    setColour(cr, hex(0xC0261A));
    cairo_arc(cr, g.px, g.py, r + 1.5 * g.k, zeroA, endA);
    cairo_stroke(cr);
    const int marks[] = {-20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3};
    for (int dB : marks)
    {
        const double a = -M_PI / 2 + needleAngle(vuPosition(dB));
        const double outer = r + 4 * g.k;
        cairo_set_line_width(cr, 1.0 * g.k);
        setColour(cr, dB > 0 ? hex(0xC0261A) : hex(0x1E1A16));
        cairo_move_to(cr, g.px + std::cos(a) * r, g.py + std::sin(a) * r);
        cairo_line_to(cr, g.px + std::cos(a) * outer, g.py + std::sin(a) * outer);
        cairo_stroke(cr);
        // Labels are skipped for -2, -1, 1 and 2, and on meters scaled below 0.8. The labels show
        // magnitudes only, while positive marks are drawn red.
        if (g.k < 0.8 || dB == -2 || dB == -1 || dB == 1 || dB == 2)
            continue;
        char label[16];
        std::snprintf(label, sizeof label, "%d", std::abs(dB));
        const double tr = r + 9 * g.k;
        centredText(cr, label, g.px + std::cos(a) * tr, g.py + std::sin(a) * tr + 2.5 * g.k,
                    6.5 * g.k, false);
    }
    setColour(cr, hex(0x1E1A16));
    centredText(cr, "VU", g.px, g.h - 17 * g.k, 10 * g.k, true);
}

void drawNeedle(cairo_t* cr, const Geometry& g, double position)
{
    const double a = -M_PI / 2 + needleAngle(position);
    const double length = g.radius + 6 * g.k;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 2.2 * g.k);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    // The shadow is offset 2 units down-right and drawn first, so the needle covers it.
    cairo_move_to(cr, g.px + 2 * g.k, g.py + 2 * g.k);
    cairo_line_to(cr, g.px + 2 * g.k + std::cos(a) * length, g.py + 2 * g.k + std::sin(a) * length);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.2 * g.k);
    setColour(cr, hex(0x0E0C0A));
    cairo_move_to(cr, g.px, g.py);
    cairo_line_to(cr, g.px + std::cos(a) * length, g.py + std::sin(a) * length);
    cairo_stroke(cr);
}

void drawHoodAndGlass(cairo_t* cr, const Geometry& g)
{
    const double hoodTop = g.h - 13 * g.k;
    cairo_pattern_t* hood = cairo_pattern_create_linear(0, hoodTop, 0, g.h);
    addStop(hood, 0, hex(0x3A322A));
    addStop(hood, 1, hex(0x0E0B08));
    cairo_set_source(cr, hood);
    cairo_move_to(cr, 0, g.h);
    cairo_curve_to(cr, g.w * 0.25, hoodTop, g.w * 0.75, hoodTop, g.w, g.h);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_pattern_destroy(hood);
    // The glass highlight fades from 0.28 alpha at the top to nothing at 55 % of the height.
    cairo_pattern_t* glass = cairo_pattern_create_linear(0, 0, 0, g.h * 0.55);
    cairo_pattern_add_color_stop_rgba(glass, 0, 1, 1, 1, 0.28);
    cairo_pattern_add_color_stop_rgba(glass, 1, 1, 1, 1, 0);
    cairo_set_source(cr, glass);
    roundedRect(cr, 3 * g.k, 3 * g.k, g.w - 6 * g.k, g.h * 0.5, 3 * g.k);
    cairo_fill(cr);
}
} // namespace

void drawNeedleStrip(cairo_t* cr, const BitmapSpec& spec)
{
    // Frame i shows the needle at i / (frames - 1) of its sweep, left to right.
    const double frameHeight = static_cast<double>(spec.height) / spec.frames;
    Geometry g;
    g.w = spec.width;
    g.h = frameHeight;
    // The smaller ratio keeps the design inside the frame. A 244 x 130 frame gives k = 2, radius
    // 124 and the pivot 46 px below the frame.
    g.k = std::min(g.w / 122.0, g.h / 65.0);
    g.px = g.w / 2;
    g.py = g.h + 23 * g.k;
    g.radius = 62 * g.k;
    for (int i = 0; i < spec.frames; ++i)
    {
        cairo_save(cr);
        cairo_translate(cr, 0, i * frameHeight);
        cairo_rectangle(cr, 0, 0, g.w, g.h);
        cairo_clip(cr);
        drawFace(cr, g);
        // This clip intersects the frame clip to keep the bezel clear. cairo_restore drops both
        // clips.
        cairo_rectangle(cr, 3 * g.k, 3 * g.k, g.w - 6 * g.k, g.h - 6 * g.k);
        cairo_clip(cr);
        drawScale(cr, g);
        drawNeedle(cr, g, spec.frames > 1 ? static_cast<double>(i) / (spec.frames - 1) : 0);
        drawHoodAndGlass(cr, g);
        cairo_restore(cr);
    }
}

} // namespace artwork
