#include "dsp/all_pass_delay.h"

#include <cmath>

double CAllPassDelay::process(double x)
{
    const double d = buffer[readIndex];
    double y = (readIndex == writeIndex) ? x : (1.0 - gain * gain) * d - gain * x;
    double stored = gain * d + x;
    if (!std::isfinite(y) || !std::isfinite(stored))
    {
        silencePending(); // a NaN or overflow must not recirculate
        y = 0.0;
        stored = 0.0;
    }
    else
    {
        // The stored value recirculates, so it is flushed like the output.
        if (std::fabs(y) < kFlushLevel)
            y = 0.0;
        if (std::fabs(stored) < kFlushLevel)
            stored = 0.0;
    }
    output = y;
    buffer[writeIndex] = stored;
    advance();
    return y;
}
