#include "dsp/random_generator.h"

namespace
{

constexpr int32_t kModulus = 2147483647; // 2^31 - 1
constexpr int32_t kMultiplier = 16807;
constexpr int32_t kSchrageQ = 127773;            // kModulus / kMultiplier
constexpr int32_t kSchrageR = 2836;              // kModulus % kMultiplier
constexpr int32_t kBucketDivisor = 67108864;     // 1 + (kModulus - 1) / 32: value -> table slot
constexpr double kScale = 4.656612875245797e-10; // nearest double to 1 / kModulus

// 16807 * s mod (2^31 - 1) for s in 1 .. 2^31 - 2, without leaving 32 bits.
int32_t step(int32_t s)
{
    const int32_t k = s / kSchrageQ;
    s = kMultiplier * (s - k * kSchrageQ) - kSchrageR * k;
    return s < 0 ? s + kModulus : s;
}

// Brings a starting state into 1 .. 2^31 - 2: 0 and multiples of the modulus are the sequence's
// fixed point (every later value 0), so they start from 1 like a seed of 0 does.
int32_t startState(int64_t s)
{
    s %= kModulus;
    return s < 1 ? 1 : static_cast<int32_t>(s);
}

} // namespace

double CRandomGenerator::uniform(int32_t& seed)
{
    int32_t s;
    if (seed <= 0 || lastValue_ == 0)
    {
        s = startState(-static_cast<int64_t>(seed)); // in 64 bits: -INT32_MIN does not fit in 32
        for (int j = kTableSize + 7; j >= 0; --j)
        { // the first eight steps only warm up
            s = step(s);
            if (j < kTableSize)
                shuffleTable_[j] = s;
        }
        lastValue_ = shuffleTable_[0];
    }
    else
    {
        s = startState(seed);
    }

    s = step(s);
    seed = s;

    const int j = lastValue_ / kBucketDivisor;
    lastValue_ = shuffleTable_[j];
    shuffleTable_[j] = s;

    const double r = lastValue_ * kScale;
    return r > kMaxResult ? kMaxResult : r;
}
