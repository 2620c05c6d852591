/*
 * Tests CModulationLfo, a table-lookup oscillator that steps a main phase and a quadrature phase
 * through a table of configurable size. It checks first outputs per waveform, and band-limited
 * tables normalised to a peak of exactly 1. It checks sine and cosine tracking, phases kept inside
 * the table for negative, huge and NaN rates, and which calls recompute the increment. Finally,
 * stepRun and stepPairRun must give the same values and phases as repeated step() calls.
 */
#include "dsp/modulation_lfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace
{

constexpr double kPi = 3.141592653589793;

struct Step
{
    double main;
    double quadrature;
};

// process writes the main output and the quadrature output through its two pointers.
Step step(CModulationLfo& lfo)
{
    Step s{};
    lfo.process(&s.main, &s.quadrature);
    return s;
}

// Partial Fourier sums. The band-limited tables hold these shapes divided by their largest sample.
double rawSaw(double x)
{
    return std::sin(x) - std::sin(2 * x) / 2 + std::sin(3 * x) / 3 - std::sin(4 * x) / 4 +
           std::sin(5 * x) / 5 - std::sin(6 * x) / 6;
}
double rawTriangle(double x)
{
    return std::sin(x) - std::sin(3 * x) / 9 + std::sin(5 * x) / 25 - std::sin(7 * x) / 49;
}
double rawSquare(double x)
{
    return std::sin(x) + std::sin(3 * x) / 3 + std::sin(5 * x) / 5 + std::sin(7 * x) / 7;
}

} // namespace

TEST(ModulationLfo, FirstStep)
{
    const struct
    {
        int waveform;
        double main, quadrature;
    } rows[] = {
        {0, 0.0, 1.0}, // sine
        {3, 1.0, 1.0}, // plain square: index 256 is still in the first half
    };
    for (const auto& row : rows)
    {
        // Arguments are table size, sample rate, rate, invert, waveform, band-limited flag and
        // unipolar flag, as makeLfo shows. The first step reads main at phase 0 and quadrature a
        // quarter table ahead, so the sine gives sin 0 = 0 and cos 0 = 1.
        CModulationLfo lfo(1024, 44100, 1.0, false, row.waveform, 0, 0);
        const Step s = step(lfo);
        EXPECT_EQ(s.main, row.main) << row.waveform;
        EXPECT_EQ(s.quadrature, row.quadrature) << row.waveform;
    }
}

TEST(ModulationLfo, InvertArgumentIsNotRead)
{
    // The invert argument true leaves the field false. With unipolar set, the sine's zero crossing
    // comes out as 0.5.
    CModulationLfo lfo(1024, 44100, 1.0, true, 0, 0, 1);
    EXPECT_FALSE(lfo.invert);
    EXPECT_EQ(step(lfo).main, 0.5);
}

TEST(ModulationLfo, BandLimitedTablesNormalisedByTheirMaxima)
{
    CModulationLfo lfo(1024, 44100, 1.0, false, 0, 1, 0);
    const struct
    {
        const std::vector<double>* table;
        double (*raw)(double);
        int peakIndex;
        double rawPeak;
    } rows[] = {
        {&lfo.bandLimitedSawTable, rawSaw, 439, 1.62218},
        {&lfo.bandLimitedTriangleTable, rawTriangle, 256, 1.17152},
        {&lfo.bandLimitedSquareTable, rawSquare, 64, 0.93009},
    };
    for (const auto& row : rows)
    {
        const auto& t = *row.table;
        // Peaks found by max_element sit at 439 for the saw, at 256 (a quarter period) for the
        // triangle and at 64 for the square. The stored peak must be exactly 1.0 and other entries
        // raw / rawPeak within 1e-15, which ties the normalisation to the largest table sample.
        const auto peak = std::max_element(t.begin(), t.end());
        EXPECT_EQ(peak - t.begin(), row.peakIndex);
        EXPECT_EQ(*peak, 1.0);
        const double rawPeak = row.raw(2.0 * kPi * row.peakIndex / 1024);
        EXPECT_NEAR(rawPeak, row.rawPeak, 5e-6);
        for (int i : {0, 100, 300, 700, 1000})
            EXPECT_NEAR(t[i], row.raw(2.0 * kPi * i / 1024) / rawPeak, 1e-15) << i;
    }
}

TEST(ModulationLfo, SineAndQuadratureTrackCosine)
{
    const double rate = 100.0; // period 441 samples at 44100
    CModulationLfo lfo(1024, 44100, rate, false, 0, 0, 0);
    for (int n = 0; n < 2000; ++n)
    {
        const Step s = step(lfo);
        // The 5e-6 tolerance allows for the table's approximation of sin and cos at 1024 points.
        const double w = 2.0 * kPi * rate * n / 44100.0;
        ASSERT_NEAR(s.main, std::sin(w), 5e-6) << n;
        ASSERT_NEAR(s.quadrature, std::cos(w), 5e-6) << n;
    }
}

