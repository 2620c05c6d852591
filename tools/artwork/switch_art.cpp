/*
 * Draws multi-frame switch and lamp strips. Each image is a vertical stack of spec.frames equal
 * bands, and eachFrame translates and clips the context to one band before calling a per-frame
 * lambda with the band's index, width and height. The lambdas combine shared pieces (jewel lamps,
 * chrome nuts, bat levers and soft shadows) sized from the band's dimensions. Two-state strips
 * show off in frame 0 and on in frame 1, with the inverted lamp strip the reverse. Multi-position
 * strips light or move to the slot matching the frame index.
 */
#include <algorithm>
#include <cmath>

#include "artwork.h"
#include "paint.h"

namespace artwork
{

namespace
{
Rgb ledColour(const std::string& variant)
{
    if (variant == "green")
        return hex(0x3CFF5A);
    if (variant == "amber")
        return kAmber;
    if (variant == "blue")
        return hex(0x4AA8FF);
    // Any variant not matched above falls back to this colour.
    return hex(0xFF2A1A);
}

// A jewel lamp: lit with a glow, or dark glass.
void lamp(cairo_t* cr, double cx, double cy, double r, const Rgb& colour, bool lit)
{
    // Only a lit lamp gets the glow, which reaches 1.6 r, well beyond the lamp body.
    if (lit)
    {
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, r * 0.5, cx, cy, r * 1.6);
        addStop(glow, 0, colour, 0.55);
        addStop(glow, 1, colour, 0);
        cairo_set_source(cr, glow);
        circle(cr, cx, cy, r * 1.6);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    setColour(cr, hex(0x151210));
    circle(cr, cx, cy, r);
    cairo_fill(cr);
    // The focal circle sits off-centre toward the upper left, so the bright spot is there. Filling
    // to 0.82 r leaves a dark rim 0.18 r wide from the disc below.
    cairo_pattern_t* body =
        cairo_pattern_create_radial(cx - r * 0.25, cy - r * 0.3, r * 0.05, cx, cy, r * 0.85);
    // Lit lamps run from 70% toward white at the hotspot to 0.6 brightness at the edge; dark lamps
    // stay between 0.45 and 0.12.
    addStop(body, 0, lit ? mix(colour, hex(0xFFFFFF), 0.7) : scale(colour, 0.45));
    addStop(body, 0.5, lit ? colour : scale(colour, 0.25));
    addStop(body, 1, scale(colour, lit ? 0.6 : 0.12));
    cairo_set_source(cr, body);
    circle(cr, cx, cy, r * 0.82);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    cairo_set_source_rgba(cr, 1, 1, 1, lit ? 0.6 : 0.35);
    circle(cr, cx - r * 0.28, cy - r * 0.32, r * 0.2);
    cairo_fill(cr);
}

void chromeNut(cairo_t* cr, double cx, double cy, double r)
{
    softShadow(cr, cx + 0.5, cy + 1, r, r * 0.25, 0.5);
    cairo_pattern_t* nut = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    addStop(nut, 0, hex(0xFFFFFF));
    addStop(nut, 0.45, hex(0xB8B6B0));
    addStop(nut, 1, hex(0x4E4C48));
    cairo_set_source(cr, nut);
    for (int i = 0; i < 6; ++i)
    {
        // Vertices at 30 degrees plus multiples of 60 include 90 and 270, so points face up and
        // down and flat sides face left and right.
        const double a = M_PI / 6 + i * M_PI / 3;
        if (i == 0)
            cairo_move_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
        else
            cairo_line_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
    setColour(cr, hex(0x2A2825));
    circle(cr, cx, cy, r * 0.55);
    cairo_fill(cr);
}

// A chrome bat handle from the centre towards the top (up) or the bottom.
void bat(cairo_t* cr, double cx, double cy, double length, double width, bool up)
{
    const double dir = up ? -1 : 1;
    const double tipY = cy + dir * length;
    cairo_move_to(cr, cx - width * 0.3, cy);
    // The sides flare from 0.6 of the width at the centre to the full width, 0.4 widths short of
    // tipY. The curve's control points lie past tipY, so the rounded end reaches 0.125 widths
    // beyond it.
    cairo_line_to(cr, cx - width * 0.5, tipY - dir * width * 0.4);
    cairo_curve_to(cr, cx - width * 0.5, tipY + dir * width * 0.3, cx + width * 0.5,
                   tipY + dir * width * 0.3, cx + width * 0.5, tipY - dir * width * 0.4);
    cairo_line_to(cr, cx + width * 0.3, cy);
    cairo_close_path(cr);
    cairo_pattern_t* chrome = cairo_pattern_create_linear(cx - width / 2, 0, cx + width / 2, 0);
    addStop(chrome, 0, hex(0x6E6C68));
    addStop(chrome, 0.35, hex(0xFFFFFF));
    addStop(chrome, 0.7, hex(0xA9A7A2));
    addStop(chrome, 1, hex(0x4A4844));
    cairo_set_source(cr, chrome);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(chrome);
    cairo_set_line_width(cr, 0.7);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_stroke(cr);
}

template <class DrawFrame>
void eachFrame(cairo_t* cr, const BitmapSpec& spec, DrawFrame drawFrame)
{
    // Bands are fractional when the height doesn't divide evenly: 100 over 3 gives 33.33 each.
    const double frameHeight = static_cast<double>(spec.height) / spec.frames;
    for (int i = 0; i < spec.frames; ++i)
    {
        cairo_save(cr);
        cairo_translate(cr, 0, i * frameHeight);
        // Translating first lets the lambda draw in band-local coordinates. The clip keeps shadows
        // and glows out of neighbouring bands, and restore drops both before the next band.
        cairo_rectangle(cr, 0, 0, spec.width, frameHeight);
        cairo_clip(cr);
        drawFrame(i, spec.width, frameHeight);
        cairo_restore(cr);
    }
}
} // namespace

void drawToggleStrip(cairo_t* cr, const BitmapSpec& spec)
{
    // Frame 0 off (bat down, lamp dark), frame 1 on (bat up, lamp lit).
    eachFrame(cr, spec,
              [&](int frame, double w, double h)
              {
                  const double s = std::min(w, h);
                  const bool on = frame == 1;
                  chromeNut(cr, w / 2, h / 2, s * 0.27);
                  bat(cr, w / 2, h / 2, s * 0.36, s * 0.2, on);
                  // The corner lamp appears only when the smaller side is at least 30: s = 40 puts
                  // a radius-3 lamp 5.2 in from the top-right corner.
                  if (s >= 30)
                      lamp(cr, w - s * 0.13, s * 0.13, s * 0.075, kAmber, on);
              });
}

void drawRockerStrip(cairo_t* cr, const BitmapSpec& spec)
{
    eachFrame(cr, spec,
              [&](int frame, double w, double h)
              {
                  const double s = std::min(w, h);
                  const bool on = frame == 1;
                  const double x = (w - s * 0.6) / 2;
                  const double y = (h - s * 0.8) / 2;
                  roundedRect(cr, x, y, s * 0.6, s * 0.8, s * 0.08);
                  setColour(cr, hex(0x111111));
                  cairo_fill(cr);
                  // The face colour depends on spec.routine, not on the variant.
                  const Rgb face = spec.routine == "rubber" ? hex(0x2E2E2E) : hex(0xB3261E);
                  cairo_pattern_t* rocker = cairo_pattern_create_linear(0, y, 0, y + s * 0.8);
                  // Swapping which end is brightened makes the rocker look tipped: on is lighter
                  // at the top, off at the bottom. scale caps the bright end at the full channel
                  // value.
                  addStop(rocker, 0, on ? scale(face, 1.4) : scale(face, 0.6));
                  addStop(rocker, 1, on ? scale(face, 0.6) : scale(face, 1.4));
                  cairo_set_source(cr, rocker);
                  roundedRect(cr, x + s * 0.05, y + s * 0.05, s * 0.5, s * 0.7, s * 0.06);
                  cairo_fill(cr);
                  cairo_pattern_destroy(rocker);
                  // The lamp moves with the rocker, sitting 0.2 s below the housing top when on
                  // and 0.6 s below it when off.
                  lamp(cr, w / 2, on ? y + s * 0.2 : y + s * 0.6, s * 0.07, kAmber, on);
              });
}

void drawPushButtonStrip(cairo_t* cr, const BitmapSpec& spec)
{
    // Frame 0 released and dark, frame 1 pressed with a lit amber ring.
    eachFrame(cr, spec,
              [&](int frame, double w, double h)
              {
                  const double s = std::min(w, h);
                  const double cx = w / 2;
                  const double cy = h / 2;
                  const bool on = frame == 1;
                  softShadow(cr, cx + 0.6, cy + 1.2, s * 0.4, s * 0.06, 0.6);
                  cairo_pattern_t* bezel =
                      cairo_pattern_create_linear(0, cy - s * 0.42, 0, cy + s * 0.42);
                  addStop(bezel, 0, hex(0xF2F0EA));
                  addStop(bezel, 1, hex(0x5C5A55));
                  cairo_set_source(cr, bezel);
                  circle(cr, cx, cy, s * 0.42);
                  cairo_fill(cr);
                  cairo_pattern_destroy(bezel);
                  setColour(cr, on ? kAmber : hex(0x3A2A14));
                  circle(cr, cx, cy, s * 0.35);
                  cairo_fill(cr);
                  if (on)
                  {
                      cairo_pattern_t* glow =
                          cairo_pattern_create_radial(cx, cy, s * 0.2, cx, cy, s * 0.36);
                      addStop(glow, 0, hex(0xFFE9B0), 0.9);
                      addStop(glow, 1, kAmber, 0.2);
                      cairo_set_source(cr, glow);
                      circle(cr, cx, cy, s * 0.35);
                      cairo_fill(cr);
                      cairo_pattern_destroy(glow);
                  }
                  // The pressed cap shrinks from 0.28 s to 0.26 s and drops 0.8 pixels, which
                  // widens the visible ring from 0.07 s to 0.09 s.
                  const double capR = on ? s * 0.26 : s * 0.28;
                  cairo_pattern_t* cap = cairo_pattern_create_radial(
                      cx - capR * 0.3, cy - capR * 0.4, 0, cx, cy, capR);
                  addStop(cap, 0, on ? hex(0x4A4A4A) : hex(0x5A5A5A));
                  addStop(cap, 1, on ? hex(0x0E0E0E) : hex(0x181818));
                  cairo_set_source(cr, cap);
                  circle(cr, cx, cy + (on ? 0.8 : 0), capR);
                  cairo_fill(cr);
                  cairo_pattern_destroy(cap);
              });
}

void drawLedStrip(cairo_t* cr, const BitmapSpec& spec, bool inverted)
{
    // Frame 0 dark and frame 1 lit; the inverted strip swaps them.
    const Rgb colour = ledColour(spec.variant);
    eachFrame(cr, spec,
              [&](int frame, double w, double h)
              {
                  // inverted flips the result, so an inverted strip is lit in frame 0 and dark in
                  // frame 1.
                  const bool lit = (frame == 1) != inverted;
                  const double s = std::min(w, h);
                  setColour(cr, hex(0xC8BFA8));
                  circle(cr, w / 2, h / 2, s * 0.47);
                  cairo_fill(cr);
                  lamp(cr, w / 2, h / 2, s * 0.4, colour, lit);
              });
}

void drawRadioStrip(cairo_t* cr, const BitmapSpec& spec)
{
    // Frame k of n: n buttons of 18 pixels, button k lit.
    const int n = spec.frames;
    // Only the "green" variant changes the lamp colour. "silverbutton" changes the button body
    // below but keeps amber lamps.
    const Rgb colour = spec.variant == "green" ? hex(0x3CFF5A) : kAmber;
    eachFrame(cr, spec,
              [&](int frame, double w, double)
              {
                  for (int b = 0; b < n; ++b)
                  {
                      // Buttons sit at a fixed 18-pixel pitch from the band top, whatever the band
                      // height, so any that fall below the band are cut off by the clip.
                      const double y = b * 18.0;
                      roundedRect(cr, 2, y + 2, w - 4, 14, 3);
                      setColour(cr, spec.variant == "silverbutton" ? hex(0xB8B8B8) : hex(0x2A2622));
                      cairo_fill(cr);
                      // Button k is lit in frame k. Lamps sit 10 in from the left, centred in the
                      // 14-high button.
                      lamp(cr, 10, y + 9, 4, colour, b == frame);
                  }
              });
}

void drawChannelStrip(cairo_t* cr, const BitmapSpec& spec)
{
    // A lever in one of `frames` slots along a groove, with the slot's lamp lit above it. The
    // switch picks a position in equal zones across its width: each slot sits mid-zone.
    const int positions = std::max(2, spec.frames);
    eachFrame(
        cr, spec,
        [&](int frame, double w, double h)
        {
            const double step = w / positions;
            const double grooveY = h * 0.62;
            // The groove ends near the outer slot centres. With w 120, h 50 and three frames, the
            // step is 40, slots sit at 20, 60 and 100, and the groove runs from 12 to 108.
            const double grooveLeft = std::max(1.0, step * 0.5 - h * 0.16);
            roundedRect(cr, grooveLeft, grooveY - h * 0.1, w - 2 * grooveLeft, h * 0.2, h * 0.1);
            setColour(cr, hex(0x14100C));
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1);
            setColour(cr, kGold, 0.8);
            cairo_stroke(cr);
            for (int p = 0; p < positions; ++p)
            {
                const double x = step * (p + 0.5);
                lamp(cr, x, h * 0.22, std::min(step, h) * 0.16, kAmber, p == frame);
            }
            const double x = step * (frame % positions + 0.5);
            // The lever is 0.24 h wide and 0.4 h tall, centred on the groove, with its shadow
            // offset 1 right and 2 down.
            softShadow(cr, x + 1, grooveY + 2, h * 0.14, h * 0.06, 0.6);
            cairo_pattern_t* lever = cairo_pattern_create_linear(x - h * 0.12, 0, x + h * 0.12, 0);
            addStop(lever, 0, hex(0x6E6C68));
            addStop(lever, 0.4, hex(0xFFFFFF));
            addStop(lever, 1, hex(0x4A4844));
            cairo_set_source(cr, lever);
            roundedRect(cr, x - h * 0.12, grooveY - h * 0.2, h * 0.24, h * 0.4, h * 0.05);
            cairo_fill(cr);
            cairo_pattern_destroy(lever);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
            for (int ridge = -1; ridge <= 1; ++ridge)
            {
                cairo_rectangle(cr, x - h * 0.09, grooveY + ridge * h * 0.09 - 0.5, h * 0.18, 1);
                cairo_fill(cr);
            }
        });
}

void drawVerticalSwitchStrip(cairo_t* cr, const BitmapSpec& spec)
{
    eachFrame(cr, spec,
              [&](int frame, double w, double h)
              {
                  // Here h is the band height, so each band is split again into spec.frames zones
                  // and the handle sits in zone number frame. With three frames and a 60-pixel
                  // band, frame 1 centres the handle at 30, spanning 25 to 35.
                  const double step = h / spec.frames;
                  roundedRect(cr, w * 0.4, 4, w * 0.2, h - 8, w * 0.1);
                  setColour(cr, hex(0x14100C));
                  cairo_fill(cr);
                  const double y = step * (frame + 0.5);
                  roundedRect(cr, w * 0.25, y - step * 0.25, w * 0.5, step * 0.5, 3);
                  setColour(cr, hex(0xD0CEC8));
                  cairo_fill(cr);
              });
}

void drawAssignStrip(cairo_t* cr, const BitmapSpec& spec)
{
    eachFrame(cr, spec,
              [&](int frame, double w, double h)
              {
                  roundedRect(cr, 2, 2, w - 4, h - 4, 4);
                  // Frame 1 is the lit state; every other frame gets the dark fill.
                  setColour(cr, frame == 1 ? kAmber : hex(0x3A2A14));
                  cairo_fill(cr);
              });
}

} // namespace artwork
