#include "dsp/graphic_eq5.h"
#include "filter_test_signals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

using Complex = std::complex<double>;

namespace
{

constexpr int kLatency = 127;
constexpr int kTaps = 2048;
constexpr int kBlock = 64;

std::unique_ptr<CGraphicEQ5> audibleEq(int sampleRate)
{
    auto eq = std::make_unique<CGraphicEQ5>(0, sampleRate, 0, 2048, 2048, 64, 0);
    for (int band = 0; band < CGraphicEQ5::kBandCount; ++band)
        EXPECT_TRUE(eq->setBandDecay(band, 0.0, sampleRate));
    return eq;
}

// |DFT of the taps at bin k| over 2048 points: the FIR's gain at frequency k*fs/2048.
double gainAtBin(const double* ir, int k)
{
    Complex sum;
    for (int i = 0; i < kTaps; ++i)
        sum += ir[i] * std::polar(1.0, -2.0 * M_PI * double((long(k) * i) % kTaps) / kTaps);
    return std::abs(sum);
}

// sum over d of taps[d] * x[t - 127 - d], with taps chosen per 64-tap partition.
double directOutput(const std::vector<const double*>& partitionTaps, const std::vector<double>& x,
                    int t)
{
    double y = 0;
    for (int d = 0; d < kTaps && d <= t - kLatency; ++d)
        y += partitionTaps[size_t(d / kBlock)][d] * x[size_t(t - kLatency - d)];
    return y;
}

} // namespace

TEST(GraphicEQ5, BandOneCoefficients)
{
    const CGraphicEQ5::BandCoefficients c = CGraphicEQ5::bandCoefficients(CGraphicEQ5::kBands[0]);
    const double expected[8] = {0.00689738, 9.81624e-11, 1.0207e-07, 9.84802e-05,
                                0.0452757,  15.1869,     2427.37,    360000};
    const double actual[8] = {c.k3, c.d6, c.d5, c.d4, c.d3, c.d2, c.d1, c.d0};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(actual[i] / expected[i], 1.0, 5e-6) << i;
}

TEST(GraphicEQ5, FirGainsAtBinsForTheHostRate)
{
    struct Row
    {
        int sampleRate, bin;
        double allBands, bandOne;
    };
    // 0.8192 * |H| at bin*fs/2048, the bands designed at the host's rate.
    const Row rows[] = {
        {44100, 3, 0.3861, 0.4096},  {44100, 10, 0.3645, 0.0302},  {44100, 35, 0.3647, 0.0006},
        {44100, 70, 0.4092, 0.0001}, {44100, 121, 0.3645, 0.0000}, {44100, 418, 0.3874, 0.0000},
        {48000, 3, 0.3838, 0.4096},  {48000, 10, 0.3653, 0.0225},  {48000, 35, 0.3654, 0.0004},
        {48000, 70, 0.3984, 0.0001}, {48000, 121, 0.3650, 0.0000}, {48000, 418, 0.3906, 0.0000},
    };
    for (int rate : {44100, 48000})
    {
        auto eq = audibleEq(rate);
        std::vector<double> all(eq->impulseResponse(), eq->impulseResponse() + kTaps);
        ASSERT_TRUE(eq->setBandGains(1, 0, 0, 0, 0));
        std::vector<double> one(eq->impulseResponse(), eq->impulseResponse() + kTaps);
        for (const Row& r : rows)
        {
            if (r.sampleRate != rate)
                continue;
            EXPECT_NEAR(gainAtBin(all.data(), r.bin), r.allBands, 6e-5) << rate << " bin " << r.bin;
            EXPECT_NEAR(gainAtBin(one.data(), r.bin), r.bandOne, 6e-5) << rate << " bin " << r.bin;
        }
    }
}

TEST(GraphicEQ5, RedesignForANewRateEqualsConstructingAtIt)
{
    auto eq = audibleEq(44100);
    ASSERT_TRUE(eq->design(0, 48000));
    auto fresh = audibleEq(48000);
    for (int i = 0; i < kTaps; ++i)
        ASSERT_EQ(eq->impulseResponse()[i], fresh->impulseResponse()[i]) << i;
    EXPECT_FALSE(eq->design(0, 0));
}

