/*
 * Checks a random generator that steps a caller-held seed as seed x 16807 mod 2^31 - 1 and returns
 * values through a 32-entry shuffle table. The tests compare it with fixed draws, a long-run state
 * and, call for call, a 64-bit reference version of the same steps. Further tests cover when the
 * table is rebuilt, the output range, extreme seeds and independence between instances. Each
 * generator keeps its own table, while the seed lives with the caller and is updated on every
 * call.
 */
#include "dsp/random_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace
{

// 2^31 - 1.
constexpr int64_t kModulus = 2147483647;

// Independent re-derivation: the same shuffled generator, stepped in 64-bit arithmetic.
class ReferenceGenerator
{
public:
    double uniform(int32_t& seed)
    {
        int64_t s;
        // The table is rebuilt on a seed of zero or below, or on the first call, when last_ is
        // still 0.
        if (seed <= 0 || last_ == 0)
        {
            // Negating in 64 bits keeps INT32_MIN from overflowing; its magnitude 2^31 reduces to
            // 1 here, so it starts like -1.
            s = -static_cast<int64_t>(seed) % kModulus;
            // A result of 0 would stay 0 under multiplication, so it is replaced by 1.
            if (s < 1)
                s = 1;
            // Forty steps: the first eight are discarded and the last 32 fill the table from index
            // 31 down to 0.
            for (int j = 39; j >= 0; --j)
            {
                // A state below 2^31 times 16807 fits easily in 64 bits.
                s = s * 16807 % kModulus;
                if (j < 32)
                    table_[j] = s;
            }
            last_ = table_[0];
        }
        else
        {
            s = seed;
        }
        // Each draw advances the seed by exactly one step.
        s = s * 16807 % kModulus;
        seed = static_cast<int32_t>(s);
        // last_ is at most 2^31 - 2, so dividing by 2^26 gives an index from 0 to 31.
        const int64_t j = last_ / 67108864;
        // Returns the value stored earlier in that slot and stores the new state in its place: the
        // shuffle.
        last_ = table_[j];
        table_[j] = s;
        const double r = static_cast<double>(last_) * 4.656612875245797e-10;
        // The clamp keeps the result below 1.
        return r > 0.99999988 ? 0.99999988 : r;
    }

private:
    int64_t table_[32] = {};
    int64_t last_ = 0;
};

} // namespace

TEST(RandomGenerator, FirstDrawsFromSeedMinusOne)
{
    CRandomGenerator rng;
    int32_t seed = -1;
    const struct
    {
        double value;
        int32_t seed;
    } expected[] = {{0.41599935685098144, 530511967},
                    {0.09196489075755929, 2110010672},
                    {0.7564104859514211, 1551901393},
                    {0.5297001933351626, 1617819336}};
    for (const auto& e : expected)
    {
        EXPECT_DOUBLE_EQ(rng.uniform(seed), e.value);
        EXPECT_EQ(seed, e.seed);
    }
}

TEST(RandomGenerator, SeedFollowsThePublishedMinimalStandardSequence)
{
    // From state 1, the 10000th state of the minimal standard generator is 1043618065. A seed of -1
    // takes 40 steps to fill the table and one per draw after that.
    CRandomGenerator rng;
    int32_t seed = -1;
    // 9960 draws leave the seed at state 10000.
    for (int i = 0; i < 10000 - 40; ++i)
        rng.uniform(seed);
    EXPECT_EQ(seed, 1043618065);
}

TEST(RandomGenerator, MatchesTheReferenceCallForCall)
{
    // Includes the largest magnitudes a negative seed can have.
    for (int32_t start : {-1, -47, -155, -245, -123456789, -2147483646, INT32_MIN})
    {
        CRandomGenerator rng;
        ReferenceGenerator ref;
        int32_t seed = start;
        int32_t refSeed = start;
        for (int i = 0; i < 3000; ++i)
        {
            ASSERT_EQ(rng.uniform(seed), ref.uniform(refSeed)) << "seed " << start << " draw " << i;
            ASSERT_EQ(seed, refSeed);
        }
    }
}

