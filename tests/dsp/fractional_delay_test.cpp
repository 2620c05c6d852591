/*
 * Checks the fractional delay line, built from a sample rate, a delay in ms, a buffer length, a
 * feedback and a wet mix. Single-sample tests cover linear interpolation between neighbouring
 * slots, pass-through at delays that are zero, negative or NaN, sub-sample delays that blend in
 * the current input, feedback and wet/dry mixing with external feedback, and delay changes that
 * keep the stored samples. They also cover clamping of long delays, flushing of decaying and
 * subnormal values, and a reset on non-finite input. Swept runs and pair runs must match
 * sample-by-sample processing bit for bit, including the line's state afterwards. The last tests
 * cover the loop bound at feedback magnitude one or more, buffer resizing and clear.
 */
#include "dsp/fractional_delay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <memory>
#include <vector>

#include "dsp/loop_bound.h"
#include "common/memory_use.h"

namespace
{

// A unit impulse followed by zeros, one output per call; the line keeps its state between calls,
// so a second call continues from where the first stopped.
std::vector<double> impulseResponse(CFractionalDelay& line, int length)
{
    std::vector<double> out;
    for (int n = 0; n < length; ++n)
        out.push_back(line.process(n == 0 ? 1.0 : 0.0));
    return out;
}

} // namespace

TEST(FractionalDelay, InterpolatesBetweenNeighbours)
{
    CFractionalDelay line(44100, 1.0, 88200, 0.0, 1.0);
    // 1 ms at 44100 is 44.1 samples, and the fraction 0.1 splits the impulse into 0.9 at sample 44
    // and 0.1 at sample 45.
    const double f = line.getDelaySamples() - 44; // 44.1 samples
    EXPECT_NEAR(f, 0.1, 1e-12);
    const std::vector<double> out = impulseResponse(line, 100);
    for (int n = 0; n < 100; ++n)
    {
        const double expected = n == 44 ? 1.0 - f : n == 45 ? f : 0.0;
        // The comparison is exact: the weights 1 - f and f must reach the output with no other
        // rounding.
        EXPECT_EQ(out[n], expected) << n;
    }
}

TEST(FractionalDelay, ZeroOrNegativeDelayPassesInput)
{
    // NaN is grouped with zero and negative times; every one of them gives a delay of 0 samples.
    for (double ms : {0.0, -3.0, std::nan("")})
    {
        CFractionalDelay line(44100, ms, 88200, 0.5, 0.3);
        EXPECT_EQ(line.getDelaySamples(), 0.0);
        for (double x : {1.0, -0.5, 0.25})
            EXPECT_EQ(line.process(x), x) << ms; // wet and dry are both x
    }
}

TEST(FractionalDelay, SubSampleDelayUsesCurrentInput)
{
    // 0.25 ms at 1000 Hz is 0.25 samples, so the first output blends the current input with weight
    // 0.75 and the next output carries the remaining 0.25.
    CFractionalDelay line(1000, 0.25, 2000, 0.0, 1.0); // 0.25 samples
    EXPECT_EQ(line.process(1.0), 0.75);
    EXPECT_EQ(line.process(0.0), 0.25);
}

TEST(FractionalDelay, FeedbackAndWetMix)
{
    CFractionalDelay line(1000, 10.0, 2000, 0.5, 0.25); // 10 samples
    const std::vector<double> out = impulseResponse(line, 31);
    // The dry path gives 1 - 0.25 = 0.75 at once, the wet echo 0.25 arrives after 10 samples, and
    // the 0.5 feedback halves each later echo: 0.125, 0.0625.
    EXPECT_EQ(out[0], 0.75);
    EXPECT_EQ(out[10], 0.25);
    EXPECT_EQ(out[20], 0.125);
    EXPECT_EQ(out[30], 0.0625);

    // In external mode with feedback 0, the line stores the input plus the external value, so the
    // impulse stored as 1 + 2 = 3 returns 3.0, and a zero input returns 2.0.
    line.setFeedbackAndWet(0.0, 1.0, true);
    line.setExternalFeedback(2.0);
    const std::vector<double> external = impulseResponse(line, 21);
    EXPECT_EQ(external[10], 3.0); // stored x + 2
    EXPECT_EQ(external[20], 2.0);
}

