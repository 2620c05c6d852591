/*
 * Designs the second-order coupling filter from a table of two-capacitor networks with a fixed 100
 * kΩ resistor. The volume pot scales only the numerator, so the high-frequency gain equals the
 * clamped pot value. init only forwards to design, and the constructor designs type 0.
 */
#include "dsp/stage_filter_b.h"

#include <algorithm>

namespace
{

struct Network
{
    double ca, cb; // farads
    double rf;     // ohms
};

constexpr double kR = 100e3; // ohms

constexpr Network kNetworks[CStageFilterB::kTypeCount] = {
    {100e-9, 100e-9, 100e3}, // 0
    {470e-9, 470e-9, 100e3}, // 1
    {680e-9, 680e-9, 100e3}, // 2
    {1e-6, 1e-6, 100e3},     // 3
    {100e-9, 100e-9, 100e3}, // 4
    {100e-9, 100e-9, 100e3}, // 5
    {100e-9, 100e-9, 100e3}, // 6
    {100e-9, 100e-9, 100e3}, // 7
    {100e-9, 100e-9, 100e3}, // 8
    {1e-6, 100e-9, 100e3},   // 9
    {100e-9, 100e-9, 100e3}, // 10
    {10e-6, 100e-9, 100e3},  // 11
    {1e-6, 100e-9, 100e3},   // 12
    {100e-9, 100e-9, 100e3}, // 13
    {100e-9, 100e-9, 100e3}, // 14
    {1e-6, 100e-9, 100e3},   // 15
    {1e-6, 100e-9, 150e3},   // 16
};

} // namespace

CStageFilterB::CStageFilterB(double /*unused*/, int sampleRate, int channel)
    : CCircuitBiquad(channel, kOutputGain)
{
    design(0, 0, 0.999, sampleRate);
}

void CStageFilterB::init(int type, int capFlag, double volumePot, int sampleRate)
{
    design(type, capFlag, volumePot, sampleRate);
}

void CStageFilterB::design(int type, int capFlag, double volumePot, int sampleRate)
{
    type_ = type;
    if (type < 0 || type >= kTypeCount)
    {
        silence();
        return;
    }
    const Network& net = kNetworks[type];
    const double m = capFlag == 1 ? 2.0 : 1.0;
    const double ca = net.ca * m, cb = net.cb * m;
    // The pot is kept within [0.01, 0.999]; a NaN pot fails both comparisons and ends as 0.01.
    const double p = std::min(0.999, std::max(0.01, volumePot));
    AnalogPrototype proto{};
    // Type 0 with the flag at 0: d2 = 100 nF · 100 nF · 100 kΩ · 100 kΩ = 1e-4 and d1 = 0.02 +
    // 0.01 = 0.03; capFlag 1 makes these 4e-4 and 0.06.
    proto.n2 = ca * cb * kR * net.rf * p;
    proto.d2 = ca * cb * kR * net.rf;
    proto.d1 = (ca + cb) * kR + ca * net.rf;
    proto.d0 = 1.0;
    applyBilinear(proto, sampleRate);
}

void CStageFilterB::setDefaults()
{
    clearAll(kOutputGain);
}