TEST(GraphicEQ5, OutputIsTheImpulseResponseConvolutionDelayed127Samples)
{
    auto eq = audibleEq(44100);
    ASSERT_TRUE(eq->setBandGains(0.5, 1.5, 1.0, 0.25, 2.0));
    const std::vector<const double*> taps(kTaps / kBlock, eq->impulseResponse());
    const std::vector<double> x = filter_test::noise(2 * kTaps + 300, 1.0, 5);
    double worst = 0;
    for (int t = 0; t < int(x.size()); ++t)
    {
        eq->process(x[size_t(t)]);
        worst = std::max(worst, std::abs(eq->getOutput() - directOutput(taps, x, t)));
    }
    EXPECT_LT(worst, 1e-9);
}

TEST(GraphicEQ5, ImpulseLeavesAfterTheLatency)
{
    auto eq = audibleEq(44100);
    int first = -1;
    for (int t = 0; t < 400 && first < 0; ++t)
    {
        eq->process(t == 0 ? 1.0 : 0.0);
        if (eq->getOutput() != 0.0)
            first = t;
    }
    EXPECT_EQ(first, kLatency);
    EXPECT_EQ(eq->latency(), kLatency);
}

TEST(GraphicEQ5, SilentUntilTheDecayWindowsAreSet)
{
    CGraphicEQ5 eq(0, 44100, 1, 2048, 2048, 64, 0);
    const std::vector<double> x = filter_test::noise(3000, 1.0, 6);
    for (double v : x)
    {
        eq.process(v);
        ASSERT_EQ(eq.getOutput(), 0.0);
    }
    ASSERT_TRUE(eq.setBandGains(1, 1, 1, 1, 1));
    for (double v : x)
    {
        eq.process(v);
        ASSERT_EQ(eq.getOutput(), 0.0);
    }
    ASSERT_TRUE(eq.setBand3Decay(0.0, 44100));
    double energy = 0;
    for (double v : x)
    {
        eq.process(v);
        energy += eq.getOutput() * eq.getOutput();
    }
    EXPECT_GT(energy, 1.0);

    // reset() silences it again until the windows are set.
    eq.reset();
    for (int t = 0; t < 3 * kTaps; ++t)
        eq.process(x[size_t(t) % x.size()]);
    for (int t = 0; t < 500; ++t)
    {
        eq.process(x[size_t(t)]);
        ASSERT_EQ(eq.getOutput(), 0.0);
    }
}

TEST(GraphicEQ5, DecayWindowFadesTheBand)
{
    auto eq = audibleEq(44100);
    const std::vector<double> full(eq->impulseResponse(), eq->impulseResponse() + kTaps);
    ASSERT_TRUE(eq->setBandGains(1, 0, 0, 0, 0));
    const std::vector<double> bandOne(eq->impulseResponse(), eq->impulseResponse() + kTaps);
    ASSERT_TRUE(eq->setBand1Decay(441.0, 44100)); // 10 ms time constant
    for (int i : {0, 100, 441, 2000})
        EXPECT_DOUBLE_EQ(eq->impulseResponse()[i], std::exp(-i / 100.0) * bandOne[i]) << i;
    EXPECT_FALSE(eq->setBand1Decay(-1.0, 44100));
    EXPECT_FALSE(eq->setBand1Decay(std::numeric_limits<double>::quiet_NaN(), 44100));
    EXPECT_FALSE(eq->setBandGains(1, std::numeric_limits<double>::infinity(), 1, 1, 1));
    EXPECT_DOUBLE_EQ(eq->impulseResponse()[100], std::exp(-1.0) * bandOne[100]);
}

