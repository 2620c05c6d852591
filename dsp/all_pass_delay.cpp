#include "dsp/all_pass_delay.h"

double CAllPassDelay::stopNonFinite()
{
    silencePending();
    return 0.0;
}
