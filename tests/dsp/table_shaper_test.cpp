// The six table shapers: curve selection, reset, and the mapping beyond the table's ends.
#include "dsp/dist_clip_stage.h"
#include "dsp/high_gain_shaper.h"
#include "dsp/low_gain_shaper.h"
#include "dsp/mid_gain_shaper.h"
#include "dsp/power_amp_shaper.h"
#include "dsp/ultra_gain_shaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace TransferCurves;

namespace
{

// Each row: the index passed to selectCurve after first selecting `from`, and the curve expected.
struct SelectionCase
{
    int from;
    int index;
    int expected;
};

template <class Shaper>
void checkSelection(const double (*curves)[kPoints], std::initializer_list<SelectionCase> cases)
{
    for (const SelectionCase& c : cases)
    {
        Shaper shaper;
        shaper.selectCurve(c.from);
        shaper.selectCurve(c.index);
        EXPECT_EQ(shaper.table().data(), curves[c.expected])
            << "from " << c.from << ", index " << c.index;
    }
}

template <class Shaper>
void checkConstructionAndReset(const double* curve0)
{
    Shaper shaper;
    EXPECT_EQ(shaper.table().data(), curve0);
    EXPECT_EQ(shaper.table().size(), Shaper::kPoints);
    EXPECT_FALSE(shaper.table().ownsData());
    EXPECT_EQ(shaper.getOutput(), 0.0);

    shaper.selectCurve(2);
    shaper.process(0.37);
    EXPECT_NE(shaper.getOutput(), 0.0);
    shaper.reset();
    EXPECT_EQ(shaper.table().data(), curve0);
    EXPECT_EQ(shaper.getOutput(), 0.0);
}

template <class Shaper>
double run(Shaper& shaper, double x)
{
    shaper.process(x);
    return shaper.getOutput();
}

} // namespace

TEST(TableShaper, DistClipStageSelection)
{
    checkSelection<CDistClipStage>(kDistClipCurves, {{3, 0, 0},
                                                     {0, 1, 1},
                                                     {0, 2, 2},
                                                     {0, 3, 3},
                                                     {3, 4, 0},
                                                     {3, -1, 0},
                                                     {3, INT_MIN, 0},
                                                     {3, INT_MAX, 0}});
}

TEST(TableShaper, GainShaperSelection)
{
    static_assert(CLowGainShaper::kCurveCount == 2 && CMidGainShaper::kCurveCount == 3 &&
                  CHighGainShaper::kCurveCount == 3 && CUltraGainShaper::kCurveCount == 3);
    // Out of range upwards selects curve 0; a negative index keeps the current curve.
    checkSelection<CLowGainShaper>(
        kLowGainCurves, {{1, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 5, 0}, {1, -1, 1}, {1, INT_MIN, 1}});
    checkSelection<CMidGainShaper>(kMidGainCurves,
                                   {{0, 2, 2}, {2, 3, 0}, {2, -1, 2}, {1, INT_MAX, 0}});
    checkSelection<CHighGainShaper>(kHighGainCurves,
                                    {{0, 2, 2}, {2, 3, 0}, {2, -1, 2}, {1, INT_MAX, 0}});
    checkSelection<CUltraGainShaper>(kUltraGainCurves,
                                     {{0, 2, 2}, {2, 3, 0}, {2, -1, 2}, {1, INT_MAX, 0}});
}

TEST(TableShaper, ConstructionAndResetSelectCurveZeroWithOutputZero)
{
    checkConstructionAndReset<CDistClipStage>(kDistClipCurves[0]);
    checkConstructionAndReset<CMidGainShaper>(kMidGainCurves[0]);
    checkConstructionAndReset<CHighGainShaper>(kHighGainCurves[0]);
    checkConstructionAndReset<CUltraGainShaper>(kUltraGainCurves[0]);

    CLowGainShaper low;
    low.selectCurve(1);
    low.process(0.5);
    low.reset();
    EXPECT_EQ(low.table().data(), kLowGainCurves[0]);
    EXPECT_EQ(low.getOutput(), 0.0);

    CPowerAmpShaper power;
    EXPECT_EQ(power.table().data(), kPowerAmpCurve);
    EXPECT_EQ(power.table().size(), kPowerAmpPoints);
    power.process(0.5);
    power.reset();
    EXPECT_EQ(power.table().data(), kPowerAmpCurve);
    EXPECT_EQ(power.getOutput(), 0.0);
}

TEST(TableShaper, JustBelowMinusOneInterpolatesOntoTheFirstSegmentsExtension)
{
    CDistClipStage shaper;
    shaper.selectCurve(3);
    const double* p = kDistClipCurves[3];
    for (double x : {-1.001, -1.01, -1.019})
    {
        EXPECT_NEAR(run(shaper, x), (p[1] - p[0]) / 0.02 * (x + 1.0) + p[0], 1e-12) << x;
    }
    EXPECT_EQ(run(shaper, 1.0),
              -1.0); // +1 takes the last segment's extension: exactly the end point
}

