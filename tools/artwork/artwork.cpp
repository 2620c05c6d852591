/*
 * Picks the drawing routine for one bitmap by comparing the spec's routine name against a fixed
 * chain of names. Paired names share a routine: "led_invert" and "vslot_gold" pass true as that
 * routine's flag, while "rocker" and "rubber" both draw the rocker strip. Only the panel, about,
 * strip and texture routines also receive the surface.
 */
#include "artwork.h"

namespace artwork
{

bool drawBitmap(cairo_t* cr, cairo_surface_t* surface, const BitmapSpec& spec)
{
    const std::string& r = spec.routine;
    if (r == "knob")
        drawKnobStrip(cr, spec);
    else if (r == "toggle")
        drawToggleStrip(cr, spec);
    else if (r == "rocker" || r == "rubber")
        drawRockerStrip(cr, spec);
    else if (r == "pushbutton")
        drawPushButtonStrip(cr, spec);
    else if (r == "led" || r == "led_invert")
        drawLedStrip(cr, spec, r == "led_invert");
    else if (r == "radio")
        drawRadioStrip(cr, spec);
    else if (r == "channel")
        drawChannelStrip(cr, spec);
    else if (r == "vswitch")
        drawVerticalSwitchStrip(cr, spec);
    else if (r == "assign")
        drawAssignStrip(cr, spec);
    else if (r == "needle")
        drawNeedleStrip(cr, spec);
    else if (r == "panel")
        drawMainPanel(cr, surface, spec);
    else if (r == "about")
        drawAboutPanel(cr, surface, spec);
    else if (r == "strip")
        drawBottomStrip(cr, surface, spec);
    else if (r == "texture")
        drawTexture(cr, surface, spec);
    else if (r == "groupframe")
        drawGroupFrame(cr, spec);
    else if (r == "divider")
        drawDivider(cr, spec);
    else if (r == "vslot" || r == "vslot_gold")
        drawVerticalSlot(cr, spec, r == "vslot_gold");
    else if (r == "hslot")
        drawHorizontalSlot(cr, spec);
    else if (r == "vhandle")
        drawVerticalHandle(cr, spec);
    else if (r == "hhandle")
        drawHorizontalHandle(cr, spec);
    else if (r == "vuled")
        drawLedBar(cr, spec);
    else
        return false;
    // Reached only after some branch has drawn. Any other name, including an empty routine,
    // returns false above without drawing anything.
    return true;
}

} // namespace artwork
