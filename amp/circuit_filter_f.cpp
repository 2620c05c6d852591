/*
 * Constructs filter F on band type 0 and throws if that design is refused.
 */
#include "amp/circuit_filter_f.h"

#include <stdexcept>

CCircuitFilterF::CCircuitFilterF(int sampleRate) : CBandCircuitFilter(kOutputGain, kIirFloor)
{
    if (!design(0, sampleRate))
        throw std::invalid_argument("circuit filter F: sample rate must be positive");
}
