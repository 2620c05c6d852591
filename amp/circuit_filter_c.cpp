/*
 * Constructs filter C on band type 0 and throws if that design is refused.
 */
#include "amp/circuit_filter_c.h"

#include <stdexcept>

CCircuitFilterC::CCircuitFilterC(int sampleRate) : CBandCircuitFilter(kOutputGain)
{
    if (!design(0, sampleRate))
        throw std::invalid_argument("circuit filter C: sample rate must be positive");
}
