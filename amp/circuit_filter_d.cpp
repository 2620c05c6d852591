/*
 * Designs filter D's shelving network with a randomly phased convolution impulse. drawPhasedBins
 * fills the design bins from a locally seeded generator, buildImpulse turns them into taps, and
 * the biquad takes the unphased bilinear coefficients of the same shelf. The constructor applies
 * type 0 with no spread.
 */
#include "amp/circuit_filter_d.h"

#include "amp/circuit_filter_prototypes.h"
#include "dsp/random_generator.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

CCircuitFilterD::CCircuitFilterD(int sampleRate) : CCircuitFilterReal(kOutputGain, kIirFloor)
{
    if (!design(0, sampleRate, 0.0, kDefaultSeed))
        throw std::invalid_argument("circuit filter D: sample rate must be positive");
}

bool CCircuitFilterD::design(int type, int sampleRate, double width, int seed)
{
    if (sampleRate <= 0 || !std::isfinite(width))
        return false;
    const circuit_prototypes::Shelf s = circuit_prototypes::shelfOfType(type);
    // For other types, `impulse` and outputGain stay as they were, but the biquad still takes the
    // shelf's coefficients.
    if (s.designed)
    {
        drawPhasedBins(s.h, s.e, s.g, s.f, sampleRate, width, seed);
        buildImpulse(kIrLength, 1.75);
        outputGain_ = kOutputGain;
    }
    updateImpulse();
    setBilinearFirstOrder(s.h, s.e, s.g, s.f, sampleRate);
    return true;
}

void CCircuitFilterD::drawPhasedBins(double h, double e, double g, double f, int sampleRate,
                                     double width, int seed)
{
    // Local state: designs on different threads, or in any order, draw the same phases.
    CRandomGenerator generator;
    int32_t state = seed;
    constexpr double kPi = kTwoPi / 2;
    for (int i = 0; i < kIrLength / 2; ++i)
    {
        const double u = generator.uniform(state);
        // With width 0, every phase is 0 and the bins equal the plain cubic response. With width
        // 0.5 and u = 0.75, the phase is pi/4.
        const double phase = (2 * u - 1) * width * kPi;
        setBinsCubic(i, 0, 0, h, e, 0, 0, g, f, kIrLength, sampleRate, phase);
    }
}
