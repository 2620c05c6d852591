// The tone stack's circuit types against a second transcription, the figures known for them,
// which knobs each type reads, and stability over the whole knob range.
#include "amp/tone_stack_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tone_stack_oracle.h"

namespace
{

namespace ts = tone_stack_types;
using oracle::Complex;
using oracle::Knobs;

constexpr double kPi = 3.141592653589793;

// Knob settings: the middle, the clamp ends and beyond them, and the slope shift's range.
const std::vector<Knobs> kKnobSets = {{0.5, 0.5, 0.5, 1.0},    {0.0, 0.0, 0.0, 1.0},
                                      {1.0, 1.0, 1.0, 1.0},    {0.001, 0.999, 0.01, 0.25},
                                      {0.999, 0.01, 1.2, 4.0}, {0.3, 0.7, 0.8, 2.0},
                                      {0.75, 0.2, 0.35, 0.5},  {0.6, 0.45, 0.95, 3.0},
                                      {0.5, 0.5, 0.5, 10.0},   {0.2, 0.9, 0.6, 0.0}};

// Looks up the full or the economy row and builds its circuit from the controls that makeControls
// derives from the knobs.
ts::Circuit circuitOf(int type, const Knobs& k, bool economy = false)
{
    const ts::TypeInfo* info = economy ? ts::findEconomyType(type) : ts::findType(type);
    EXPECT_NE(info, nullptr);
    return info->circuit(ts::makeControls(k.treble, k.mids, k.bass, k.slope));
}

// Horner's rule over p, highest power first: the numerator is p[0..n-1] and the denominator
// p[n..2n-1], with n = 5 for fourth order and 4 for third order.
Complex evalCircuit(const ts::Circuit& c, bool fourthOrder, Complex s)
{
    const int n = fourthOrder ? 5 : 4;
    Complex num = 0.0, den = 0.0;
    for (int i = 0; i < n; ++i)
    {
        num = num * s + c.p[i];
        den = den * s + c.p[n + i];
    }
    return num / den;
}

std::string describe(int type, const Knobs& k)
{
    return "type " + std::to_string(type) + " t " + std::to_string(k.treble) + " m " +
           std::to_string(k.mids) + " b " + std::to_string(k.bass) + " K " +
           std::to_string(k.slope);
}

// Compares every knob set at eight frequencies, DC included, against the oracle's independent
// transcription of the same network.
void expectSameResponse(int type, bool economy)
{
    const ts::TypeInfo* info = economy ? ts::findEconomyType(type) : ts::findType(type);
    ASSERT_NE(info, nullptr);
    for (const Knobs& k : kKnobSets)
    {
        const ts::Circuit c = circuitOf(type, k, economy);
        const oracle::Rational h =
            economy ? oracle::economyToneStack(type, k) : oracle::toneStack(type, k);
        for (double f : {0.0, 20.0, 100.0, 440.0, 1000.0, 3000.0, 10000.0, 20000.0})
        {
            const Complex s(0.0, 2.0 * kPi * f);
            const Complex got = evalCircuit(c, info->order == ts::Order::Fourth, s);
            const Complex want = oracle::eval(h, s);
            // The 1e-15 absolute floor lets responses that vanish pass, such as type 0 at DC,
            // where the numerator's constant term p[3] is 0.
            EXPECT_LE(std::abs(got - want), 1e-10 * std::abs(want) + 1e-15)
                << describe(type, k) << (economy ? " (economy)" : "") << " at " << f << " Hz";
        }
    }
}

TEST(ToneStackTypes, EveryTypeMatchesTheSecondTranscription)
{
    for (int type = 0; type < ts::kTypeCount; ++type)
        expectSameResponse(type, false);
}

TEST(ToneStackTypes, EveryEconomyTypeMatchesTheSecondTranscription)
{
    for (int type = 0; type < ts::kEconomyTypeCount; ++type)
        expectSameResponse(type, true);
}

TEST(ToneStackTypes, RowsGiveOrderPathScaleAndGain)
{
    for (int type = 0; type < ts::kTypeCount; ++type)
    {
        const ts::TypeInfo* info = ts::findType(type);
        ASSERT_NE(info, nullptr);
        const oracle::TypeRow want = oracle::typeRow(type);
        EXPECT_EQ(info->order == ts::Order::Fourth, want.fourthOrder) << type;
        // A type takes the biquad path exactly when its path is not Convolution.
        EXPECT_EQ(info->path != ts::Path::Convolution, want.biquad) << type;
        EXPECT_EQ(info->scale, want.scale) << type;
        EXPECT_EQ(info->outputGain, want.gain) << type;
        // The first-order networks (no s^2 term for any knob) are the ones that take the
        // first-order bilinear map.
        const bool firstOrder = type == 15 || type == 17 || type == 19 || type == 24;
        EXPECT_EQ(info->path == ts::Path::FirstOrderBiquad, firstOrder) << type;
    }
    // Lookups just outside 0..29 return null.
    EXPECT_EQ(ts::findType(-1), nullptr);
    EXPECT_EQ(ts::findType(30), nullptr);
}

TEST(ToneStackTypes, EconomyRowsMapOntoTheFullTypes)
{
    // Economy types 0..7 carry their own gains, and every later one has gain 1.
    const double gains[22] = {1.944, 2.898, 1.702, 1.345, 0.972, 1.167, 0.778, 0.973, 1, 1, 1,
                              1,     1,     1,     1,     1,     1,     1,     1,     1, 1, 1};
    for (int type = 0; type < ts::kEconomyTypeCount; ++type)
    {
        const ts::TypeInfo* info = ts::findEconomyType(type);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->outputGain, gains[type]) << type;
        EXPECT_NE(info->path, ts::Path::Convolution) << type;
        if (type < 20)
        {
            // Economy types 0..15 share their row with full types 7..22 and 16..19 with 24..27,
            // skipping 23; for example, economy 15 is full 22.
            EXPECT_EQ(info, ts::findType(type <= 15 ? type + 7 : type + 8)) << type;
        }
    }
    // Economy type 20 has no full counterpart that is checked here, and it takes the first-order
    // map.
    EXPECT_EQ(ts::findEconomyType(20)->path, ts::Path::FirstOrderBiquad);
    EXPECT_EQ(ts::findEconomyType(-1), nullptr);
    EXPECT_EQ(ts::findEconomyType(22), nullptr);
}

