#include "dsp/dynamics_processor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

namespace
{

struct GainCase
{
    const char* name;
    int type;
    double thresholdDb;
    double ratio;
    double kneeDb;
    double levelDb; // settled detector level; -96 or below: silent detector
    double gainDb;
};

// Settles the detector on a DC side chain at the case's level and returns the processor.
std::unique_ptr<CDynamicsProcessor> settled(const GainCase& c, double x)
{
    // 0.001 ms digital: the detector takes the level within a sample.
    auto dyn = std::make_unique<CDynamicsProcessor>(44100, 0.0, c.thresholdDb, 0.001, 0.001,
                                                    c.ratio, 0.0, c.kneeDb, c.type, 0);
    const double side = c.levelDb <= -96.0 ? 0.0 : std::pow(10.0, c.levelDb / 20.0);
    for (int i = 0; i < 8; ++i)
        dyn->process(x, side);
    return dyn;
}

TEST(DynamicsProcessor, GainComputer)
{
    const GainCase cases[] = {
        {"compressor above threshold", 0, -20, 4, 0, -8, -9},
        {"compressor below threshold", 0, -20, 4, 0, -30, 0},
        {"compressor, silent detector", 0, -20, 4, 0, -96, 0},
        {"limiter above threshold", 1, -10, 4, 0, -4, -6},
        {"limiter below threshold", 1, -10, 4, 0, -12, 0},
        {"soft knee at threshold", 0, -20, 4, 10, -20, 0},
        // Slope 0.75 * 7.5 / 10 at 2.5 dB over: quadratic inside the knee.
        {"soft knee inside", 0, -20, 4, 10, -17.5, -1.40625},
        {"soft knee upper edge (hard value)", 0, -20, 4, 10, -15, -3.75},
        {"soft knee above", 0, -20, 4, 10, -10, -7.5},
        {"expander below threshold", 2, -40, 2, 0, -50, -5},
        {"expander above threshold", 2, -40, 2, 0, -30, 0},
        {"expander inside knee", 2, -40, 2, 10, -42, -0.7},
        {"gate below threshold", 3, -40, 2, 0, -50, -10},
        {"gate, silent detector", 3, -40, 2, 0, -96, -56},
    };
    for (const GainCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto dyn = settled(c, 0.5);
        EXPECT_NEAR(dyn->getGainDb(), c.gainDb, 1e-9);
        EXPECT_NEAR(dyn->getGain(), std::pow(10.0, c.gainDb / 20.0), 1e-9);
        EXPECT_NEAR(dyn->getOutput(), 0.5 * std::pow(10.0, c.gainDb / 20.0), 1e-9);
    }
}

TEST(DynamicsProcessor, UnknownTypeHoldsTheLastGain)
{
    const auto dyn = settled({"", 0, -20, 4, 0, -8, -9}, 1.0);
    dyn->processorType = 4;
    for (int i = 0; i < 100; ++i)
        dyn->process(1.0, 0.0);
    EXPECT_NEAR(dyn->getGainDb(), -9.0, 1e-9);
}

TEST(DynamicsProcessor, GainsAreAppliedWhereTheyBelong)
{
    // Input gain +6 dB lifts the detector from -14 to -8 dB; output gain -6 dB scales the result.
    CDynamicsProcessor dyn(44100, 6.0, -20.0, 0.001, 0.001, 4.0, -6.0, 0.0, 0, 0);
    const double side = std::pow(10.0, -14.0 / 20.0);
    for (int i = 0; i < 8; ++i)
        dyn.process(0.5, side);
    EXPECT_NEAR(dyn.getGainDb(), -9.0, 1e-9);
    EXPECT_NEAR(dyn.getOutput(), 0.5 * dyn.getGain() * std::pow(10.0, -0.3), 1e-12);
}

TEST(DynamicsProcessor, PrepareKeepsTheEnvelope)
{
    CDynamicsProcessor dyn(44100, 0.0, -20.0, 0.001, 0.001, 4.0, 0.0, 0.0, 0, 0);
    for (int i = 0; i < 8; ++i)
        dyn.process(1.0, 1.0);
    // Long attack and release now: the detector still sits at full scale.
    dyn.prepare(48000, 0.0, -20.0, 1000.0, 1000.0, 4.0, 0.0, 0.0, 1, 0);
    dyn.process(1.0, 1.0);
    EXPECT_NEAR(dyn.getGainDb(), -20.0, 1e-9); // limiter holds 0 dB down to the threshold
}

TEST(DynamicsProcessor, DefaultsPassTheSignal)
{
    CDynamicsProcessor dyn(44100, 12.0, -40.0, 5.0, 50.0, 8.0, 6.0, 3.0, 3, 0);
    dyn.setDefaults();
    for (double x : {0.9, -0.3, 1.0})
    {
        EXPECT_EQ(dyn.process(x, x), x);
        EXPECT_EQ(dyn.getGainDb(), 0.0);
    }
}

// The gain computer written out again: the detector's RMS level r in dB, then the static curve.
double expectedGainDb(int type, double T, double W, double ratio, double r)
{
    const double L = r <= 1.584893e-5 ? -96.0 : 20.0 * std::log10(r);
    const bool compresses = type == 0 || type == 1;
    double s = type == 0   ? 1.0 - 1.0 / ratio
               : type == 1 ? 1.0
               : type == 2 ? 1.0 / ratio - 1.0
                           : -1.0;
    if (W > 0.0 && T - W / 2.0 < L && L < T + W / 2.0)
    {
        const double x0 = T - W / 2.0;
        const double x1 = std::min(0.0, T + W / 2.0);
        s = compresses ? s * (L - x0) / (x1 - x0) : s * (L - x1) / (x0 - x1);
    }
    return std::min(0.0, (T - L) * s);
}

TEST(DynamicsProcessor, GainIsExactRightAtTheKneeAndThreshold)
{
    // Relative steps: 1.2e-7 is about 1e-6 dB.
    const double kSteps[] = {-1e-6,  -3e-7,    -1.2e-7,  -1e-7, -1e-9,   -1e-12,
                             -1e-15, -4.4e-16, -2.2e-16, 0.0,   2.2e-16, 4.4e-16,
                             1e-15,  1e-12,    1e-9,     1e-7,  1.2e-7,  1e-6};
    struct Case
    {
        int type;
        double thresholdDb, ratio, kneeDb;
    };
    const Case cases[] = {{0, -20.0, 4.0, 0.0}, {0, -20.0, 4.0, 10.0}, {1, -10.0, 1.0, 6.0},
                          {0, -30.0, 1.0, 0.0}, {0, -30.0, 0.5, 0.0},  {2, -40.0, 1.0, 10.0},
                          {2, -40.0, 2.0, 0.0}, {3, -40.0, 2.0, 4.0},  {0, -100.0, 4.0, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", threshold " << c.thresholdDb
                                        << ", ratio " << c.ratio << ", knee " << c.kneeDb);
        // An immediate detector settles on each level at once; the levels step through each
        // edge of the curve, from a few dB millionths down to a few ulps away.
        CDynamicsProcessor dyn(44100, 0.0, c.thresholdDb, 0.0, 0.0, c.ratio, 0.0, c.kneeDb, c.type,
                               0);
        for (double edgeDb :
             {c.thresholdDb, c.thresholdDb - c.kneeDb / 2.0, c.thresholdDb + c.kneeDb / 2.0, -96.0})
        {
            const double edge = std::pow(10.0, edgeDb / 20.0);
            for (double step : kSteps)
            {
                const double side = edge * (1.0 + step);
                dyn.process(0.5, side);
                const double rms = std::sqrt(side * side);
                const double gainDb = expectedGainDb(c.type, c.thresholdDb, c.kneeDb, c.ratio, rms);
                const double gain = gainDb == 0.0 ? 1.0 : std::pow(10.0, gainDb * 0.05);
                ASSERT_EQ(dyn.getGainDb(), gainDb) << "side chain " << side;
                ASSERT_EQ(dyn.getOutput(), gain * 0.5) << "side chain " << side;
            }
        }
    }
}

TEST(DynamicsProcessor, SettingsWrittenDirectlyTakeEffectAtTheNextSample)
{
    CDynamicsProcessor dyn(44100, 0.0, -20.0, 0.0, 0.0, 4.0, 0.0, 0.0, 0, 0);
    const double side = std::pow(10.0, -8.0 / 20.0);
    dyn.process(1.0, side);
    EXPECT_NEAR(dyn.getGainDb(), -9.0, 1e-9);
    dyn.thresholdDb = -4.0; // now below the threshold
    dyn.process(1.0, side);
    EXPECT_EQ(dyn.getGainDb(), 0.0);
    dyn.thresholdDb = -20.0;
    dyn.ratio = 1.0; // no reduction at any level
    dyn.process(1.0, side);
    EXPECT_EQ(dyn.getGainDb(), 0.0);
    dyn.ratio = 2.0;
    dyn.process(1.0, side);
    EXPECT_NEAR(dyn.getGainDb(), -6.0, 1e-9);
    dyn.kneeWidthDb = 40.0; // the knee now reaches down past the level
    dyn.process(1.0, side);
    EXPECT_NEAR(dyn.getGainDb(), expectedGainDb(0, -20.0, 40.0, 2.0, side), 1e-12);
    dyn.processorType = CDynamicsProcessor::kGate;
    dyn.process(1.0, side);
    EXPECT_EQ(dyn.getGainDb(), 0.0); // above a gate's threshold
    dyn.thresholdDb = -1.0;
    dyn.kneeWidthDb = 0.0;
    dyn.process(1.0, side);
    EXPECT_NEAR(dyn.getGainDb(), -7.0, 1e-9);
}

TEST(DynamicsProcessor, NonFiniteInputGivesFiniteOutput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    CDynamicsProcessor dyn(44100, 0.0, -20.0, 1.0, 10.0, 4.0, 0.0, 6.0, 0, 1);
    for (double x : {0.5, nan, inf, -inf, 0.5})
    {
        for (double side : {x, nan})
        {
            dyn.process(x, side);
            ASSERT_TRUE(std::isfinite(dyn.getOutput()));
            ASSERT_TRUE(std::isfinite(dyn.getGainDb()));
        }
    }
    // A ratio of 0 is outside the control's range; the result stays finite.
    dyn.ratio = 0.0;
    dyn.process(0.5, 0.5);
    EXPECT_TRUE(std::isfinite(dyn.getOutput()));
}

} // namespace
