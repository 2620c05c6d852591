// The built-in curves against every figure they are built from: outputs at the grid inputs, the
// slopes of the end segments, exact values, and the features of each shape.
#include "dsp/transfer_curves.h"
#include "dsp/table_shaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

using namespace TransferCurves;

// A shaper over any curve, to read the curves exactly as the shapers do.
template <int Points>
class Probe : public CTableShaper<Points>
{
public:
    // referTo points the base shaper at the given curve, so the probe reads a table through the
    // same interpolation and end-segment extension the real shapers use.
    explicit Probe(const double* curve) { this->referTo(curve); }
    double operator()(double x)
    {
        // One process call per probe; the value returned is the output that process stored.
        this->process(x);
        return this->getOutput();
    }
};

double shape(const double* curve, int points, double x)
{
    // The point count is a template argument, so it is mapped onto one of two instantiations;
    // every count other than kPowerAmpPoints is read as a kPoints curve.
    if (points == kPowerAmpPoints)
        return Probe<kPowerAmpPoints>(curve)(x);
    return Probe<kPoints>(curve)(x);
}

// Half a unit in the fourth decimal.
constexpr double kGridTolerance = 5e-5;  // grid values are given to four decimals
constexpr double kSlopeTolerance = 6e-5; // four decimals, plus the points' own rounding
constexpr double kExactTolerance = 1e-9;

// Entry i pairs with grid[i] of each CurveFigures row.
constexpr std::array<double, 12> kGridInputs = {-1.0, -0.6, -0.4, -0.2, -0.1, 0.0,
                                                0.1,  0.2,  0.4,  0.6,  0.8,  1.0};

// Slopes are per unit of input over the first and last table segments, the lines the shapers
// follow beyond -1 and +1.
struct CurveFigures
{
    const char* name;
    const double* curve;
    int points;
    std::array<double, 12> grid;
    double slopeAtMinusOne;
    double slopeAtPlusOne;
};

// DistClip 1 and 2 carry identical figures because their tables are equal point by point.
const CurveFigures kFigures[] = {
    {"DistClip 0",
     kDistClipCurves[0],
     kPoints,
     {1.0000, 0.7605, 0.5170, 0.2607, 0.1306, 0.0000, -0.1309, -0.2618, -0.5232, -0.7833, -0.9279,
      -0.9341},
     -0.0167,
     -0.0184},
    {"DistClip 1",
     kDistClipCurves[1],
     kPoints,
     {0.8513, 0.9660, 0.9980, 0.9708, 0.8452, 0.0000, -0.8180, -0.9373, -0.9631, -0.9311, -0.8795,
      -0.8179},
     0.3301,
     0.3232},
    {"DistClip 2",
     kDistClipCurves[2],
     kPoints,
     {0.8513, 0.9660, 0.9980, 0.9708, 0.8452, 0.0000, -0.8180, -0.9373, -0.9631, -0.9311, -0.8795,
      -0.8179},
     0.3301,
     0.3232},
    {"DistClip 3",
     kDistClipCurves[3],
     kPoints,
     {0.9931, 0.5970, 0.3983, 0.1993, 0.0997, 0.0000, -0.0998, -0.1996, -0.3994, -0.5994, -0.7996,
      -1.0000},
     -0.9882,
     -1.0022},
    {"LowGain 0",
     kLowGainCurves[0],
     kPoints,
     {0.5894, 0.5894, 0.5835, 0.3645, 0.1888, 0.0000, -0.1953, -0.3945, -0.7066, -0.8214, -0.9246,
      -1.0000},
     0.0,
     -0.2727},
    {"LowGain 1",
     kLowGainCurves[1],
     kPoints,
     {0.8198, 0.8198, 0.8116, 0.5057, 0.2617, 0.0000, -0.2706, -0.5466, -0.9107, -0.9484, -0.9756,
      -1.0000},
     0.0,
     -0.1182},
    {"MidGain 0",
     kMidGainCurves[0],
     kPoints,
     {0.6377, 0.6377, 0.6311, 0.3936, 0.2038, 0.0000, -0.2108, -0.4256, -0.7312, -0.8484, -0.9466,
      -1.0000},
     0.0,
     -0.1675},
    {"MidGain 1",
     kMidGainCurves[1],
     kPoints,
     {0.4634, 0.4634, 0.4577, 0.2815, 0.1455, 0.0000, -0.1503, -0.3034, -0.6147, -0.8578, -0.9857,
      -1.0000},
     0.0,
     -0.0217},
    {"MidGain 2",
     kMidGainCurves[2],
     kPoints,
     {0.8277, 0.8277, 0.8211, 0.5230, 0.2712, 0.0000, -0.2815, -0.5647, -0.9547, -0.9950, -0.9998,
      -1.0000},
     0.0,
     0.0040},
    {"HighGain 0",
     kHighGainCurves[0],
     kPoints,
     {0.6377, 0.6377, 0.6311, 0.3937, 0.2036, 0.0000, -0.2108, -0.4256, -0.7312, -0.8484, -0.9466,
      -1.0000},
     0.0,
     -0.1675},
    {"HighGain 1",
     kHighGainCurves[1],
     kPoints,
     {0.5023, 0.5023, 0.4962, 0.3037, 0.1566, 0.0000, -0.1618, -0.3267, -0.6617, -0.8226, -0.9196,
      -1.0000},
     0.0,
     -0.3376},
    {"HighGain 2",
     kHighGainCurves[2],
     kPoints,
     {0.6342, 0.6341, 0.6335, 0.4662, 0.2762, 0.0000, -0.2929, -0.5674, -0.7307, -0.8643, -0.9610,
      -1.0000},
     -0.0061,
     -0.1198},
    {"UltraGain 0",
     kUltraGainCurves[0],
     kPoints,
     {1.0000, 1.0000, 0.9974, 0.6587, 0.3426, 0.0000, -0.3532, -0.6896, -0.7807, -0.7969, -0.8032,
      -0.8063},
     0.0,
     -0.0107},
    {"UltraGain 1",
     kUltraGainCurves[1],
     kPoints,
     {0.4485, 0.4485, 0.4472, 0.2914, 0.1510, 0.0000, -0.1561, -0.3153, -0.6388, -0.9322, -0.9759,
      -1.0000},
     0.0,
     -0.1107},
    {"UltraGain 2",
     kUltraGainCurves[2],
     kPoints,
     {0.4121, 0.4121, 0.4111, 0.2690, 0.1394, 0.0000, -0.1441, -0.2910, -0.5898, -0.8139, -0.9130,
      -1.0000},
     0.0,
     -0.3941},
    {"PowerAmp",
     kPowerAmpCurve,
     kPowerAmpPoints,
     {1.0000, 0.7570, 0.5936, 0.3308, 0.1719, -0.0011, -0.1719, -0.3308, -0.5936, -0.7570, -0.8788,
      -1.0000},
     -0.6124,
     -0.6123},
};

} // namespace

