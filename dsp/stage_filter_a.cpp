/*
 * Designs first-order coupling filters from a table of RC networks, one per circuit type, and
 * hands each as an s-domain prototype to applyBilinear at the given sample rate. Types 0 to 16
 * give C·rN·s/(C·rD·s + 1); type 17 gives a low-pass.
 */
#include "dsp/stage_filter_a.h"

namespace
{

struct Network
{
    double c;  // farads
    double rN; // ohms: N1 = C * rN
    double rD; // ohms: D1 = C * rD
};

constexpr double kRLowPass = 1000.0; // type 17: H(s) = 1 / (C * 1 kOhm * s + 1)

constexpr Network kNetworks[CStageFilterA::kTypeCount] = {
    {100e-9, 100e3, 110e3},   // 0
    {47e-9, 100e3, 107.5e3},  // 1
    {1e-6, 100e3, 110e3},     // 2
    {120e-9, 100e3, 108.2e3}, // 3
    {100e-9, 100e3, 108.2e3}, // 4
    {100e-9, 100e3, 108.2e3}, // 5
    {100e-9, 100e3, 108.2e3}, // 6
    {47e-9, 100e3, 107.5e3},  // 7
    {100e-9, 100e3, 108.2e3}, // 8
    {1e-6, 100e3, 108.2e3},   // 9
    {100e-9, 100e3, 108.2e3}, // 10
    {1e-6, 100e3, 110e3},     // 11
    {100e-9, 100e3, 108.2e3}, // 12
    {100e-9, 100e3, 110e3},   // 13
    {100e-9, 100e3, 110e3},   // 14
    {100e-9, 100e3, 108.2e3}, // 15
    {100e-9, 100e3, 108.2e3}, // 16
    {220e-9, 0.0, kRLowPass}, // 17
};

} // namespace

CStageFilterA::CStageFilterA(int sampleRate, int channel) : CCircuitBiquad(channel, kOutputGain)
{
    design(0, 0, sampleRate);
}

void CStageFilterA::design(int type, int capFlag, int sampleRate)
{
    type_ = type;
    if (type < 0 || type >= kTypeCount)
    {
        silence();
        return;
    }
    const Network& net = kNetworks[type];
    // Only a capFlag of exactly 1 doubles the capacitor, which halves the corner frequency.
    const double c = capFlag == 1 ? 2.0 * net.c : net.c;
    AnalogPrototype proto{};
    // Type 0: n1 = 100 nF · 100 kΩ = 0.01 and d1 = 0.011, so the high-frequency gain is 0.01/0.011
    // ≈ 0.91 and the corner is 1/(2π·0.011) ≈ 14.5 Hz.
    proto.n1 = c * net.rN;
    proto.n0 = type == 17 ? 1.0 : 0.0;
    proto.d1 = c * net.rD;
    proto.d0 = 1.0;
    applyBilinear(proto, sampleRate);
}

void CStageFilterA::setDefaults()
{
    clearAll(kOutputGain);
}
