// The bright filters' networks: a 1 MOhm volume pot at position c with a coupling capacitor and,
// for the "Bright" types, a bright capacitor scaled by the brightness.
#pragma once

#include "dsp/circuit_biquad.h"

namespace bright_filter_circuits
{

static constexpr int kTypeCount = 9; // 0 .. 8
static constexpr int kPotOnlyType = 6;

static constexpr double kPotMin = 0.01;
static constexpr double kPotMax = 0.999;
// The "Brightness" control's range: inside it every network is stable.
static constexpr double kBrightnessMin = 0.5;
static constexpr double kBrightnessMax = 2.0;

double clampPot(double gainPot);
double clampBrightness(double brightness);

// Types 1, 3 and 5 are first-order networks and take the first-order bilinear map.
bool isFirstOrder(int type);
// Types 0 .. 5, 7 and 8 have a network; 6 is the pot alone.
bool hasNetwork(int type);

// The full filter's network of `type` (hasNetwork) from its components, c the clamped pot.
AnalogPrototype circuit(int type, double brightness, double c);
// The economy filter's network: the same except type 4's 220 pF coupling capacitor.
AnalogPrototype economyCircuit(int type, double brightness, double P);

} // namespace bright_filter_circuits
