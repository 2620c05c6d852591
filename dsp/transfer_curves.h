// The shapers' built-in transfer curves: read-only data, referred to and never copied.
// Point i of a 101-point curve belongs to input -1 + 0.02*i; of the 51-point curve, -1 + 0.04*i.
// Values are made by tools/make_transfer_curves.py (see dsp/transfer_curves.cpp).
#pragma once

namespace TransferCurves
{

constexpr int kPoints = 101;
constexpr int kPowerAmpPoints = 51;

extern const double kDistClipCurves[4][kPoints]; // curves 1 and 2 are the same fold-back curve
extern const double kLowGainCurves[2][kPoints];
extern const double kMidGainCurves[3][kPoints];
extern const double kHighGainCurves[3][kPoints];
extern const double kUltraGainCurves[3][kPoints];
extern const double kPowerAmpCurve[kPowerAmpPoints];

} // namespace TransferCurves
