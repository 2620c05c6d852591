#pragma once

#include <cairo.h>
#include <string>

// One bitmap to draw: its size, its number of frames and the routine that draws it, with the
// routine's variant (the text after ':' in the table's art column).
namespace artwork
{

struct BitmapSpec
{
    std::string name;
    std::string path;
    int width = 0;
    int height = 0;
    int frames = 1;
    std::string routine;
    std::string variant;
};

// Draws the bitmap into the cairo context of a transparent width x height surface; false for an
// unknown routine.
bool drawBitmap(cairo_t* cr, cairo_surface_t* surface, const BitmapSpec& spec);

// Film strips: frame i of n drawn in the square (or w x frameHeight) cell at y = i * frameHeight.
void drawKnobStrip(cairo_t* cr, const BitmapSpec& spec);
void drawToggleStrip(cairo_t* cr, const BitmapSpec& spec);
void drawRockerStrip(cairo_t* cr, const BitmapSpec& spec);
void drawPushButtonStrip(cairo_t* cr, const BitmapSpec& spec);
void drawLedStrip(cairo_t* cr, const BitmapSpec& spec, bool inverted);
void drawRadioStrip(cairo_t* cr, const BitmapSpec& spec);
void drawChannelStrip(cairo_t* cr, const BitmapSpec& spec);
void drawVerticalSwitchStrip(cairo_t* cr, const BitmapSpec& spec);
void drawAssignStrip(cairo_t* cr, const BitmapSpec& spec);
void drawNeedleStrip(cairo_t* cr, const BitmapSpec& spec);

// Single pictures.
void drawMainPanel(cairo_t* cr, cairo_surface_t* surface, const BitmapSpec& spec);
void drawAboutPanel(cairo_t* cr, cairo_surface_t* surface, const BitmapSpec& spec);
void drawBottomStrip(cairo_t* cr, cairo_surface_t* surface, const BitmapSpec& spec);
void drawTexture(cairo_t* cr, cairo_surface_t* surface, const BitmapSpec& spec);
void drawGroupFrame(cairo_t* cr, const BitmapSpec& spec);
void drawDivider(cairo_t* cr, const BitmapSpec& spec);
void drawVerticalSlot(cairo_t* cr, const BitmapSpec& spec, bool gold);
void drawHorizontalSlot(cairo_t* cr, const BitmapSpec& spec);
void drawVerticalHandle(cairo_t* cr, const BitmapSpec& spec);
void drawHorizontalHandle(cairo_t* cr, const BitmapSpec& spec);
void drawLedBar(cairo_t* cr, const BitmapSpec& spec);

} // namespace artwork
