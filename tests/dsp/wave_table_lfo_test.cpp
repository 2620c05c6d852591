/*
 * Checks CWaveTableLfo's default state and tables, the first outputs of several waveforms, the
 * quarter-cycle lead of the quadrature output, and that both phases stay inside the 1024-point
 * table for negative and extreme rates. Each LFO is built by setting waveform and rateHz and then
 * calling reset. Its outputs are read one sample at a time through process, which writes both the
 * main and the quadrature value.
 */
#include "dsp/wave_table_lfo.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

struct Step
{
    float main;
    float quadrature;
};

Step step(CWaveTableLfo& lfo)
{
    // Zero-initialised, so an output that process does not write reads as 0.
    Step s{};
    lfo.process(&s.main, &s.quadrature);
    return s;
}

std::unique_ptr<CWaveTableLfo> makeLfo(int waveform, float rateHz = 1.0f)
{
    auto lfo = std::make_unique<CWaveTableLfo>();
    lfo->waveform = waveform;
    lfo->rateHz = rateHz;
    // reset runs after the fields are set, so the step checks begin from the state reset gives for
    // that waveform and rate.
    lfo->reset();
    return lfo;
}

} // namespace

TEST(WaveTableLfo, ConstructorUsesDefaultSampleRate)
{
    CWaveTableLfo lfo;
    EXPECT_EQ(lfo.sampleRate, 44100);
    EXPECT_FLOAT_EQ(lfo.increment, 450560.0f / 44100.0f);
    EXPECT_EQ(lfo.phase, 0.0f);
    // 256 is a quarter of the 1024-point cycle, the lead that the quadrature test holds to.
    EXPECT_EQ(lfo.quadraturePhase, 256.0f);
}

TEST(WaveTableLfo, TableContents)
{
    CWaveTableLfo lfo;
    EXPECT_EQ(lfo.sawTable[0], 0.0f);
    EXPECT_EQ(lfo.sawTable[511], 0.998046875f);
    EXPECT_EQ(lfo.sawTable[512], -0.998046875f);
    EXPECT_EQ(lfo.sawTable[1023], 0.0f);
    EXPECT_EQ(lfo.triangleTable[256], 1.0f);
    EXPECT_EQ(lfo.triangleTable[768], -1.0f);
    EXPECT_EQ(lfo.squareTable[511], 1.0f);
    EXPECT_EQ(lfo.squareTable[512], -1.0f);

    // Band-limited tables peak at exactly 1, at the documented points.
    const struct
    {
        const float* table;
        int peakIndex;
    } rows[] = {
        {lfo.bandLimitedSawTable, 439},
        {lfo.bandLimitedTriangleTable, 256},
        {lfo.bandLimitedSquareTable, 64},
    };
    for (const auto& row : rows)
    {
        int argMax = 0;
        for (int i = 1; i < CWaveTableLfo::kTableSize; ++i)
            if (row.table[i] > row.table[argMax])
                argMax = i;
        EXPECT_EQ(argMax, row.peakIndex);
        EXPECT_EQ(row.table[row.peakIndex], 1.0f);
    }
}

TEST(WaveTableLfo, FirstStepsAndEdges)
{
    auto sine = makeLfo(0);
    Step s = step(*sine);
    EXPECT_EQ(s.main, 0.0f);
    EXPECT_EQ(s.quadrature, 1.0f);

    auto square = makeLfo(3);
    s = step(*square);
    EXPECT_EQ(s.main, 1.0f);
    EXPECT_EQ(s.quadrature, 1.0f);

    // 511.5 lies halfway between point 511 (+1) and point 512 (-1), so interpolation gives exactly
    // 0.
    square->phase = 511.5f;
    EXPECT_EQ(step(*square).main, 0.0f);

    // Between the last point and point 0.
    auto saw = makeLfo(1);
    // 1023.5 interpolates between the last point and point 0 after the wrap, and both are 0 in the
    // saw table.
    saw->phase = 1023.5f;
    EXPECT_FLOAT_EQ(step(*saw).main, 0.0f);

    auto unipolar = makeLfo(0);
    unipolar->unipolar = 1;
    EXPECT_EQ(step(*unipolar).main, 0.5f);

    auto inverted = makeLfo(3);
    inverted->invert = true;
    inverted->unipolar = 1;
    // Phase 600 is in the square's -1 half; with invert and unipolar set the expected output is 1.
    inverted->phase = 600.0f;
    EXPECT_EQ(step(*inverted).main, 1.0f);

    auto other = makeLfo(7);
    other->phase = 100.0f;
    // Waveform 7 matches none of the tested numbers and reads the sine table.
    EXPECT_EQ(step(*other).main, other->sineTable[100]);
}

TEST(WaveTableLfo, QuadratureLeadsByQuarterCycle)
{
    auto lfo = makeLfo(0, 3.7f);
    for (int n = 0; n < 20000; ++n)
    {
        const Step s = step(*lfo);
        // The quadrature phase wraps before the main one, so a negative difference is lifted by
        // one table length.
        float lead = lfo->quadraturePhase - lfo->phase;
        if (lead < 0.0f)
            lead += 1024.0f;
        ASSERT_NEAR(lead, 256.0f, 0.1f)
            << "n=" << n; // single-precision phases drift apart slightly
        // A sine and its quarter-shifted copy have squares that sum to 1.
        ASSERT_NEAR(s.main * s.main + s.quadrature * s.quadrature, 1.0f, 1e-3f) << "n=" << n;
    }
}

TEST(WaveTableLfo, NegativeAndExtremeRatesStayInTable)
{
    // Tiny, negative and huge rates, including steps far larger than the table, must still wrap
    // both phases into [0, 1024).
    for (float rate : {-1e-6f, -0.02f, -3.0f, -40000.0f, 1e9f, -1e9f})
    {
        auto lfo = makeLfo(0, rate);
        for (int n = 0; n < 5000; ++n)
        {
            const Step s = step(*lfo);
            ASSERT_GE(lfo->phase, 0.0f) << rate;
            ASSERT_LT(lfo->phase, 1024.0f) << rate;
            ASSERT_GE(lfo->quadraturePhase, 0.0f) << rate;
            ASSERT_LT(lfo->quadraturePhase, 1024.0f) << rate;
            ASSERT_LE(std::abs(s.main), 1.0f);
        }
    }
}
