// Preamplifier stages of the "UHG2Amp" model: three curves.
#pragma once

#include "dsp/preamp_shaper.h"

class CUltraGainShaper : public CPreampShaper<TransferCurves::kUltraGainCurves>
{
};