TEST(ModulationLfo, NegativeRateRunsBackwardsInsideTable)
{
    // A negative rate runs the sine backwards, giving -sin, and after every step the phase must be
    // wrapped back into [0, 1024).
    CModulationLfo lfo(1024, 44100, -100.0, false, 0, 0, 0);
    for (int n = 0; n < 2000; ++n)
    {
        const Step s = step(lfo);
        ASSERT_NEAR(s.main, -std::sin(2.0 * kPi * 100.0 * n / 44100.0), 5e-6) << n;
        ASSERT_GE(lfo.phase, 0.0);
        ASSERT_LT(lfo.phase, 1024.0);
    }
    // A tiny negative rate wraps a phase just below 0. -90000 Hz and 1e12 Hz move more than one
    // table per sample. NaN must still leave both phases in range and the output within ±1. After
    // rateHz is written, updateIncrement must be called before stepping.
    for (double rate : {-1e-12, -90000.0, 1e12, std::nan("")})
    {
        lfo.rateHz = rate;
        lfo.updateIncrement();
        for (int n = 0; n < 100; ++n)
        {
            const Step s = step(lfo);
            ASSERT_TRUE(lfo.phase >= 0.0 && lfo.phase < 1024.0) << rate;
            ASSERT_TRUE(lfo.quadraturePhase >= 0.0 && lfo.quadraturePhase < 1024.0) << rate;
            ASSERT_LE(std::abs(s.main), 1.0);
        }
    }
}

TEST(ModulationLfo, ResetRestartAndSampleRate)
{
    CModulationLfo lfo(512, 44100, 2.0, false, 2, 0, 1);
    EXPECT_EQ(lfo.quadraturePhase, 128.0);
    EXPECT_DOUBLE_EQ(lfo.increment, 512 * 2.0 / 44100);
    for (int n = 0; n < 1000; ++n)
        step(lfo);
    // setSampleRate only stores the new rate.
    lfo.setSampleRate(48000);
    EXPECT_DOUBLE_EQ(lfo.increment, 512 * 2.0 / 44100); // stored only
    // restart zeroes the main phase and puts quadrature back a quarter table ahead (128 of 512)
    // without recomputing the increment.
    lfo.restart();
    EXPECT_EQ(lfo.phase, 0.0);
    EXPECT_EQ(lfo.quadraturePhase, 128.0);
    EXPECT_DOUBLE_EQ(lfo.increment, 512 * 2.0 / 44100);
    // reset recomputes the increment from the stored 48000 Hz: 512 * 2 / 48000.
    lfo.reset();
    EXPECT_DOUBLE_EQ(lfo.increment, 512 * 2.0 / 48000);
}

namespace
{

struct LfoCase
{
    int tableSize;
    int waveform;
    int bandLimited;
    int unipolar;
    bool invert;
    double rateHz;
};

// Every table and shape, rates of either sign, and rates past the sample rate (the slow fold).
const LfoCase kLfoCases[] = {
    {1024, 0, 0, 1, false, 3.0},
    {1024, 1, 0, 0, true, -2.0},
    {1024, 2, 1, 1, true, 7.5},
    {512, 3, 0, 0, false, 0.5},
    {1024, 3, 1, 1, false, 11000.0},
    {64, 1, 1, 0, true, 20000.0},
    {1024, 2, 0, 1, false, 90000.0},
    {16, 7, 0, 1, false, -130000.0},
    {1024, 0, 0, 1, false, std::numeric_limits<double>::quiet_NaN()},
};

// invert is set on the field after construction, because the constructor's argument does not reach
// it.
CModulationLfo makeLfo(const LfoCase& c)
{
    CModulationLfo lfo(c.tableSize, 44100, c.rateHz, false, c.waveform, c.bandLimited, c.unipolar);
    lfo.invert = c.invert;
    return lfo;
}

void expectSamePhases(const CModulationLfo& a, const CModulationLfo& b)
{
    EXPECT_EQ(a.phase, b.phase);
    EXPECT_EQ(a.quadraturePhase, b.quadraturePhase);
}

} // namespace

TEST(ModulationLfo, RunsMatchStepByStep)
{
    const int runs[] = {1, 2, 7, 64, 255, 256, 300, 0, 65};
    for (const LfoCase& c : kLfoCases)
        for (bool quadrature : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << "wave " << c.waveform << " rate " << c.rateHz
                                              << " quadrature " << quadrature);
            CModulationLfo one = makeLfo(c), run = makeLfo(c);
            for (int count : runs)
            {
                // One guard slot past count, filled with -7, catches any write beyond the run.
                // Count 0 must write nothing.
                std::vector<double> values(static_cast<size_t>(count) + 1, -7.0);
                run.stepRun(quadrature, values.data(), count);
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(values[i], one.step(quadrature)) << i;
                EXPECT_EQ(values[count], -7.0); // nothing past the run
                expectSamePhases(one, run);
            }
        }
}

// Two differently set LFOs side by side, each lane against its own twin.
TEST(ModulationLfo, PairRunsMatchStepByStep)
{
    const int runs[] = {1, 2, 7, 64, 255, 256, 300, 0, 65};
    const size_t count = std::size(kLfoCases);
    for (size_t k = 0; k < count; ++k)
    {
        const LfoCase& ca = kLfoCases[k];
        const LfoCase& cb = kLfoCases[(k + 5) % count];
        SCOPED_TRACE(::testing::Message() << "a " << k << " b " << (k + 5) % count);
        CModulationLfo oneA = makeLfo(ca), oneB = makeLfo(cb);
        CModulationLfo runA = makeLfo(ca), runB = makeLfo(cb);
        // The lanes get different quadrature choices, so each lane is checked on its own.
        const bool quadratureA = k % 2 == 0, quadratureB = k % 3 == 0;
        for (int n : runs)
        {
            // Outputs interleave, with the first LFO at even indices and the second at odd ones.
            std::vector<double> values(2 * static_cast<size_t>(n));
            CModulationLfo::stepPairRun(runA, quadratureA, runB, quadratureB, values.data(), n);
            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ(values[2 * i], oneA.step(quadratureA)) << i;
                ASSERT_EQ(values[2 * i + 1], oneB.step(quadratureB)) << i;
            }
            expectSamePhases(oneA, runA);
            expectSamePhases(oneB, runB);
        }
    }
}