// Gains change at the start of block 37. The product of input block i with partition p is formed
// in block i+1+p, with the taps of p as last loaded before it; p is loaded in the blocks whose
// number is p modulo 32. So the new taps of p meet the input blocks i for which such a block lies
// in [37, i+p].
TEST(GraphicEQ5, AGainChangeReachesTheOutputPartitionByPartition)
{
    constexpr int kPartitions = kTaps / kBlock;
    constexpr int kChangeBlock = 37;
    auto eq = audibleEq(44100);
    const std::vector<double> oldTaps(eq->impulseResponse(), eq->impulseResponse() + kTaps);
    const std::vector<double> x =
        filter_test::noise(size_t(kBlock * (kChangeBlock + 2 * kPartitions + 4)), 1.0, 9);
    std::vector<double> newTaps;

    auto usesNewTaps = [&](int inputBlock, int p)
    {
        const int firstLoad =
            kChangeBlock + ((p - kChangeBlock) % kPartitions + kPartitions) % kPartitions;
        return firstLoad <= inputBlock + p;
    };
    double worst = 0;
    int blocksWithMixedTaps = 0;
    for (int t = 0; t < int(x.size()); ++t)
    {
        if (t == kChangeBlock * kBlock)
        {
            ASSERT_TRUE(eq->setBandGains(0.0, 2.0, 1.0, 0.5, 1.0));
            newTaps.assign(eq->impulseResponse(), eq->impulseResponse() + kTaps);
        }
        eq->process(x[size_t(t)]);

        double expected = 0;
        int newTerms = 0, terms = 0;
        for (int d = 0; d < kTaps && d <= t - kLatency; ++d)
        {
            const int s = t - kLatency - d, p = d / kBlock;
            const bool useNew = !newTaps.empty() && usesNewTaps(s / kBlock, p);
            expected += (useNew ? newTaps : oldTaps)[size_t(d)] * x[size_t(s)];
            newTerms += useNew;
            ++terms;
        }
        blocksWithMixedTaps += t % kBlock == 0 && newTerms > 0 && newTerms < terms;
        worst = std::max(worst, std::abs(eq->getOutput() - expected));
    }
    EXPECT_LT(worst, 1e-9);
    EXPECT_GE(blocksWithMixedTaps, kPartitions); // the change took 32 blocks and more to complete
}

TEST(GraphicEQ5, NonFiniteInputGivesFiniteOutputAndRecovers)
{
    auto eq = audibleEq(44100);
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1e-320};
    for (int t = 0; t < 3 * kTaps; ++t)
    {
        eq->process(t < 4 ? bad[t] : 0.0);
        ASSERT_TRUE(std::isfinite(eq->getOutput())) << t;
        ASSERT_TRUE(eq->getOutput() == 0.0 ||
                    std::fabs(eq->getOutput()) >= std::numeric_limits<double>::min())
            << t;
    }
    EXPECT_EQ(eq->getOutput(), 0.0);
}

TEST(GraphicEQ5, RefusesInvalidSizes)
{
    EXPECT_THROW(CGraphicEQ5(0, 44100, 0, 2048, 2048, 48, 0), std::invalid_argument);
    EXPECT_THROW(CGraphicEQ5(0, 44100, 0, 2048, 2048, 64, 64), std::invalid_argument);
    EXPECT_THROW(CGraphicEQ5(0, 44100, 0, 1000, 512, 64, 0), std::invalid_argument);
    EXPECT_THROW(CGraphicEQ5(0, 0, 0, 2048, 2048, 64, 0), std::invalid_argument);
    EXPECT_NO_THROW(CGraphicEQ5(0, 44100, 0, 2048, 1024, 64, 1024));
}

TEST(GraphicEQ5, ConstantPhaseShiftOfZeroKeepsTheBand)
{
    auto eq = audibleEq(44100);
    const std::vector<double> before(eq->impulseResponse(), eq->impulseResponse() + kTaps);
    // A zero rotation returns the band scaled by 4e-4 * 2048 (the unscaled inverse).
    eq->shiftBand(eq->band(2), eq->shiftedBand(2), 0.0, 1.0, 44100, 1);
    for (int i = 0; i < kTaps; ++i)
        ASSERT_NEAR(eq->shiftedBand(2)->get(i), 0.8192 * eq->band(2)->get(i), 1e-12) << i;
    EXPECT_NE(before[5], eq->impulseResponse()[5]);
}
namespace
{

using Gains = std::array<double, CGraphicEQ5::kBandCount>;

// What changes the taps, before a given sample is processed.
struct TapChange
{
    enum Kind
    {
        SetGains,
        Band2Decay,
        DelayBand2,
        NewRate,
        Reset,
        AllWindows
    };
    int sample;
    Kind kind;
    Gains gains; // SetGains only
};

void setGains(CGraphicEQ5& eq, const Gains& g)
{
    ASSERT_TRUE(eq.setBandGains(g[0], g[1], g[2], g[3], g[4]));
}

void apply(CGraphicEQ5& eq, Gains& gains, const TapChange& change)
{
    switch (change.kind)
    {
        case TapChange::SetGains:
            gains = change.gains;
            return setGains(eq, gains);
        case TapChange::Band2Decay:
            ASSERT_TRUE(eq.setBand2Decay(30.0, 44100));
            return;
        case TapChange::DelayBand2:
            return eq.shiftBand(eq.band(1), eq.shiftedBand(1), 1e-3, 1.0, 44100, 0);
        case TapChange::NewRate:
            ASSERT_TRUE(eq.design(0, 48000));
            return;
        case TapChange::Reset:
            return eq.reset();
        case TapChange::AllWindows:
            for (int band = 0; band < CGraphicEQ5::kBandCount; ++band)
                ASSERT_TRUE(eq.setBandDecay(band, 5.0, 48000));
            return;
    }
}

} // namespace