TEST(RandomGenerator, FreshGeneratorStartsFromStateOneForSeedsOneSevenZeroAndMinusOne)
{
    CRandomGenerator first;
    int32_t firstSeed = -1;
    const double firstValue = first.uniform(firstSeed);
    // On a fresh generator, 1 and 7 are negated and clamped to 1, and 0 becomes 1, so all three
    // start like -1.
    for (int32_t start : {1, 7, 0})
    {
        CRandomGenerator rng;
        int32_t seed = start;
        EXPECT_EQ(rng.uniform(seed), firstValue) << start;
        EXPECT_EQ(seed, firstSeed) << start;
    }
}

TEST(RandomGenerator, NegativeSeedRestartsTheSequenceWhateverCameBefore)
{
    CRandomGenerator rng;
    int32_t seed = -245;
    std::vector<double> draws;
    for (int i = 0; i < 1024; ++i)
        draws.push_back(rng.uniform(seed));

    // A positive seed advances the table without rebuilding it; returning to -245 rebuilds it and
    // repeats the draws.
    int32_t other = 12345;
    for (int i = 0; i < 77; ++i)
        rng.uniform(other);

    seed = -245;
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(rng.uniform(seed), draws[i]) << i;
}

TEST(RandomGenerator, PositiveSeedAfterTheFirstCallDrawsFromTheTable)
{
    CRandomGenerator rng;
    ReferenceGenerator ref;
    int32_t seed = -3;
    int32_t refSeed = -3;
    for (int i = 0; i < 5; ++i)
        ref.uniform(refSeed), rng.uniform(seed);

    CRandomGenerator fresh;
    int32_t freshSeed = -7;
    const double rebuilt = fresh.uniform(freshSeed);

    seed = 7;
    refSeed = 7;
    const double value = rng.uniform(seed);
    EXPECT_EQ(value, ref.uniform(refSeed));
    // A table freshly rebuilt from 7 would give a different value than the shuffled table left by
    // five earlier draws.
    EXPECT_NE(value, rebuilt);
    // 7 x 16807 = 117649.
    EXPECT_EQ(seed, 7 * 16807); // one step of the congruential sequence, no rebuild
}

TEST(RandomGenerator, ResultsStayInsideTheOpenUnitInterval)
{
    CRandomGenerator rng;
    int32_t seed = -99;
    double lowest = 1.0;
    double highest = 0.0;
    for (int i = 0; i < 200000; ++i)
    {
        const double r = rng.uniform(seed);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
        ASSERT_GE(seed, 1);
        ASSERT_LE(seed, 2147483646);
    }
    // The smallest possible result comes from state 1.
    EXPECT_GE(lowest, 4.656612875245797e-10);
    EXPECT_LE(highest, CRandomGenerator::kMaxResult);
    EXPECT_GT(highest, 0.9999);
}

TEST(RandomGenerator, ExtremeSeedsNeitherOverflowNorStickAtZero)
{
    // The most negative seed starts like -1 (its magnitude is 2^31, one above the modulus).
    CRandomGenerator a, b;
    int32_t seedA = INT32_MIN;
    int32_t seedB = -1;
    EXPECT_EQ(a.uniform(seedA), b.uniform(seedB));
    EXPECT_EQ(seedA, seedB);

    // A multiple of the modulus would be the sequence's fixed point 0: it starts from 1 instead.
    for (int32_t start : {-2147483647, 2147483647})
    {
        CRandomGenerator rng;
        int32_t seed = -1;
        rng.uniform(seed);
        // For these starts every draw is expected to stay above 0 and every seed at or above 1.
        seed = start;
        for (int i = 0; i < 100; ++i)
        {
            EXPECT_GT(rng.uniform(seed), 0.0) << start;
            EXPECT_GE(seed, 1) << start;
        }
    }
}

TEST(RandomGenerator, GeneratorsShareNoState)
{
    // Two users drawing at once, on two threads, each get exactly the single-user sequence.
    auto run = [](int32_t start, std::vector<double>& out)
    {
        CRandomGenerator rng;
        int32_t seed = start;
        for (double& v : out)
            v = rng.uniform(seed);
    };
    std::vector<double> left(20000), right(20000), leftAlone(20000);
    std::thread t1(run, -245, std::ref(left));
    std::thread t2(run, -155, std::ref(right));
    t1.join();
    t2.join();
    run(-245, leftAlone);
    EXPECT_EQ(left, leftAlone);

    CRandomGenerator a, b;
    int32_t seedA = -245, seedB = -155;
    // Interleaving two generators on one thread must not change either sequence.
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_EQ(a.uniform(seedA), leftAlone[i]);
        b.uniform(seedB);
    }
}
