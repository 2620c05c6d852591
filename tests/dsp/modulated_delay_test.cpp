/*
 * Tests CModulatedDelay, a delay line whose length an LFO sweeps over a range of milliseconds set
 * by the mode, with the delayed signal mixed against the dry input. Fixed-delay cases compare
 * process() with a direct fractional-delay formula. Table tests check how reset, prepare, setMode
 * and the setters choose range, wet mix and feedback per mode. The remaining tests compare
 * processRun and processPairRun with per-sample process() over uneven run lengths and hostile
 * input, and check that a line which cannot grow under an address-space limit keeps its size until
 * the next prepare.
 */
#include "dsp/modulated_delay.h"
#include "filter_test_signals.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace
{

// The shared noise, always from the same seed.
std::vector<double> noise(int length)
{
    return filter_test::noise(static_cast<size_t>(length), 1.0, 7);
}

// y = (1 - wet) x + wet (fraction-weighted x[n - D - 1] and x[n - D]) for a fixed delay.
void expectFixedDelay(CModulatedDelay& delay, double delayMs, double wet)
{
    // Worked: 0.1 ms at 44100 Hz is 4.41 samples, so whole is 4 and f is 0.41, and the wet term is
    // 0.41 x[n-5] + 0.59 x[n-4]. Samples before the start read as 0, as from an empty line. The
    // rate 44100 is fixed here, so the delay must be built at that rate.
    const double samples = 44100 * 0.001 * delayMs;
    const int whole = static_cast<int>(samples);
    const double f = samples - whole;
    const std::vector<double> x = noise(4000);
    for (int n = 0; n < static_cast<int>(x.size()); ++n)
    {
        const double a = n - whole >= 0 ? x[n - whole] : 0.0;
        const double b = n - whole - 1 >= 0 ? x[n - whole - 1] : 0.0;
        const double expected = (1.0 - wet) * x[n] + wet * (f * b + (1.0 - f) * a);
        ASSERT_NEAR(delay.process(x[n]), expected, 1e-15) << n;
    }
}

} // namespace

TEST(ModulatedDelay, VibratoAtDepthZeroIsTheInput)
{
    // Constructor arguments are the sample rate, the LFO table size (the increment below is 1024 *
    // rate / sampleRate), the line length in samples and the mode.
    CModulatedDelay vibrato(44100, 1024, 88200, CModulatedDelay::kVibrato);
    vibrato.setDepth(0.0);
    vibrato.delayOffsetMs = 3.0; // not used by the vibrato
    for (double x : noise(2000))
        ASSERT_EQ(vibrato.process(x), x);
}

TEST(ModulatedDelay, DepthZeroHoldsTheMinimumDelay)
{
    CModulatedDelay flanger(44100, 1024, 88200, CModulatedDelay::kFlanger);
    flanger.setDepth(0.0);
    expectFixedDelay(flanger, 0.1, 0.5); // 4.41 samples

    CModulatedDelay chorus(44100, 1024, 88200, CModulatedDelay::kChorus);
    chorus.setDepth(0.0);
    chorus.setWetMix(0.3);
    // The chorus minimum of 5 ms plus a 2 ms offset gives the 7 ms checked next.
    chorus.delayOffsetMs = 2.0;
    expectFixedDelay(chorus, 7.0, 0.3);
}

TEST(ModulatedDelay, ModeTable)
{
    const struct
    {
        int mode;
        double min, max, wet, feedback;
    } rows[] = {
        {0, 0.1, 7.0, 0.5, 0.4},
        {1, 0.0, 7.0, 1.0, 0.0},
        {2, 5.0, 30.0, 0.7, 0.4},
        {9, 0.0, 7.0, 0.5, 0.4},
    };
    for (const auto& row : rows)
    {
        CModulatedDelay delay(44100, 1024);
        // Arguments are sample rate, LFO rate, depth, waveform, wide flag, feedback, wet mix and
        // mode, as makeDelay's prepare call shows. Only chorus takes the wet argument 0.7. Flanger
        // and the unknown mode 9 use 0.5, vibrato uses 1.0 and forces feedback to 0, and mode 9
        // differs from the flanger only in its 0 ms minimum.
        delay.reset(44100, 0.18, 0.5, 2, 0, 0.4, 0.7, row.mode);
        EXPECT_EQ(delay.getMinDelayMs(), row.min) << row.mode;
        EXPECT_EQ(delay.getMaxDelayMs(), row.max) << row.mode;
        EXPECT_EQ(delay.getDelay().getWetMix(), row.wet) << row.mode;
        EXPECT_EQ(delay.getDelay().getFeedback(), row.feedback) << row.mode;
    }
}