TEST(ToneStackTypes, ControlsClampAndTaper)
{
    struct Row
    {
        double pot, clamped, tapered;
    };
    // Pots clamp to 0.01..0.999, with NaN and negatives going to 0.01; the tapered values Ta and
    // Ba come out at 0.1 for 0.5, 0.5 for 0.75, 0.8984 for the clamped 0.999 and 0.002 for 0.01.
    const Row rows[] = {
        {0.5, 0.5, 0.1},   {1.0, 0.999, 0.8984}, {0.0, 0.01, 0.002},         {0.001, 0.01, 0.002},
        {0.75, 0.75, 0.5}, {-3.0, 0.01, 0.002},  {std::nan(""), 0.01, 0.002}};
    for (const Row& r : rows)
    {
        const ts::Controls v = ts::makeControls(r.pot, r.pot, r.pot, 1.0);
        EXPECT_EQ(v.t, r.clamped) << r.pot;
        EXPECT_EQ(v.m, r.clamped) << r.pot;
        EXPECT_EQ(v.b, r.clamped) << r.pot;
        EXPECT_NEAR(v.Ta, r.tapered, 1e-15) << r.pot;
        EXPECT_NEAR(v.Ba, r.tapered, 1e-15) << r.pot;
    }
    EXPECT_NEAR(ts::makeControls(0.5, 0.5, 0.5, 1.0).Ks, 1.000033, 1e-12);
    EXPECT_NEAR(ts::makeControls(0.5, 0.5, 0.5, 2.0).Ks, 1.166673, 1e-12);
    EXPECT_EQ(ts::makeControls(0.5, 0.5, 0.5, 2.0).K, 2.0);
    // Outside the slope shift's control range the designs use its ends.
    EXPECT_EQ(ts::makeControls(0.5, 0.5, 0.5, 0.0).K, 0.25);
    EXPECT_EQ(ts::makeControls(0.5, 0.5, 0.5, 100.0).K, 4.0);
    EXPECT_EQ(ts::makeControls(0.5, 0.5, 0.5, std::nan("")).K, 0.25);
}