// An equaliser only re-transforms a partition whose taps changed since the ring stored it. Its
// twin has its gains set again before every sample, which re-sums the taps each time, so that it
// transforms every block: both must give the same output, bit for bit, whatever changes when.
// Each group of changes is then left to settle, and the output must become the convolution with
// the taps in force (which the twin could not show were every change lost on both).
TEST(GraphicEQ5, ReusedPartitionSpectraGiveTheOutputOfFreshTransforms)
{
    constexpr int kLap = kTaps;                   // every partition streamed once
    constexpr int kGroup = 2 * kLap + 4 * kBlock; // a group of changes, then settled output
    constexpr int kSettled = kGroup - 3 * kBlock; // from here on in a group
    const Gains a = {0.5, 1.5, 1.0, 0.25, 2.0}, b = {1.0, 0.0, 2.0, 0.5, 1.0},
                c = {0.0, 0.75, 0.0, 3.0, 0.5};
    const TapChange changes[] = {
        {3 * kBlock + 17, TapChange::SetGains, a},  // mid-block
        {5 * kBlock, TapChange::SetGains, b},       // right at a block start
        {20 * kBlock + 63, TapChange::SetGains, c}, // again in the same lap, before a block end
        {kGroup + 1, TapChange::SetGains, a},       // back to earlier gains
        {2 * kGroup + 40, TapChange::Band2Decay, {}},
        {3 * kGroup + 5, TapChange::DelayBand2, {}},
        {4 * kGroup + 30, TapChange::NewRate, {}},
        {5 * kGroup + 10, TapChange::Reset, {}}, // silent until the windows are set again
        {6 * kGroup + 7, TapChange::AllWindows, {}},
    };
    constexpr int kGroups = 7;
    const int length = kGroups * kGroup;

    auto eq = audibleEq(44100), twin = audibleEq(44100);
    Gains gains, twinGains;
    gains.fill(1.0);
    twinGains.fill(1.0);
    const std::vector<double> x = filter_test::noise(size_t(length), 1.0, 12);
    std::vector<double> y(x.size()), twinY(x.size());
    const TapChange* next = changes;
    double worst = 0;
    std::array<double, kGroups> settledEnergy{}; // per group
    for (int t = 0; t < length; ++t)
    {
        for (; next != std::end(changes) && next->sample == t; ++next)
        {
            apply(*eq, gains, *next);
            apply(*twin, twinGains, *next);
        }
        setGains(*twin, twinGains);
        eq->process(x[size_t(t)]);
        twin->process(x[size_t(t)]);
        y[size_t(t)] = eq->getOutput();
        twinY[size_t(t)] = twin->getOutput();
        if (t % kGroup < kSettled)
            continue;
        const std::vector<const double*> taps(kTaps / kBlock, eq->impulseResponse());
        const double expected = directOutput(taps, x, t);
        worst = std::max(worst, std::abs(y[size_t(t)] - expected));
        settledEnergy[size_t(t / kGroup)] += expected * expected;
    }

    int firstDifference = -1;
    for (int t = 0; t < length && firstDifference < 0; ++t)
        if (std::memcmp(&y[size_t(t)], &twinY[size_t(t)], sizeof(double)) != 0)
            firstDifference = t;
    EXPECT_EQ(firstDifference, -1);
    EXPECT_LT(worst, 1e-9);
    for (int group = 0; group < kGroups; ++group)
    {
        if (group == 5) // reset
            EXPECT_EQ(settledEnergy[size_t(group)], 0.0);
        else
            EXPECT_GT(settledEnergy[size_t(group)], 1.0) << group;
    }
}
