/*
 * Tests three stage filters, A, B and C, through the biquad coefficients each one reports. It
 * compares those coefficients with literal tables at 44100 and 48000 Hz and derives DC and Nyquist
 * gains from them. It also checks the fixed output gains, the clamping of B's pot argument,
 * flushing of tiny results, and what setDefaults leaves behind.
 */
#include "dsp/stage_filter_a.h"
#include "dsp/stage_filter_b.h"
#include "dsp/stage_filter_c.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Checks b0, b1, b2, a0, a1, a2 in that order, each within relTol times its expected value; the
// 1e-300 floor keeps the bound positive, so an expected zero needs an effectively exact zero. For
// example, 882 at 1e-13 allows about 8.8e-11.
void expectCoefficients(const BiquadCoefficients& c, const double (&expected)[6], double relTol,
                        const char* what)
{
    const double got[6] = {c.b0, c.b1, c.b2, c.a0, c.a1, c.a2};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], expected[i], relTol * std::fabs(expected[i]) + 1e-300)
            << what << ", coefficient " << i;
}

double dcGain(const BiquadCoefficients& c)
{
    // Evaluates H(z) at z = 1. For A0 at 44100 this is (882 - 882 + 0) / (971.2 - 969.2) = 0 / 2 =
    // 0.
    return (c.b0 + c.b1 + c.b2) / (c.a0 + c.a1 + c.a2);
}
double nyquistGain(const BiquadCoefficients& c)
{
    // Evaluates H(z) at z = -1. For A0 at 44100 this is (882 + 882) / (971.2 + 969.2) = 1764 /
    // 1940.4 = 100/110.
    return (c.b0 - c.b1 + c.b2) / (c.a0 - c.a1 + c.a2);
}

TEST(StageFilters, LiteralCoefficients)
{
    struct Row
    {
        const char* what;
        int fs;
        // Captureless lambdas convert to this plain function pointer, so each row carries its own
        // way of building the filter.
        BiquadCoefficients (*design)(int fs);
        double c[6];
    };
    // The constructed B and B designed with pot 0.5 share a denominator but differ in numerator,
    // so construction does not amount to design at pot 0.5.
    const Row rows[] = {
        {"A0",
         44100,
         [](int fs) { return CStageFilterA(fs, 0).getCoefficients(); },
         {882, -882, 0, 971.2, -969.2, 0}},
        {"A0",
         48000,
         [](int fs) { return CStageFilterA(fs, 0).getCoefficients(); },
         {960, -960, 0, 1057, -1055, 0}},
        {"C0",
         44100,
         [](int fs) { return CStageFilterC(fs, 0).getCoefficients(); },
         {882, -882, 0, 1226.98, -1224.98, 0}},
        {"C0",
         48000,
         [](int fs) { return CStageFilterC(fs, 0).getCoefficients(); },
         {960, -960, 0, 1335.4, -1333.4, 0}},
        {"A17",
         44100,
         [](int fs)
         {
             CStageFilterA f(fs, 0);
             // After this call A's numerator is (1, 1, 0), which has its zero at Nyquist.
             f.design(17, 0, fs);
             return f.getCoefficients();
         },
         {1, 1, 0, 20.404, -18.404, 0}},
        {"A17",
         48000,
         [](int fs)
         {
             CStageFilterA f(fs, 0);
             f.design(17, 0, fs);
             return f.getCoefficients();
         },
         {1, 1, 0, 22.12, -20.12, 0}},
        {"B0 pot 0.5",
         44100,
         [](int fs)
         {
             CStageFilterB f(0.0, fs, 0);
             f.design(0, 0, 0.5, fs);
             return f.getCoefficients();
         },
         {388962, -777924, 388962, 780571, -1555846, 775279}},
        {"B0 pot 0.5",
         48000,
         [](int fs)
         {
             CStageFilterB f(0.0, fs, 0);
             f.design(0, 0, 0.5, fs);
             return f.getCoefficients();
         },
         {460800, -921600, 460800, 924481, -1843198, 918721}},
        {"B0 constructed",
         44100,
         [](int fs) { return CStageFilterB(0.0, fs, 0).getCoefficients(); },
         {777146.076, -1554292.152, 777146.076, 780571, -1555846, 775279}},
        {"B0 constructed",
         48000,
         [](int fs) { return CStageFilterB(0.0, fs, 0).getCoefficients(); },
         {920678.4, -1841356.8, 920678.4, 924481, -1843198, 918721}},
    };
    for (const Row& r : rows)
        expectCoefficients(r.design(r.fs), r.c, 1e-13, r.what);
}

