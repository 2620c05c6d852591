#include "dsp/bi_quad.h"

#include <cmath>

double BiQuad::process(double x)
{
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    if (!std::isfinite(y))
    {
        init(); // a NaN or overflow must not stay in the filter memory
        return 0.0;
    }
    if ((y > 0.0 && y < gateHigh) || (y < 0.0 && y > gateLow))
        y = 0.0;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}