TEST(ToneStackTypes, ThreeKnobNetworkFigures)
{
    // A1 = 0.00059774 + 0.001452 + 0.000242 + 0.002247, B1 = 0.0000517 + 0.000242 + 0.002247 +
    // 0.00049434, carried negated.
    const ts::Circuit c = circuitOf(0, {0.5, 0.5, 0.5, 1.0});
    // In the third-order layout p[6] is the denominator's s term and p[2] the numerator's, and the
    // sums in the comment give 0.00453874 and 0.00303504.
    EXPECT_NEAR(c.p[6], -0.00453874, 1e-17);
    EXPECT_NEAR(c.p[2], -0.00303504, 1e-17);
    // A zero numerator constant means type 0 passes nothing at DC; the denominator constant is 1,
    // stored negated like the rest.
    EXPECT_EQ(c.p[3], 0.0);
    EXPECT_EQ(c.p[7], -1.0);
}

TEST(ToneStackTypes, DcGainsOfTheComponentNetworks)
{
    struct Row
    {
        int type;
        bool economy;
        double dc;
    };
    // Mid network 10: 72 kOhm / 162 kOhm; bass network 22 (economy 15): 568 / 1168; bass and
    // treble 21 (economy 14): 68 / 668.
    const Row rows[] = {{10, false, 72.0 / 162.0},
                        {22, false, 568.0 / 1168.0},
                        {15, true, 568.0 / 1168.0},
                        {21, false, 68.0 / 668.0},
                        {14, true, 68.0 / 668.0}};
    for (const Row& r : rows)
    {
        const ts::Circuit c = circuitOf(r.type, {0.5, 0.5, 0.5, 1.0}, r.economy);
        // p[3] / p[7] is the ratio of the constant terms, the response at s = 0 in the third-order
        // layout.
        EXPECT_NEAR(c.p[3] / c.p[7], r.dc, 1e-14) << r.type;
    }
    // These checks confirm that the rounded figures 0.444, 0.486 and 0.1018 agree with the
    // resistor ratios.
    EXPECT_NEAR(72.0 / 162.0, 0.444, 5e-4);
    EXPECT_NEAR(568.0 / 1168.0, 0.486, 5e-4);
    EXPECT_NEAR(68.0 / 668.0, 0.1018, 5e-5);
}

TEST(ToneStackTypes, TypeFourLevels)
{
    struct Row
    {
        double pot, f, level;
    };
    const Row rows[] = {{0.5, 0.0, 0.486},      {0.5, 100.0, 0.357},    {0.5, 500.0, 0.282},
                        {0.5, 1000.0, 0.325},   {0.5, 10000.0, 0.434},  {0.999, 0.0, 0.914},
                        {0.999, 1000.0, 0.666}, {0.999, 10000.0, 0.988}};
    for (const Row& r : rows)
    {
        // Treble and bass move together at pot, and |H(j2πf)| is taken in the fourth-order layout.
        const ts::Circuit c = circuitOf(4, {r.pot, 0.5, r.pot, 1.0});
        EXPECT_NEAR(std::abs(evalCircuit(c, true, Complex(0.0, 2.0 * kPi * r.f))), r.level, 1e-3)
            << r.pot << " " << r.f;
    }
}

// Which knobs a type reads: turning any other leaves its coefficients bit-identical.
bool sameBits(const ts::Circuit& a, const ts::Circuit& b)
{
    // The whole coefficient array is compared, so even unused slots must stay unchanged.
    return std::memcmp(a.p, b.p, sizeof a.p) == 0;
}

void expectDependencies(int type, bool economy)
{
    const oracle::Reads reads = oracle::reads(type, economy);
    const Knobs base{0.4, 0.6, 0.7, 1.5};
    const ts::Circuit c0 = circuitOf(type, base, economy);
    const Knobs turned[4] = {
        {0.9, 0.6, 0.7, 1.5}, {0.4, 0.15, 0.7, 1.5}, {0.4, 0.6, 0.2, 1.5}, {0.4, 0.6, 0.7, 0.5}};
    const bool read[4] = {reads.treble, reads.mids, reads.bass, reads.slope};
    const char* names[4] = {"treble", "mids", "bass", "slope shift"};
    for (int knob = 0; knob < 4; ++knob)
        EXPECT_EQ(!sameBits(c0, circuitOf(type, turned[knob], economy)), read[knob])
            << (economy ? "economy " : "") << "type " << type << ", " << names[knob];
}

