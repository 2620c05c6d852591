#include "dsp/delay_line.h"

double CDelayLine::stopNonFinite()
{
    silencePending();
    return 0.0;
}
