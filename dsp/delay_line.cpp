#include "dsp/delay_line.h"

#include <cmath>

double CDelayLine::process(double x)
{
    double y = (readIndex == writeIndex) ? x : buffer[readIndex] * gain + x;
    if (!std::isfinite(y))
    {
        silencePending(); // a NaN or overflow must not recirculate
        y = 0.0;
    }
    else if (std::fabs(y) < kFlushLevel)
    {
        y = 0.0;
    }
    output = y;
    buffer[writeIndex] = y;
    advance();
    return y;
}