TEST(FractionalDelay, MovingTheDelayKeepsTheLine)
{
    CFractionalDelay line(1000, 5.0, 2000, 0.0, 1.0);
    for (int n = 0; n < 10; ++n)
        line.process(n); // buffer holds 0..9
    line.setDelayMs(3.0);
    // A 3-sample delay reads the value written three samples before 10, which is 7.
    EXPECT_EQ(line.process(10.0), 7.0);
    // 1.5 samples lands halfway between the stored 10 and 9, both kept across the change.
    line.setDelayMs(1.5);
    EXPECT_EQ(line.process(11.0), 0.5 * 9.0 + 0.5 * 10.0);
}

TEST(FractionalDelay, LongDelaysStayInsideTheBuffer)
{
    // 1e9 ms clamps to one less than the buffer length: 63 samples for 64 slots.
    CFractionalDelay line(1000, 1e9, 64, 0.0, 1.0);
    EXPECT_EQ(line.getDelaySamples(), 63.0);
    const std::vector<double> out = impulseResponse(line, 64);
    EXPECT_EQ(out[63], 1.0);
}

TEST(FractionalDelay, RecirculationDecaysToExactZero)
{
    // With a one-sample delay and feedback 0.5, out[n] is 0.5^(n-1); at n = 100 that would be
    // about 1.6e-30, a normal double, so the exact zeros show a flush above the subnormal range.
    CFractionalDelay line(1000, 1.0, 2000, 0.5, 1.0); // one sample, halving
    const std::vector<double> out = impulseResponse(line, 200);
    EXPECT_EQ(out[1], 1.0);
    EXPECT_EQ(out[2], 0.5);
    for (int n = 100; n < 200; ++n)
        ASSERT_EQ(out[n], 0.0) << n;
}

TEST(FractionalDelay, NonFiniteInputResetsTheLine)
{
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()})
    {
        CFractionalDelay line(1000, 3.0, 2000, 0.9, 0.5);
        line.process(1.0);
        // After a bad sample, 50 zero inputs with feedback 0.9 still give 0, so the earlier echo
        // was wiped as well; a new impulse then returns 0.5 at the 3-sample delay.
        EXPECT_EQ(line.process(bad), 0.0);
        for (int n = 0; n < 50; ++n)
            ASSERT_EQ(line.process(0.0), 0.0);
        EXPECT_EQ(impulseResponse(line, 4)[3], 0.5);
    }
    // Feedback 3 grows without limit in exact arithmetic, yet every output must stay finite over
    // 3000 samples.
    CFractionalDelay unstable(1000, 1.0, 2000, 3.0, 1.0);
    for (int n = 0; n < 3000; ++n)
        ASSERT_TRUE(std::isfinite(unstable.process(n == 0 ? 1.0 : 0.0))) << n;
}

TEST(FractionalDelay, SubnormalInputComesOutAsZero)
{
    CFractionalDelay line(1000, 2.0, 2000, 0.5, 0.5);
    // 4e-320 is subnormal and comes out as zero even through the 0.5 dry path.
    const double tiny = 4e-320;
    for (int n = 0; n < 10; ++n)
        ASSERT_EQ(line.process(tiny), 0.0) << n;
}

