// Uniform random numbers in (0, 1): the minimal standard congruential generator (multiplier 16807,
// modulus 2^31 - 1, by Schrage's method) behind a 32-entry Bays-Durham shuffle.
//
// Each user owns its generator, so instances on different threads never share the shuffle state.
// A negative seed rebuilds the table, so a design that starts from one always draws the same values.
#pragma once

#include <cstdint>

class CRandomGenerator
{
public:
    static constexpr double kMaxResult = 0.99999988;

    // The next number; `seed` is the caller's congruential state and is replaced by its successor
    // (1 .. 2^31 - 2). A seed of 0 or below, or the first call, (re)builds the shuffle table.
    double uniform(int32_t& seed);

private:
    static constexpr int kTableSize = 32;

    int32_t shuffleTable_[kTableSize] = {};
    int32_t lastValue_ = 0; // 0 until the table is first built
};
