/*
 * Turns a gain stage's component values into biquad coefficients. design looks up the type's
 * network, clamps the pot and forms the analog prototype, which applyBilinear converts at the
 * given rate. An out-of-range type silences the filter instead. The constructor and init both go
 * through design.
 */
#include "dsp/dist_gain_filter.h"

#include <algorithm>

namespace
{

struct GainNetwork
{
    double r1;    // ohms
    double r5;    // ohms
    bool largeCa; // Ca = 150 nF instead of C
};

// Indexed by type; types 0/9, 1/3/8 and 2/6/10 share a network.
constexpr GainNetwork kNetworks[CDistGainFilter::kTypeCount] = {
    {1000.0, 110000.0, false}, // 0
    {820.0, 108200.0, false},  // 1
    {1000.0, 108200.0, false}, // 2
    {820.0, 108200.0, false},  // 3
    {820.0, 107500.0, true},   // 4
    {560.0, 108200.0, false},  // 5
    {1000.0, 108200.0, false}, // 6
    {820.0, 110000.0, false},  // 7
    {820.0, 108200.0, false},  // 8
    {1000.0, 110000.0, false}, // 9
    {1000.0, 108200.0, false}, // 10
};

constexpr double kPotOhms = 100000.0;
constexpr double kR4 = 100000.0;

} // namespace

CDistGainFilter::CDistGainFilter(double /*unused*/, int sampleRate, int channel)
    : CCircuitBiquad(channel, kOutputGain)
{
    design(0, 0, 0, 0.999, sampleRate);
}

void CDistGainFilter::init(int type, int capFlagA, int capFlagB, double gainPot, int sampleRate)
{
    design(type, capFlagA, capFlagB, gainPot, sampleRate);
}

void CDistGainFilter::design(int type, int capFlagA, int capFlagB, double gainPot, int sampleRate)
{
    type_ = type;
    if (type < 0 || type >= kTypeCount)
    {
        silence();
        return;
    }
    const GainNetwork& net = kNetworks[type];
    // Clamping keeps both pot halves above zero: gainPot 2 gives P = 99900 and Q = 100 ohms,
    // gainPot 0 gives P = 1000 and Q = 99000.
    const double p = std::min(0.999, std::max(0.01, gainPot));
    const double P = kPotOhms * p;
    const double Q = kPotOhms * (1.0 - p);

    double c = capFlagA == 1 ? 200e-9 : 100e-9;
    if (capFlagB == 1)
        c = c * 0.1;
    double ca = c;
    if (net.largeCa)
    {
        // Only a network flagged largeCa gets its own Ca, under the same flags: capFlagA 1 with
        // capFlagB 1 gives 300 nF x 0.1 = 30 nF.
        ca = capFlagA == 1 ? 300e-9 : 150e-9;
        if (capFlagB == 1)
            ca = ca * 0.1;
    }

    AnalogPrototype proto{};
    // n1 and n0 stay zero from the value-initialized prototype, so only the numerator's
    // second-order term is set.
    proto.n2 = ca * c * kR4 * (P + net.r1);
    proto.d2 = ca * c * (Q * (P + net.r1) + (kR4 + net.r1) * net.r5);
    proto.d1 = ca * (P + net.r1 + net.r5) + c * (kR4 + net.r1);
    proto.d0 = 1.0;
    applyBilinear(proto, sampleRate);
}

void CDistGainFilter::setDefaults()
{
    clearAll(kOutputGain);
}