namespace
{

struct SweptCase
{
    int bufferLength;
    double feedback;
    double wetMix;
    bool external;
};

// The cases cover a large buffer, feedback near -1, a one-slot buffer, external feedback, a wet
// mix of 0, feedback of exactly 1 and feedback below -1.
const SweptCase kSweptCases[] = {
    {88200, 0.7, 0.5, false},  {300, -0.95, 1.0, false}, {1, 0.5, 0.3, false},
    {2000, 0.0, 0.8, true},    {64, 0.9, 0.0, false},    {300, 1.0, 0.5, false},
    {88200, -1.5, 1.0, false},
};
// The lengths include 0 and uneven sizes, so runs begin and end at varied slots and straddle the
// events in the delay and input sequences.
const int kRunLengths[] = {1, 2, 7, 64, 255, 256, 300, 0, 65, 129, 3, 1000};

CFractionalDelay makeLine(const SweptCase& c)
{
    CFractionalDelay line(44100, 1.0, c.bufferLength);
    line.setFeedbackAndWet(c.feedback, c.wetMix, c.external);
    // The external value applies only to the external case.
    line.setExternalFeedback(c.external ? 0.25 : 0.0);
    return line;
}

// Delay times that sweep, sit below one sample, hit 0, go negative, NaN and past the line.
std::vector<double> sweptTimes(size_t count, double phase)
{
    std::vector<double> ms(count);
    for (size_t n = 0; n < count; ++n)
        ms[n] = 3.0 + 4.0 * std::sin(0.003 * n + phase);
    for (size_t n = 500; n < 700; ++n)
        ms[n] = 0.01 * (n % 5);
    ms[800] = std::nan("");
    ms[801] = -1.0;
    // 1e9 ms and infinity both reach past the end of the buffer.
    ms[900] = 1e9;
    ms[901] = std::numeric_limits<double>::infinity();
    return ms;
}

// Noise with a silent stretch, an overflowing burst, a NaN and subnormal input.
std::vector<double> sweptInput(size_t count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> noise(-0.5, 0.5);
    std::vector<double> x(count);
    for (double& v : x)
        v = noise(rng);
    std::fill(x.begin() + 1000, x.begin() + 1300, 0.0);
    for (size_t n = 1400; n < 1420; ++n)
        x[n] = 1.5e308;
    x[1600] = std::nan("");
    // 1e-310 is subnormal.
    std::fill(x.begin() + 2000, x.begin() + 2100, 1e-310);
    return x;
}

std::vector<double> sampleBySample(CFractionalDelay& line, const std::vector<double>& ms,
                                   const std::vector<double>& x)
{
    std::vector<double> y(x.size());
    for (size_t n = 0; n < x.size(); ++n)
    {
        // The delay is set before every sample; the run methods must reproduce this reference bit
        // for bit.
        line.setDelayMs(ms[n]);
        y[n] = line.process(x[n]);
    }
    return y;
}

void expectSameLines(CFractionalDelay& a, CFractionalDelay& b)
{
    // Matching outputs alone would miss diverging internal state, so the lines' output, delay in
    // ms and delay in samples must agree too.
    EXPECT_EQ(a.getOutput(), b.getOutput());
    EXPECT_EQ(a.getDelayMs(), b.getDelayMs());
    EXPECT_EQ(a.getDelaySamples(), b.getDelaySamples());
    // Both go on alike, a NaN included: the lines, indices and reach agree too.
    for (int n = 0; n < 3000; ++n)
    {
        const double x = n == 1000 ? std::nan("") : std::sin(0.01 * n);
        const double ms = 1.0 + 0.5 * std::sin(0.002 * n);
        a.setDelayMs(ms);
        b.setDelayMs(ms);
        // Driving both lines on with identical input exposes any difference in stored samples or
        // read position.
        ASSERT_EQ(a.process(x), b.process(x)) << n;
    }
}

void expectSameBits(const std::vector<double>& expected, const std::vector<double>& actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    // memcmp compares bytes, so +0 and -0 differ and NaNs must match bit for bit, which == would
    // not check.
    EXPECT_EQ(0, std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(double)));
}

} // namespace

TEST(FractionalDelay, SweptRunsMatchSampleBySample)
{
    const std::vector<double> ms = sweptTimes(3000, 0.0);
    const std::vector<double> x = sweptInput(3000, 3);
    for (const SweptCase& c : kSweptCases)
    {
        SCOPED_TRACE(::testing::Message() << "length " << c.bufferLength);
        CFractionalDelay one = makeLine(c), run = makeLine(c);
        const std::vector<double> expected = sampleBySample(one, ms, x);
        std::vector<double> actual = x;
        size_t first = 0;
        // The run lengths repeat cyclically until the input is used up.
        for (int k = 0; first < x.size(); k = (k + 1) % std::size(kRunLengths))
        {
            // The last run is cut to what remains, and a run of length 0 is passed through as it
            // is.
            const int count = static_cast<int>(std::min<size_t>(kRunLengths[k], x.size() - first));
            // The run works in place: actual starts as a copy of the input and is overwritten with
            // the output.
            run.processSweptRun(ms.data() + first, actual.data() + first, count);
            first += count;
        }
        expectSameBits(expected, actual);
        expectSameLines(one, run);
    }
}

