/*
 * Clears the filter's history while the owner's coefficients and gates stay as set.
 */
#include "dsp/bi_quad.h"

void BiQuad::init()
{
    x1 = x2 = y1 = y2 = 0.0;
}
