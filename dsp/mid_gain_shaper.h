// Preamplifier stages of the "MG2Amp" model: three curves.
#pragma once

#include "dsp/preamp_shaper.h"

class CMidGainShaper : public CPreampShaper<TransferCurves::kMidGainCurves>
{
};