TEST(ModulatedDelay, SettersFollowTheMode)
{
    CModulatedDelay delay(44100, 1024, 88200, CModulatedDelay::kVibrato);
    delay.setFeedback(0.7); // ignored in vibrato mode
    EXPECT_EQ(delay.getDelay().getFeedback(), 0.0);
    delay.setMode(CModulatedDelay::kChorus);
    EXPECT_EQ(delay.getDelay().getFeedback(), 0.0); // the stored feedback, not 0.7

    delay.setMode(CModulatedDelay::kFlanger);
    delay.setWetMix(0.9);
    EXPECT_EQ(delay.getDelay().getWetMix(), 0.9);
    // setMode, even to the mode already set, restores that mode's wet mix, so the 0.9 just set
    // becomes 0.5.
    delay.setMode(CModulatedDelay::kFlanger);
    EXPECT_EQ(delay.getDelay().getWetMix(), 0.5);
}

TEST(ModulatedDelay, WideModeStartsAtTopOfSweep)
{
    const struct
    {
        int wide;
        double firstDelayMs;
    } rows[] = {{1, 30.0}, {0, 17.5}};
    for (const auto& row : rows)
    {
        CModulatedDelay chorus(44100, 1024, 88200, CModulatedDelay::kChorus);
        // At full depth over the chorus range of 5 to 30 ms, wide starts at the top (30 ms) and
        // the plain sweep starts at the midpoint, (5 + 30) / 2 = 17.5 ms.
        chorus.reset(44100, 0.5, 1.0, 0, row.wide, 0.0, 0.5, CModulatedDelay::kChorus);
        chorus.process(0.0);
        EXPECT_DOUBLE_EQ(chorus.getDelayMs(), row.firstDelayMs) << row.wide;
    }
}

TEST(ModulatedDelay, SweepStaysInsideModeRange)
{
    CModulatedDelay flanger(44100, 1024, 88200, CModulatedDelay::kFlanger);
    // At 5 Hz one second holds five full sweeps, so both ends of the flanger's 0.1 to 7 ms range
    // are visited. The 1e-3 ms tolerance allows for samples that step past the exact turning
    // point.
    flanger.prepare(44100, 5.0, 1.0, 0, 0, 0.6, 0.5, CModulatedDelay::kFlanger);
    double lowest = 1e9, highest = -1e9;
    for (double x : noise(44100))
    {
        ASSERT_TRUE(std::isfinite(flanger.process(x)));
        lowest = std::min(lowest, flanger.getDelayMs());
        highest = std::max(highest, flanger.getDelayMs());
    }
    EXPECT_NEAR(lowest, 0.1, 1e-3);
    EXPECT_NEAR(highest, 7.0, 1e-3);
}

TEST(ModulatedDelay, LfoRunsAtTheHostRate)
{
    CModulatedDelay chorus(44100, 1024, 88200, CModulatedDelay::kChorus);
    chorus.prepare(44100, 1.0, 0.5, 2, 0, 0.0, 0.5, CModulatedDelay::kChorus);
    // The increment is in table steps per sample: 1024 * 1 Hz / 44100 ≈ 0.02322.
    EXPECT_DOUBLE_EQ(chorus.getLfo().increment, 1024 * 1.0 / 44100);

    // Re-preparing at 96000 Hz resizes the line to two seconds (192000 samples) and rescales the
    // increment. setRate alone also recomputes it.
    chorus.prepare(96000, 1.0, 0.5, 2, 0, 0.0, 0.5, CModulatedDelay::kChorus);
    EXPECT_EQ(chorus.getSampleRate(), 96000);
    EXPECT_EQ(chorus.getDelay().getBufferLength(), 192000);
    EXPECT_DOUBLE_EQ(chorus.getLfo().increment, 1024 * 1.0 / 96000);
    chorus.setRate(2.0);
    EXPECT_DOUBLE_EQ(chorus.getLfo().increment, 1024 * 2.0 / 96000);
}

TEST(ModulatedDelay, NegativeOffsetClampsToZeroDelay)
{
    CModulatedDelay flanger(44100, 1024, 88200, CModulatedDelay::kFlanger);
    flanger.setDepth(0.0);
    // The offset drives the delay below 0, where it is clamped to 0, so the wet tap reads the
    // current sample and the equal mix returns x bit for bit.
    flanger.delayOffsetMs = -10.0;
    for (double x : noise(100))
        ASSERT_EQ(flanger.process(x), x); // 0.5 x + 0.5 x
}

TEST(ModulatedDelay, NonFiniteInputDoesNotStick)
{
    CModulatedDelay chorus(44100, 1024, 88200, CModulatedDelay::kChorus);
    // With feedback 0.5, a NaN that got into the line would come round again and again. Every
    // output, up to 2000 samples after the NaN, must stay finite.
    chorus.setFeedback(0.5);
    const std::vector<double> x = noise(3000);
    for (int n = 0; n < 3000; ++n)
    {
        const double in = (n == 1000) ? std::numeric_limits<double>::quiet_NaN() : x[n];
        ASSERT_TRUE(std::isfinite(chorus.process(in))) << n;
    }
}