// Two differently set lines side by side, each lane against its own twin.
TEST(FractionalDelay, SweptPairRunsMatchSampleBySample)
{
    // Lane B uses a different phase and seed, so the two lanes see different delays and inputs.
    const std::vector<double> msA = sweptTimes(3000, 0.0), msB = sweptTimes(3000, 2.0);
    const std::vector<double> xA = sweptInput(3000, 3), xB = sweptInput(3000, 4);
    std::vector<double> ms(6000);
    for (size_t n = 0; n < 3000; ++n)
    {
        // The delays are interleaved, lane A at even and lane B at odd positions, which is why
        // each run is given ms + 2 * first.
        ms[2 * n] = msA[n];
        ms[2 * n + 1] = msB[n];
    }
    const size_t count = std::size(kSweptCases);
    for (size_t k = 0; k < count; ++k)
    {
        const SweptCase& ca = kSweptCases[k];
        // Pairing case k with case k + 2 gives the two lanes different buffer lengths and
        // feedback.
        const SweptCase& cb = kSweptCases[(k + 2) % count];
        SCOPED_TRACE(::testing::Message() << "a " << k << " b " << (k + 2) % count);
        CFractionalDelay oneA = makeLine(ca), oneB = makeLine(cb);
        CFractionalDelay runA = makeLine(ca), runB = makeLine(cb);
        const std::vector<double> expectedA = sampleBySample(oneA, msA, xA);
        const std::vector<double> expectedB = sampleBySample(oneB, msB, xB);
        std::vector<double> actualA = xA, actualB = xB;
        size_t first = 0;
        for (int r = 0; first < xA.size(); r = (r + 1) % std::size(kRunLengths))
        {
            const int n = static_cast<int>(std::min<size_t>(kRunLengths[r], xA.size() - first));
            CFractionalDelay::processSweptPairRun(runA, runB, ms.data() + 2 * first,
                                                  actualA.data() + first, actualB.data() + first,
                                                  n);
            first += n;
        }
        expectSameBits(expectedA, actualA);
        expectSameBits(expectedB, actualB);
        expectSameLines(oneA, runA);
        expectSameLines(oneB, runB);
    }
}

// From a feedback of 1 on the line's own echo is bounded; an external signal fed back is not a
// loop of the line's own.
TEST(FractionalDelay, OnlyAFeedbackOfOneOrMoreRunsBounded)
{
    const struct
    {
        double feedback;
        bool external, bounded;
    } cases[] = {{0.0, false, false},    {0.8991008991008991, false, false},
                 {-0.999, false, false}, {1.0, false, true},
                 {-1.0, false, true},    {2.5, false, true},
                 {1.5, true, false}};
    for (const auto& c : cases)
    {
        CFractionalDelay line(44100, 5.0, 88200, c.feedback, 0.5);
        line.setFeedbackAndWet(c.feedback, 0.5, c.external);
        // Bounded only for the line's own feedback at magnitude 1 or more; external feedback of
        // 1.5 and feedback just below 1 are not.
        EXPECT_EQ(line.isLoopBounded(), c.bounded) << c.feedback << (c.external ? " external" : "");
    }
}

// A flanger-like sweep past feedback 1 on full-scale noise: every stored value stays within the
// input plus the ceiling, so the output does too; finite and never subnormal, sample by sample
// and in runs alike.
TEST(FractionalDelay, AtFeedbackOneOrMoreTheSweptLineStaysBounded)
{
    constexpr size_t kLength = 10 * 44100;
    std::vector<double> ms(kLength), x(kLength);
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (size_t n = 0; n < kLength; ++n)
    {
        // The delay sweeps between 0.1 and 7.0 ms at 0.5 Hz.
        ms[n] = 0.1 + 3.45 * (1.0 + std::sin(2.0 * 3.141592653589793 * 0.5 * n / 44100.0));
        x[n] = noise(rng);
    }
    for (double feedback : {1.0, -1.0, 1.8})
    {
        SCOPED_TRACE(testing::Message() << "feedback " << feedback);
        // run is copied from one before any processing, so both start in the same state.
        CFractionalDelay one(44100, 1.0, 88200, feedback, 0.5), run = one;
        const std::vector<double> expected = sampleBySample(one, ms, x);
        std::vector<double> actual = x;
        // The run uses fixed 256-sample blocks, and the last block is cut to what remains.
        for (size_t first = 0; first < kLength; first += 256)
            run.processSweptRun(ms.data() + first, actual.data() + first,
                                static_cast<int>(std::min<size_t>(256, kLength - first)));
        expectSameBits(expected, actual);
        double peak = 0.0;
        for (double y : expected)
        {
            ASSERT_TRUE(std::isfinite(y));
            // 2.2250738585072014e-308 is the smallest normal double, so a nonzero output below it
            // would be subnormal.
            ASSERT_FALSE(y != 0.0 && std::fabs(y) < 2.2250738585072014e-308);
            peak = std::max(peak, std::fabs(y));
        }
        // The bound allows at most 1 from the input plus the 0.5 wet mix times the ceiling.
        EXPECT_LE(peak, 1.0 + 0.5 * loop_bound::kCeiling);
        // A peak above 1.2 shows the bound still lets the loop echo.
        EXPECT_GT(peak, 1.2); // still echoing above the input
    }
}

