/*
 * Designs the first-order high-pass coupling filter from a per-type RC table as H(s) =
 * C·rN·s/(C·rD·s + 1): rN/rD sets the high-frequency gain and C·rD the corner. applyBilinear
 * converts it at the sample rate.
 */
#include "dsp/stage_filter_c.h"

namespace
{

struct Network
{
    double c;  // farads
    double rN; // ohms: N1 = C * rN
    double rD; // ohms: D1 = C * rD
};

constexpr Network kNetworks[CStageFilterC::kTypeCount] = {
    {100e-9, 100e3, 139e3}, // 0
    {470e-9, 100e3, 133e3}, // 1
    {1e-6, 100e3, 136e3},   // 2
    {120e-9, 100e3, 133e3}, // 3
    {100e-9, 100e3, 133e3}, // 4
    {100e-9, 100e3, 133e3}, // 5
    {100e-9, 82e3, 115e3},  // 6
    {100e-9, 100e3, 133e3}, // 7
    {100e-9, 100e3, 133e3}, // 8
    {1e-6, 100e3, 139e3},   // 9
    {100e-9, 100e3, 139e3}, // 10
    {10e-6, 100e3, 133e3},  // 11
    {10e-6, 41e3, 80e3},    // 12
    {1e-6, 47e3, 86e3},     // 13
    {10e-6, 47e3, 86e3},    // 14
    {1e-6, 100e3, 139e3},   // 15
    {1e-6, 100e3, 139e3},   // 16
    {47e-9, 4.7e3, 4.7e3},  // 17
};

} // namespace

CStageFilterC::CStageFilterC(int sampleRate, int channel) : CCircuitBiquad(channel, kOutputGain)
{
    design(0, 0, sampleRate);
}

void CStageFilterC::design(int type, int capFlag, int sampleRate)
{
    // type_ keeps even an out-of-range value, while the filter goes silent.
    type_ = type;
    if (type < 0 || type >= kTypeCount)
    {
        silence();
        return;
    }
    const Network& net = kNetworks[type];
    const double c = capFlag == 1 ? 2.0 * net.c : net.c;
    AnalogPrototype proto{};
    // Type 17: rN = rD gives unity gain above a corner of 1/(2π · 47 nF · 4.7 kΩ) ≈ 720 Hz. n0
    // stays 0 from the value-initialised prototype.
    proto.n1 = c * net.rN;
    proto.d1 = c * net.rD;
    proto.d0 = 1.0;
    applyBilinear(proto, sampleRate);
}

void CStageFilterC::setDefaults()
{
    clearAll(kOutputGain);
}