TEST(ToneStackTypes, TurningAKnobATypeDoesNotReadLeavesItBitIdentical)
{
    for (int type = 0; type < ts::kTypeCount; ++type)
        expectDependencies(type, false);
    for (int type = 0; type < ts::kEconomyTypeCount; ++type)
        expectDependencies(type, true);
}

// Routh-Hurwitz: every root of the polynomial (highest power first) in the open left half-plane.
bool hurwitz(std::vector<double> a)
{
    // Leading zeros are dropped, so a knob that zeroes the top coefficient lowers the degree
    // instead of failing the test.
    while (!a.empty() && a.front() == 0.0)
        a.erase(a.begin());
    // A constant has no roots, so it passes whenever it is nonzero.
    if (a.size() < 2)
        return !a.empty() && a[0] != 0.0;
    if (a[0] < 0)
        for (double& x : a)
            x = -x;
    // Every coefficient must be strictly positive once the sign is fixed; this is necessary for
    // stability, and !(x > 0) also rejects NaN.
    for (double x : a)
        if (!(x > 0))
            return false;
    // The first two Routh rows hold the even-indexed and the odd-indexed coefficients, and the
    // shorter row is padded with zeros.
    std::vector<double> upper, lower;
    for (size_t i = 0; i < a.size(); ++i)
        (i % 2 == 0 ? upper : lower).push_back(a[i]);
    lower.resize(upper.size(), 0.0);
    // Each new row comes from the two before it, and its first entry must stay positive; lower[0]
    // was checked before it divides. For (s+1)^3 = {1,3,3,1}: the first new entry is (3·3 − 1·1)/3
    // = 8/3, and the next is (8/3·1 − 3·0)/(8/3) = 1, so the polynomial passes.
    for (size_t row = 2; row < a.size(); ++row)
    {
        std::vector<double> next(upper.size(), 0.0);
        for (size_t j = 0; j + 1 < upper.size(); ++j)
            next[j] = (lower[0] * upper[j + 1] - upper[0] * lower[j + 1]) / lower[0];
        if (!(next[0] > 0))
            return false;
        upper = lower;
        lower = next;
    }
    return true;
}

// The grid is 13 pots cubed times 10 slopes, 21970 settings per type, including out-of-range
// slopes of 0 and 1e4; failures are counted rather than stopping at the first.
TEST(ToneStackTypes, EveryKnobSettingGivesAStablePrototype)
{
    const double pots[] = {0.0, 0.01, 0.03, 0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9, 0.97, 0.999, 1.0};
    const double slopes[] = {0.0, 0.25, 0.4, 0.7, 1.0, 1.3, 2.0, 3.0, 4.0, 1e4};
    for (int economy = 0; economy < 2; ++economy)
        for (int type = 0; type < (economy ? ts::kEconomyTypeCount : ts::kTypeCount); ++type)
        {
            const ts::TypeInfo* info = economy ? ts::findEconomyType(type) : ts::findType(type);
            int unstable = 0;
            for (double t : pots)
                for (double m : pots)
                    for (double b : pots)
                        for (double K : slopes)
                        {
                            const ts::Circuit c = info->circuit(ts::makeControls(t, m, b, K));
                            // The denominator is p[5..9] in the fourth-order layout and p[4..7] in
                            // the third-order one.
                            const std::vector<double> den =
                                info->order == ts::Order::Fourth
                                    ? std::vector<double>{c.p[5], c.p[6], c.p[7], c.p[8], c.p[9]}
                                    : std::vector<double>{c.p[4], c.p[5], c.p[6], c.p[7]};
                            unstable += !hurwitz(den);
                        }
            EXPECT_EQ(unstable, 0) << (economy ? "economy " : "") << "type " << type;
        }
}

} // namespace
