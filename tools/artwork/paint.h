#pragma once

#include <cairo.h>
#include <cstdint>

// Small drawing helpers shared by the artwork routines. Everything is deterministic: the only
// randomness is a fixed-seed generator.
namespace artwork
{

struct Rgb
{
    double r;
    double g;
    double b;
};

constexpr Rgb hex(uint32_t rrggbb)
{
    return {((rrggbb >> 16) & 0xff) / 255.0, ((rrggbb >> 8) & 0xff) / 255.0,
            (rrggbb & 0xff) / 255.0};
}

Rgb mix(const Rgb& a, const Rgb& b, double t);
Rgb scale(const Rgb& colour, double factor);

// The product's palette.
constexpr Rgb kFaceCream = hex(0xE6DBBE);
constexpr Rgb kFaceShade = hex(0xCDBF9C);
constexpr Rgb kDarkBrown = hex(0x3D2915);
constexpr Rgb kChocBrown = hex(0x593629);
constexpr Rgb kGold = hex(0xC9A45C);
constexpr Rgb kPaleGold = hex(0xF1DC9E);
constexpr Rgb kTolex = hex(0x221C18);
constexpr Rgb kAmber = hex(0xFFA921);

void setColour(cairo_t* cr, const Rgb& colour, double alpha = 1.0);
void addStop(cairo_pattern_t* pattern, double offset, const Rgb& colour, double alpha = 1.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void circle(cairo_t* cr, double cx, double cy, double r);

// A linear-congruential generator with a fixed sequence for a given seed.
class Noise
{
public:
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1u) {}
    // Uniform in [0, 1).
    double next();

private:
    uint32_t state;
};

// Adds brightness grain of +-amount to opaque pixels of the surface inside the rectangle.
void addGrain(cairo_surface_t* surface, int x, int y, int w, int h, double amount, uint32_t seed);
// Horizontal brushed-metal streaks over the rectangle.
void brushStreaks(cairo_t* cr, double x, double y, double w, double h, double alpha, uint32_t seed);
// A soft round shadow under a circle of radius r.
void softShadow(cairo_t* cr, double cx, double cy, double r, double spread, double alpha);
// A screw head with a slot at the given angle (radians).
void screw(cairo_t* cr, double cx, double cy, double r, double angle);
// Text centred on (cx, baseline) in the pinned font.
void centredText(cairo_t* cr, const char* text, double cx, double baseline, double size, bool bold);

} // namespace artwork
