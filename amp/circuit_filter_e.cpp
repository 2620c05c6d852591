/*
 * Designs filter E's shelving network: for a designed shelf type it builds both the sampled
 * impulse and the bilinear biquad, and the constructor applies type 0.
 */
#include "amp/circuit_filter_e.h"

#include "amp/circuit_filter_prototypes.h"

#include <stdexcept>

CCircuitFilterE::CCircuitFilterE(int sampleRate) : CCircuitFilterReal(kOutputGain, kIirFloor)
{
    if (!design(0, sampleRate))
        throw std::invalid_argument("circuit filter E: sample rate must be positive");
}

bool CCircuitFilterE::design(int type, int sampleRate)
{
    if (sampleRate <= 0)
        return false;
    const circuit_prototypes::Shelf s = circuit_prototypes::shelfOfType(type);
    // For other types, `impulse` and outputGain stay, but the biquad still takes the shelf's
    // coefficients.
    if (s.designed)
    {
        for (int k = 0; k < kIrLength / 2; ++k)
            setBinsCubic(k, 0, 0, s.h, s.e, 0, 0, s.g, s.f, kIrLength, sampleRate);
        buildImpulse(kIrLength, 1.75);
        outputGain_ = kOutputGain;
    }
    updateImpulse();
    setBilinearFirstOrder(s.h, s.e, s.g, s.f, sampleRate);
    return true;
}
