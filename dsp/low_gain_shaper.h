// Preamplifier stages of the "LG2Amp" model: two curves.
#pragma once

#include "dsp/preamp_shaper.h"

class CLowGainShaper : public CPreampShaper<TransferCurves::kLowGainCurves>
{
};
