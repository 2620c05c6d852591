#include "dsp/spectrum_ring.h"
#include "dsp/spectrum_ring_complex.h"
#include "dsp/spectrum_ring_filter_cache.h"

#include <gtest/gtest.h>

#include <complex>
#include <string>

using Complex = std::complex<double>;

namespace
{

// One step per character: 'i' invalidate, 'b' beginBlock, '0'..'3' reuse of that partition, whose
// answer is written to the result as 'y' or 'n'.
std::string run(const std::string& steps)
{
    SpectrumRingFilterCache cache(4);
    std::string answers;
    for (char c : steps)
    {
        if (c == 'i')
            cache.invalidate();
        else if (c == 'b')
            cache.beginBlock();
        else
            answers += cache.reuse(c - '0') ? 'y' : 'n';
    }
    return answers;
}

struct CacheCase
{
    const char* steps;
    const char* answers;
};

class FilterCache : public ::testing::TestWithParam<CacheCase>
{
};

TEST_P(FilterCache, ReusesOnlyWhatWasTransformedFromTheCurrentTaps)
{
    EXPECT_EQ(run(GetParam().steps), GetParam().answers) << GetParam().steps;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, FilterCache,
    ::testing::Values(CacheCase{"b0b0", "ny"},       // second lap reuses
                      CacheCase{"b0b1b0b1", "nnyy"}, // per partition
                      CacheCase{"b0ib0b0", "nny"},   // a change forces a new transform
                      CacheCase{"bi0b0b0", "nny"},   // a change during the fill: not trusted
                      CacheCase{"ib0b0", "ny"},      // a change before the block is fine
                      CacheCase{"b0b0ib0", "nyn"},   // a reused partition goes stale too
                      CacheCase{"b0b1ib0b1b0b1", "nnnnyy"},
                      CacheCase{"b9b9", "nn"})); // outside the table: never reused

// Keeping the stored filter bin gives bit for bit what storing the same bin again gives.
template <class Ring>
void expectKeepingMatchesStoring()
{
    Ring storing(16, 4), keeping(16, 4);
    auto filterAt = [](int i)
    {
        return Complex(0.25 * i - 1.0, 0.5 - 0.125 * i);
    };
    auto inputAt = [](int i)
    {
        return Complex(std::sin(0.7 * i), std::cos(1.3 * i));
    };
    for (int i = 0; i < 16; ++i)
    {
        storing.process(i, inputAt(i), filterAt(i));
        keeping.process(i, inputAt(i), filterAt(i));
    }
    for (int i = 16; i < 64; ++i)
    {
        storing.process(i, inputAt(i), filterAt(i % 16));
        keeping.process(i, inputAt(i));
        ASSERT_EQ(storing.accumulator, keeping.accumulator) << i;
    }
}

TEST(SpectrumRingKeepingFilter, RealRingMatchesStoringTheSameBins)
{
    expectKeepingMatchesStoring<CSpectrumRing>();
}

TEST(SpectrumRingKeepingFilter, ComplexRingMatchesStoringTheSameBins)
{
    expectKeepingMatchesStoring<CSpectrumRingComplex>();
}

} // namespace