TEST(TransferCurves, GridValuesEndSlopesAndPolarity)
{
    for (const CurveFigures& c : kFigures)
    {
        SCOPED_TRACE(c.name);
        // Spacing of the table over [-1, 1]: 0.02 for the kPoints curves, which the /0.04
        // two-segment centre slopes below assume, and 0.04 for the power stage.
        const double step = 2.0 / (c.points - 1);
        const double* p = c.curve;
        for (size_t i = 0; i < kGridInputs.size(); ++i)
        {
            EXPECT_NEAR(shape(p, c.points, kGridInputs[i]), c.grid[i], kGridTolerance)
                << "input " << kGridInputs[i];
        }
        EXPECT_NEAR((p[1] - p[0]) / step, c.slopeAtMinusOne, kSlopeTolerance);
        EXPECT_NEAR((p[c.points - 1] - p[c.points - 2]) / step, c.slopeAtPlusOne, kSlopeTolerance);
        // Every curve inverts: positive at -1 and negative at +1.
        EXPECT_GT(p[0], 0.0);
        EXPECT_LT(p[c.points - 1], 0.0);
        if (c.points == kPoints)
        {
            // Only the kPoints curves are held to 0 at their centre point; the power curve sits at
            // -0.0011 there.
            EXPECT_LE(std::fabs(p[kPoints / 2]), 3e-7);
        }
    }
}

TEST(TransferCurves, ExactValues)
{
    // Worked case: 0.3 falls exactly on point 65 (-1 + 0.02 * 65), so it returns the stored
    // -0.299448. At 1.5 the last segment's line gives -1 + (-1 + 0.979955) / 0.02 * 0.5 =
    // -1.501125. LowGain 0's level first segment keeps -3 at its value at -1.
    const struct
    {
        const char* name;
        const double* curve;
        int points;
        double input;
        double output;
    } cases[] = {
        {"DistClip 3", kDistClipCurves[3], kPoints, -1.0, 0.9931074},
        {"DistClip 3", kDistClipCurves[3], kPoints, 1.0, -1.0},
        {"DistClip 3", kDistClipCurves[3], kPoints, 0.3, -0.299448},
        {"DistClip 3", kDistClipCurves[3], kPoints, 1.5, -1.501125},
        {"LowGain 0", kLowGainCurves[0], kPoints, -3.0, 0.5894336},
        {"LowGain 0", kLowGainCurves[0], kPoints, 2.0, -1.2727},
        {"PowerAmp", kPowerAmpCurve, kPowerAmpPoints, 0.0, -0.00107028},
        {"PowerAmp", kPowerAmpCurve, kPowerAmpPoints, 0.5, -0.6855115},
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(shape(c.curve, c.points, c.input), c.output, kExactTolerance)
            << c.name << " at " << c.input;
    }
    // Stored entries compared exactly, the figures the worked cases above are built from.
    EXPECT_EQ(kDistClipCurves[3][65], -0.299448);
    EXPECT_EQ(kDistClipCurves[3][99], -0.979955);
    EXPECT_EQ(kPowerAmpCurve[0], 1.0);
    EXPECT_EQ(kPowerAmpCurve[kPowerAmpPoints - 1], -1.0);
}