TEST(TableShaper, HugeInputsExtendTheEndSegments)
{
    // Beyond about 4.29e7 the scaled input no longer fits a 32-bit index; the branch is chosen first.
    CMidGainShaper mid;
    mid.selectCurve(1);
    const double* p = kMidGainCurves[1];
    for (double x : {4.3e7, 1e12, 1e200})
    {
        const double high = p[100] + (p[100] - p[99]) / 0.02 * (x - 1.0);
        const double low = (p[1] - p[0]) / 0.02 * (-x + 1.0) + p[0];
        EXPECT_DOUBLE_EQ(run(mid, x), high) << x;
        EXPECT_DOUBLE_EQ(run(mid, -x), low) << x;
    }

    CPowerAmpShaper power;
    const double* q = kPowerAmpCurve;
    EXPECT_DOUBLE_EQ(run(power, 1e10), q[50] + (q[50] - q[49]) / 0.04 * (1e10 - 1.0));
    EXPECT_DOUBLE_EQ(run(power, -1e10), (q[1] - q[0]) / 0.04 * (-1e10 + 1.0) + q[0]);
}

TEST(TableShaper, NonFiniteInputsGiveFiniteOutputs)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double x :
         {nan, inf, -inf, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max()})
    {
        CLowGainShaper low; // level first segment: a naive extension would give 0 * inf
        CPowerAmpShaper power;
        EXPECT_TRUE(std::isfinite(run(low, x))) << x;
        EXPECT_TRUE(std::isfinite(run(power, x))) << x;
    }
    CDistClipStage clip;
    EXPECT_EQ(run(clip, nan), 0.0);
}

TEST(TableShaper, ExtensionsFollowTheCurveSelectedLast)
{
    // Every switch between two clip curves, then inputs beyond both ends: exactly the new curve's
    // end-segment lines, and the returned value is the stored output.
    for (int from = 0; from < CDistClipStage::kCurveCount; ++from)
    {
        for (int to = 0; to < CDistClipStage::kCurveCount; ++to)
        {
            CDistClipStage shaper;
            shaper.selectCurve(from);
            shaper.process(3.0);
            shaper.selectCurve(to);
            const double* p = kDistClipCurves[to];
            for (double x : {1.5, 40.0})
            {
                EXPECT_EQ(shaper.process(x), p[100] + (p[100] - p[99]) / 0.02 * (x - 1.0))
                    << from << " -> " << to << ", " << x;
                EXPECT_EQ(shaper.getOutput(), p[100] + (p[100] - p[99]) / 0.02 * (x - 1.0));
                EXPECT_EQ(shaper.process(-x), (p[1] - p[0]) / 0.02 * (-x + 1.0) + p[0])
                    << from << " -> " << to << ", " << -x;
            }
        }
    }
}

namespace
{

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// One channel's inputs for the clip stages: noise over the table and both extensions, the edges
// of the table exactly and just beyond them, and huge or non-finite samples, scattered so that the
// two channels are often on different sides.
std::vector<double> clipDrive(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> wide(-3.0, 3.0);
    std::vector<double> drive(6000);
    for (double& x : drive)
        x = wide(rng);
    const double inf = std::numeric_limits<double>::infinity();
    const double specials[] = {1.0,     -1.0, 0.98,         -0.98,  1.0000001, -1.0000001, -1.02,
                               -1.0199, 0.0,  -0.0,         1e300,  -1e300,    1e308,      -1e308,
                               inf,     -inf, std::nan(""), 5e-324, -0.999999, 0.5};
    std::uniform_int_distribution<size_t> at(0, drive.size() - 1);
    for (int k = 0; k < 400; ++k)
        drive[at(rng)] = specials[k % std::size(specials)];
    return drive;
}

} // namespace

// Runs of frames, both channels together or one in place, give process()'s results bit for bit
// and leave the same output, for every pair of curves.
TEST(TableShaper, DistClipStageRunsMatchStepByStep)
{
    const int lengths[] = {1, 2, 7, 64, 0, 255, 256, 300, 3, 1000};
    const std::vector<double> left = clipDrive(7), right = clipDrive(8);
    for (int curveL = 0; curveL < CDistClipStage::kCurveCount; ++curveL)
    {
        const int curveR = (curveL + 1) % CDistClipStage::kCurveCount;
        const std::string what = "curves " + std::to_string(curveL) + ", " + std::to_string(curveR);
        CDistClipStage runL, runR, runM;
        runL.selectCurve(curveL), runM.selectCurve(curveL), runR.selectCurve(curveR);

        std::vector<double> frames(2 * left.size());
        for (size_t i = 0; i < left.size(); ++i)
            frames[2 * i] = left[i], frames[2 * i + 1] = right[i];
        std::vector<double> samples = left;
        // The stages' outputs are those of the last frame run; a run of none keeps them.
        double lastL = 0.0, lastR = 0.0;
        for (size_t first = 0, k = 0; first < left.size(); ++k)
        {
            const int n = std::min<int>(lengths[k % std::size(lengths)],
                                        static_cast<int>(left.size() - first));
            CDistClipStage::processRun(runL, runR, &frames[2 * first], n);
            runM.processRun(&samples[first], n);
            first += static_cast<size_t>(n);
            if (n > 0)
                lastL = frames[2 * first - 2], lastR = frames[2 * first - 1];
            ASSERT_TRUE(sameBits(runL.getOutput(), lastL)) << what << " run " << k;
            ASSERT_TRUE(sameBits(runR.getOutput(), lastR)) << what << " run " << k;
            ASSERT_TRUE(sameBits(runM.getOutput(), lastL)) << what << " run " << k;
        }
        CDistClipStage checkL, checkR;
        checkL.selectCurve(curveL), checkR.selectCurve(curveR);
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_TRUE(sameBits(frames[2 * i], checkL.process(left[i]))) << what << " L " << i;
            ASSERT_TRUE(sameBits(frames[2 * i + 1], checkR.process(right[i])))
                << what << " R " << i;
            ASSERT_TRUE(sameBits(samples[i], frames[2 * i])) << what << " mono " << i;
        }
    }
}
