// Preamplifier stages of the "HG2Amp" model: three curves.
#pragma once

#include "dsp/preamp_shaper.h"

class CHighGainShaper : public CPreampShaper<TransferCurves::kHighGainCurves>
{
};
