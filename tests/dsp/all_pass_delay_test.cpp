/*
 * Checks CAllPassDelay against its recurrence: each step stores gain times the delayed value plus
 * the input, and outputs (1 - gain²) times the delayed value minus gain times the input. The tests
 * cover the impulse response, a zero delay, flushing of tiny recirculating values, reset on
 * non-finite input, long runs that wrap the buffer, and which gains bound the loop. At those gains
 * processRun must match per-sample process. ProbedAllPass reads the stored buffer to check what
 * recirculates.
 */
#include "dsp/all_pass_delay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "dsp/loop_bound.h"

#include "filter_test_signals.h"

namespace
{

// Exposes the stored values so the test can check what recirculates.
class ProbedAllPass : public CAllPassDelay
{
public:
    using CAllPassDelay::CAllPassDelay;
    // False if any stored value is nonzero yet smaller in magnitude than kFlushLevel.
    bool storesOnlyNormalOrZero() const
    {
        for (double v : buffer)
            if (v != 0.0 && std::fabs(v) < kFlushLevel)
                return false;
        return true;
    }
    double largestStored() const
    {
        double largest = 0.0;
        for (double v : buffer)
            largest = std::max(largest, std::fabs(v));
        return largest;
    }
};

} // namespace

TEST(AllPassDelay, ImpulseSequence)
{
    CAllPassDelay allPass(44100, 2, 0.5);
    // Delay 2, gain 0.5: the impulse gives -0.5 and stores 1. Two steps later that 1 returns,
    // giving (1 - 0.25) · 1 = 0.75 and storing 0.5, and each later even step halves again.
    const std::vector<double> expected{-0.5, 0, 0.75, 0, 0.375, 0, 0.1875, 0, 0.09375};
    for (size_t n = 0; n < expected.size(); ++n)
        EXPECT_EQ(allPass.process(n == 0 ? 1.0 : 0.0), expected[n]) << n;
}

TEST(AllPassDelay, ZeroDelayPassesInput)
{
    CAllPassDelay allPass(44100, 0, 0.5);
    for (double x : {1.0, -0.25, 3.0})
        EXPECT_EQ(allPass.process(x), x);
}

TEST(AllPassDelay, StoredValueIsFlushedLikeTheOutput)
{
    // With gain 0.5 and one sample of delay, the stored value halves every step, so within 400
    // steps it must fall under the flush level and be held as 0.
    ProbedAllPass allPass(1000, 1, 0.5);
    allPass.process(1.0);
    for (int n = 0; n < 400; ++n)
    {
        allPass.process(0.0);
        ASSERT_TRUE(allPass.storesOnlyNormalOrZero()) << n;
    }
    EXPECT_EQ(allPass.getOutput(), 0.0);
}

TEST(AllPassDelay, NonFiniteInputResetsTheLine)
{
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()})
    {
        CAllPassDelay allPass(1000, 2, 0.5);
        allPass.process(1.0);
        EXPECT_EQ(allPass.process(bad), 0.0);
        // The earlier 1.0 would have come back two steps later. After the reset only zeros follow,
        // and a new impulse gives -0.5 as in a fresh section.
        for (int n = 0; n < 20; ++n)
            ASSERT_EQ(allPass.process(0.0), 0.0);
        EXPECT_EQ(allPass.process(1.0), -0.5);
    }
}

TEST(AllPassDelay, LongRunsFollowTheRecurrence)
{
    // 100 Hz: a 200-slot buffer, so 3000 samples pass over it many times. 300 is clamped to 199.
    for (const auto& [delay, used] : {std::pair{1.0, 1}, {13.0, 13}, {199.0, 199}, {300.0, 199}})
    {
        CAllPassDelay allPass(100, delay, 0.7);
        std::vector<double> stored(3000);
        for (size_t n = 0; n < stored.size(); ++n)
        {
            const double x = std::sin(0.37 * static_cast<double>(n)) + 0.25;
            // Reference model: d is what was stored `used` steps earlier, and 0 while the line
            // fills. Exact equality needs the section to evaluate these expressions in this order.
            const double d = n >= static_cast<size_t>(used) ? stored[n - used] : 0.0;
            stored[n] = 0.7 * d + x;
            const double y = (1.0 - 0.7 * 0.7) * d - 0.7 * x;
            ASSERT_EQ(allPass.process(x), y) << "delay " << delay << ", sample " << n;
        }
    }
}

// A section whose gain reaches 1 stores its fed-back share through the bound; every other
// section, however slow, as its recurrence says.
TEST(AllPassDelay, OnlyLoopsAtGainOneOrMoreRunBounded)
{
    const struct
    {
        double delay, gain;
        bool bounded;
    } cases[] = {{225.0, -0.5997910762555093, false}, // the product's all-passes
                 {1000.0, 0.999, false},
                 {50.0, 1.0, true},
                 {50.0, -1.5, true},
                 {0.0, 0.5, false}};
    for (const auto& c : cases)
    {
        CAllPassDelay allPass(1000, c.delay, c.gain);
        EXPECT_EQ(allPass.isLoopBounded(), c.bounded) << c.delay << " samples, gain " << c.gain;
    }
}

// Past gain 1 full-scale noise keeps the stored values within the input plus the ceiling, so the
// output stays finite and bounded, one sample at a time or in runs.
TEST(AllPassDelay, AtGainOneOrMoreTheSectionStaysBounded)
{
    for (double gain : {1.0, -1.0, 1.5, -4.0})
    {
        SCOPED_TRACE(testing::Message() << "gain " << gain);
        ProbedAllPass one(1000, 23.0, gain);
        CAllPassDelay run(1000, 23.0, gain);
        const std::vector<double> x = filter_test::noise(60000, 1.0, 4);
        std::vector<double> y(x.size());
        // This copy takes 300-sample runs, and the per-sample copy below must reproduce it bit for
        // bit.
        for (size_t first = 0; first < x.size(); first += 300)
            run.processRun(x.data() + first, y.data() + first, 300);
        const double storedLimit = 1.0 + loop_bound::kCeiling;
        for (size_t n = 0; n < x.size(); ++n)
        {
            const double expected = one.process(x[n]);
            ASSERT_EQ(y[n], expected) << n;
            ASSERT_TRUE(std::isfinite(expected));
            // The bound takes inputs within 1 and stored values within storedLimit, giving |1 -
            // g²| · storedLimit + |g|. For gain -4 that is 15 · storedLimit + 4.
            ASSERT_LE(std::fabs(expected),
                      std::fabs(1.0 - gain * gain) * storedLimit + std::fabs(gain))
                << n;
        }
        EXPECT_TRUE(one.storesOnlyNormalOrZero());
        EXPECT_LE(one.largestStored(), storedLimit);
    }
}