namespace
{

// One configuration for makeDelay. bufferLength is the line length given to the constructor and
// can be shorter than the sweep needs.
struct RunCase
{
    int mode;
    int waveform;
    int wide;
    double feedback;
    double depth;
    double offsetMs;
    int bufferLength;
};

// Noise, silence, a burst loud enough to overflow the feedback, a NaN and subnormal input.
std::vector<double> runTestSignal()
{
    std::vector<double> x = filter_test::noise(4000, 0.5, 11);
    std::fill(x.begin() + 1200, x.begin() + 1900, 0.0);
    for (int n = 2000; n < 2040; ++n)
        x[n] = (n % 2 ? 1e308 : -1e308);
    // The first NaN falls before the silent stretch, while the second NaN, the infinity and the
    // subnormals come after the ±1e308 burst, so each meets a different line state.
    x[1000] = std::numeric_limits<double>::quiet_NaN(); // while the sweep still deepens
    x[2500] = std::numeric_limits<double>::quiet_NaN();
    x[2700] = std::numeric_limits<double>::infinity();
    for (int n = 3000; n < 3100; ++n)
        x[n] = 1e-310;
    return x;
}

// Compares outputs, both delay readings, the line's delay in samples and both LFO phases exactly,
// so a run must leave the object where per-sample calls would.
void expectSameState(const CModulatedDelay& a, const CModulatedDelay& b)
{
    EXPECT_EQ(a.getOutput(), b.getOutput());
    EXPECT_EQ(a.getDelayMs(), b.getDelayMs());
    EXPECT_EQ(a.getDelay().getDelayMs(), b.getDelay().getDelayMs());
    EXPECT_EQ(a.getDelay().getDelaySamples(), b.getDelay().getDelaySamples());
    EXPECT_EQ(a.getDelay().getOutput(), b.getDelay().getOutput());
    EXPECT_EQ(a.getLfo().phase, b.getLfo().phase);
    EXPECT_EQ(a.getLfo().quadraturePhase, b.getLfo().quadraturePhase);
}

const RunCase kRunCases[] = {
    {CModulatedDelay::kFlanger, 0, 0, 0.7, 1.0, 2.0, 88200},
    {CModulatedDelay::kFlanger, 2, 1, -0.9, 0.6, 0.0, 88200},
    {CModulatedDelay::kFlanger, 1, 0, 0.5, 0.0, -10.0, 88200}, // held at zero delay
    {CModulatedDelay::kVibrato, 3, 1, 0.0, 1.0, 5.0, 88200},
    {CModulatedDelay::kVibrato, 0, 0, 0.0, 0.0, 0.0, 88200}, // delay exactly 0
    {CModulatedDelay::kChorus, 2, 0, 0.0, 0.5, 3.0, 88200},
    {CModulatedDelay::kChorus, 1, 1, 0.8, 1.0, 10.0, 300},  // clamped to a short line
    {CModulatedDelay::kChorus, 0, 1, 0.3, 1.0, -20.0, 500}, // sweeps through 0
};
// Lengths include 0 and cycle unevenly, so run boundaries fall at many different positions in the
// signal.
const int kRunLengths[] = {1, 2, 7, 64, 255, 256, 300, 0, 65, 129, 3, 1000};

CModulatedDelay makeDelay(const RunCase& c)
{
    // The delay is built at 44100 Hz and prepared with a 7 Hz LFO and wet 0.6. delayOffsetMs is
    // written after prepare.
    CModulatedDelay d(44100, 1024, c.bufferLength, c.mode);
    d.prepare(44100, 7.0, c.depth, c.waveform, c.wide, c.feedback, 0.6, c.mode);
    d.delayOffsetMs = c.offsetMs;
    return d;
}

// Calls run(first, count) over [0, total) in runs of the uneven lengths above.
template <class Run>
void inRuns(size_t total, Run run)
{
    size_t first = 0;
    // k cycles through kRunLengths and the last run is cut to what remains, so the counts sum to
    // exactly total. A 0 entry calls run with count 0.
    for (int k = 0; first < total; k = (k + 1) % std::size(kRunLengths))
    {
        const int count = static_cast<int>(std::min<size_t>(kRunLengths[k], total - first));
        run(first, count);
        first += count;
    }
}

// Both go on alike, a NaN included: their lines and indices agree too.
void expectSameFuture(CModulatedDelay& a, CModulatedDelay& b)
{
    std::vector<double> tail = filter_test::noise(2000, 0.5, 12);
    tail[700] = std::numeric_limits<double>::quiet_NaN();
    for (double v : tail)
        ASSERT_EQ(a.process(v), b.process(v));
}

void expectSameBits(const std::vector<double>& expected, const std::vector<double>& actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    // memcmp makes NaN outputs and signed zeros match bit for bit, which ASSERT_EQ on doubles
    // cannot do.
    EXPECT_EQ(0, std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(double)));
}

} // namespace