TEST(StageFilters, LiteralGains)
{
    for (int fs : {44100, 48000})
    {
        const BiquadCoefficients a0 = CStageFilterA(fs, 0).getCoefficients();
        // The numerator sum cancels exactly (882 - 882), so an exact comparison holds.
        EXPECT_EQ(dcGain(a0), 0.0);
        EXPECT_NEAR(nyquistGain(a0), 100.0 / 110.0, 1e-14);
        const BiquadCoefficients c0 = CStageFilterC(fs, 0).getCoefficients();
        EXPECT_EQ(dcGain(c0), 0.0);
        // The expected value is rounded to six digits, hence the 5e-7 tolerance.
        EXPECT_NEAR(nyquistGain(c0), 0.719424, 5e-7);
        CStageFilterA lowPass(fs, 0);
        lowPass.design(17, 0, fs);
        // The DC gain is (1 + 1) / (20.404 - 18.404) = 1 at 44100.
        EXPECT_NEAR(dcGain(lowPass.getCoefficients()), 1.0, 1e-15);
        EXPECT_EQ(nyquistGain(lowPass.getCoefficients()), 0.0);
    }
    // The output gains are constants apart from the coefficients, so one rate is enough.
    EXPECT_EQ(CStageFilterA(44100, 0).getOutputGain(), 1.433);
    EXPECT_EQ(CStageFilterB(0.0, 44100, 0).getOutputGain(), 1.13);
    EXPECT_EQ(CStageFilterC(44100, 0).getOutputGain(), 0.924);
}

TEST(StageFilters, VolumePotIsClamped)
{
    auto coefficients = [](double pot)
    {
        CStageFilterB f(0.0, 44100, 0);
        f.init(0, 0, pot, 44100);
        return f.getCoefficients();
    };
    // Per these expectations, pot values above 1 act as 0.999, and values at or below 0 act as
    // 0.01.
    EXPECT_EQ(coefficients(1.7).b0, coefficients(0.999).b0);
    EXPECT_EQ(coefficients(0.0).b0, coefficients(0.01).b0);
    EXPECT_EQ(coefficients(-2.0).b2, coefficients(0.01).b2);
}

// A's guard band is 1e-12, B's 1e-18.
TEST(StageFilters, TinyResultIsFlushedByAOnly)
{
    const double target = 5e-13;
    CStageFilterA a(44100, 0);
    const BiquadCoefficients ca = a.getCoefficients();
    // From zero state the first output is b0 / a0 times the input, so this input makes the result
    // exactly 5e-13. That lies inside A's band, so A flushes it to zero, while B keeps it.
    EXPECT_EQ(a.process(target * ca.a0 / ca.b0), 0.0);
    EXPECT_EQ(a.getResult(), 0.0);

    CStageFilterB b(0.0, 44100, 0);
    const BiquadCoefficients cb = b.getCoefficients();
    b.process(target * cb.a0 / cb.b0);
    EXPECT_NEAR(b.getResult(), target, 1e-25);
    // B's output is its result scaled by the 1.13 output gain.
    EXPECT_EQ(b.getOutput(), b.getResult() * 1.13);
}

TEST(StageFilters, SetDefaultsSilencesAndRestoresGain)
{
    CStageFilterA a(44100, 0);
    CStageFilterB b(0.0, 44100, 0);
    CStageFilterC c(44100, 1);
    a.process(1);
    b.process(1);
    c.process(1);
    a.setDefaults();
    b.setDefaults();
    c.setDefaults();
    // After setDefaults a unit input yields zero from all three filters, while B's output gain
    // still reads 1.13.
    EXPECT_EQ(a.process(1) + b.process(1) + c.process(1), 0.0);
    EXPECT_EQ(b.getOutputGain(), 1.13);
}

} // namespace
