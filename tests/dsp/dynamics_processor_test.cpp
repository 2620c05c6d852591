#include "dsp/dynamics_processor.h"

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