// The buffer holds exactly the length asked for: a shorter one gives the surplus back.
TEST(FractionalDelay, TheBufferHoldsTheLengthAskedFor)
{
    // Each pair is a starting length and the length it is resized to, both growing and shrinking.
    const std::pair<int, int> lengths[] = {{88200, 96000}, {192000, 96000}, {384000, 44100}};
    expectLineMemoryFollows(lengths, sizeof(double),
                            [](int from, int to)
                            {
                                // The line is built at the first length and resized to the second,
                                // and the resize must report the new length.
                                auto delay = std::make_unique<CFractionalDelay>(48000, 5.0, from);
                                delay->setBufferLength(to);
                                EXPECT_EQ(delay->getBufferLength(), to);
                                return delay;
                            });
}

// A clear writes only the slots written since the last one: after runs that stopped short of the
// line's end, and after runs past it, by every way of writing (sample by sample, swept runs, pair
// runs), every slot reads as zero again, and so does the line after a clear of a clear.
TEST(FractionalDelay, AClearSilencesEverySlotWrittenSinceTheLast)
{
    constexpr int kRate = 1000, kLength = 100;
    enum Way
    {
        kBySample,
        kSweptRun,
        kPairRun
    };
    struct Row
    {
        const char* name;
        Way way;
        int samples; // written before the clear
    };
    const Row rows[] = {{"by sample, short of the end", kBySample, 60},
                        {"by sample, past the end", kBySample, 130},
                        {"swept runs, short of the end", kSweptRun, 60},
                        {"swept runs, past the end", kSweptRun, 130},
                        {"swept runs, ending at the end", kSweptRun, 100},
                        {"pair runs, short of the end", kPairRun, 60},
                        {"pair runs, past the end", kPairRun, 130}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CFractionalDelay a(kRate, 10.0, kLength, 0.5, 1.0), b(kRate, 10.0, kLength, 0.5, 1.0);
        // ms holds two entries per sample so that pair runs can read interleaved delays; every
        // delay is 10 ms, and y is line b's input.
        std::vector<double> ms(2 * size_t(row.samples), 10.0), x(size_t(row.samples), 0.75), y(x);
        // The writes come in 16-sample chunks; 130 samples wrap past the end of the 100-slot line.
        for (int first = 0; first < row.samples; first += 16)
        {
            const int n = std::min(16, row.samples - first);
            switch (row.way)
            {
                case kBySample:
                    for (int i = first; i < first + n; ++i)
                        a.process(x[size_t(i)]);
                    break;
                case kSweptRun:
                    a.processSweptRun(ms.data() + first, x.data() + first, n);
                    break;
                case kPairRun:
                    CFractionalDelay::processSweptPairRun(a, b, ms.data() + 2 * first,
                                                          x.data() + first, y.data() + first, n);
                    break;
            }
        }
        // The second pass clears a line that held only the zeros written since the first clear.
        for (int clears = 1; clears <= 2; ++clears)
        {
            a.clear();
            // At the longest delay, silence in reads every slot once, from the one ahead on.
            int loud = 0;
            // 99 ms at 1000 Hz is 99 samples, the longest delay 100 slots allow, so 100 zero
            // inputs read every slot once.
            a.setDelayMs(double(kLength - 1));
            for (int k = 0; k < kLength; ++k)
                loud += a.process(0.0) != 0.0 ? 1 : 0;
            EXPECT_EQ(loud, 0) << "after clear " << clears;
        }
    }
}