TEST(TransferCurves, FoldBackCurveIsSharedAndPeaksAtExactlyOne)
{
    for (int i = 0; i < kPoints; ++i)
        ASSERT_EQ(kDistClipCurves[1][i], kDistClipCurves[2][i]) << i;
    const double* p = kDistClipCurves[1];
    // Index 33 is input -1 + 0.02 * 33 = -0.34.
    EXPECT_EQ(std::max_element(p, p + kPoints) - p, 33); // input -0.34
    EXPECT_EQ(p[33], 1.0);
    EXPECT_EQ(std::min_element(p, p + kPoints) - p, 67); // input +0.34
    EXPECT_NEAR(p[67], -0.9652, kGridTolerance);
    // A centre slope of about -11.9, far steeper than the other curves.
    EXPECT_NEAR((p[51] - p[49]) / 0.04, -11.9, 0.01);
}

TEST(TransferCurves, PreamplifierCurvesHoldTheirPlateau)
{
    const double* curves[] = {kLowGainCurves[0],   kLowGainCurves[1],  kMidGainCurves[0],
                              kMidGainCurves[1],   kMidGainCurves[2],  kHighGainCurves[0],
                              kHighGainCurves[1],  kHighGainCurves[2], kUltraGainCurves[0],
                              kUltraGainCurves[1], kUltraGainCurves[2]};
    for (const double* p : curves)
    {
        // Within 0.1 % of the value at -1 from -1 up to at least -0.46 (point 27).
        for (int i = 0; i <= 27; ++i)
            ASSERT_NEAR(p[i], p[0], 1e-3 * p[0]) << i;
        // The slope across the two segments either side of 0, each 0.02 wide.
        const double centreSlope = (p[51] - p[49]) / 0.04;
        EXPECT_LE(centreSlope, -1.4);
        EXPECT_GE(centreSlope, -3.5);
    }
    for (const double* p : curves)
    {
        // HighGain 2 is left out because its first segment falls slightly (slope -0.0061).
        if (p != kHighGainCurves[2])
        {
            EXPECT_EQ(p[1], p[0]); // level first segment
        }
    }
}

TEST(TransferCurves, ShapeDetails)
{
    // MidGain 2 dips to -1.00022 near 0.9 and rises back to -1.
    const double* mid2 = kMidGainCurves[2];
    EXPECT_EQ(*std::min_element(mid2, mid2 + kPoints), -1.00022);
    // The last segment rises, so inputs beyond +1 extend upward from -1.
    EXPECT_GT(mid2[100], mid2[99]);

    // MidGain 0 and HighGain 0 are distinct but close.
    double largest = 0.0;
    for (int i = 0; i < kPoints; ++i)
    {
        largest = std::max(largest, std::fabs(kMidGainCurves[0][i] - kHighGainCurves[0][i]));
    }
    // Differences lie above zero and at most 0.00027 at any point.
    EXPECT_GT(largest, 0.0);
    EXPECT_LE(largest, 0.00027);

    // DistClip 3 is nearly linear.
    for (int i = 0; i < kPoints; ++i)
    {
        const double x = -1.0 + 0.02 * i;
        // Each point lies within 3e-4 of a gentle quadratic in the point's input.
        EXPECT_NEAR(kDistClipCurves[3][i], -0.99682 * x - 0.00343 * x * x, 3e-4) << i;
    }

    // DistClip 0 has centre slope -1.31; the power stage -1.79.
    EXPECT_NEAR((kDistClipCurves[0][51] - kDistClipCurves[0][49]) / 0.04, -1.31, 0.005);
    // The power table's points are 0.04 apart, so two segments span 0.08.
    EXPECT_NEAR((kPowerAmpCurve[26] - kPowerAmpCurve[24]) / 0.08, -1.79, 0.005);
}
