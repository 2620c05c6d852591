// Mono first-order shelving network of the full engine, one object per channel. Its convolution
// path turns every design bin by a random phase of spread width*pi drawn from a seeded generator,
// so that a pair designed with different seeds shares the magnitude response but not the phase;
// its biquad path has no random phase. The caller chooses the path per sample.
#pragma once

#include "amp/circuit_filter_real.h"

class CCircuitFilterD : public CCircuitFilterReal
{
public:
    static constexpr double kOutputGain = 0.924;
    static constexpr double kIirFloor = 1e-12;
    static constexpr int kDefaultSeed = -47;

    // Throws std::invalid_argument for a sampleRate <= 0.
    explicit CCircuitFilterD(int sampleRate);

    // Shelf types 0-4, 6, 8, 10-12 replace `impulse` (1024 draws, phase (2u - 1)*width*pi per
    // bin); other codes keep it and make the biquad 0 / 1. The draws come from a generator local
    // to this call, started from `seed` (a negative seed as its magnitude, any other from 1), so
    // the result depends on the arguments only. Refuses (false, no change) a sampleRate <= 0 or a
    // width that is not finite.
    bool design(int type, int sampleRate, double width, int seed);

private:
    void drawPhasedBins(double h, double e, double g, double f, int sampleRate, double width,
                        int seed);
};