TEST(ModulatedDelay, RunsMatchSampleBySample)
{
    const std::vector<double> x = runTestSignal();
    for (const RunCase& c : kRunCases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " wave " << c.waveform
                                          << " buffer " << c.bufferLength);
        // one is the per-sample reference. run processes the same samples in place, because actual
        // starts as a copy of x.
        CModulatedDelay one = makeDelay(c);
        CModulatedDelay run = makeDelay(c);
        std::vector<double> expected(x.size()), actual = x;
        for (size_t n = 0; n < x.size(); ++n)
            expected[n] = one.process(x[n]);
        inRuns(x.size(),
               [&](size_t first, int count) { run.processRun(actual.data() + first, count); });
        expectSameBits(expected, actual);
        expectSameState(one, run);
        expectSameFuture(one, run);
    }
}

// A stereo pair of differently set channels, each lane against its own object.
TEST(ModulatedDelay, PairRunsMatchSampleBySample)
{
    const std::vector<double> x = runTestSignal();
    std::vector<double> xr = filter_test::noise(x.size(), 0.5, 13);
    xr[3500] = -std::numeric_limits<double>::infinity();
    const size_t count = std::size(kRunCases);
    for (size_t k = 0; k < count; ++k)
    {
        const RunCase& cl = kRunCases[k];
        // The right channel uses the case three places on, so each pair mixes modes, waveforms and
        // line lengths. Its input has its own seed 13 and a -infinity at 3500.
        const RunCase& cr = kRunCases[(k + 3) % count];
        SCOPED_TRACE(::testing::Message() << "left " << k << " right " << (k + 3) % count);
        CModulatedDelay oneL = makeDelay(cl), oneR = makeDelay(cr);
        CModulatedDelay runL = makeDelay(cl), runR = makeDelay(cr);
        std::vector<double> expectedL(x.size()), expectedR(x.size()), actualL = x, actualR = xr;
        for (size_t n = 0; n < x.size(); ++n)
        {
            expectedL[n] = oneL.process(x[n]);
            expectedR[n] = oneR.process(xr[n]);
        }
        inRuns(x.size(),
               [&](size_t first, int n)
               {
                   // Both objects advance together over their own buffers in place, and each lane
                   // must match its own per-sample reference.
                   CModulatedDelay::processPairRun(runL, runR, actualL.data() + first,
                                                   actualR.data() + first, n);
               });
        expectSameBits(expectedL, actualL);
        expectSameBits(expectedR, actualR);
        expectSameState(oneL, runL);
        expectSameState(oneR, runR);
        expectSameFuture(oneL, runL);
        expectSameFuture(oneR, runR);
    }
}

// Without memory for a longer line the present one stays (delays clamp to it); the next
// preparation at the same rate grows it.
TEST(ModulatedDelay, ALineThatCouldNotGrowGrowsAtTheNextPreparation)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' runtime needs address space beyond any limit set here";
#endif
    CModulatedDelay chorus(44100, 1024, 88200, CModulatedDelay::kChorus);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    // The first field of /proc/self/statm is the process's total size in pages. If the file cannot
    // be opened, pages stays 0.
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        ASSERT_EQ(std::fscanf(f, "%ld", &pages), 1);
        std::fclose(f);
    }
    // Room for small blocks, none for a line of two seconds.
    rlimit tight = saved;
    // The limit is the current size plus 256 KiB, which is less than the 768000 bytes that a
    // 96000-sample line of doubles needs.
    tight.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + 256 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    // prepare at 48000 Hz cannot get the longer line and must keep the 88200-sample one.
    chorus.prepare(48000, 1.0, 0.5, 2, 0, 0.0, 0.5, CModulatedDelay::kChorus);
    // The old limit is restored before anything else runs, so later allocations are not starved.
    setrlimit(RLIMIT_AS, &saved);
    EXPECT_EQ(chorus.getDelay().getBufferLength(), 88200);

    // The same rate again: prepare still attempts the growth instead of skipping it because the
    // rate has not changed, and this time it reaches 96000.
    chorus.prepare(48000, 1.0, 0.5, 2, 0, 0.0, 0.5, CModulatedDelay::kChorus);
    EXPECT_EQ(chorus.getDelay().getBufferLength(), 96000);
}
