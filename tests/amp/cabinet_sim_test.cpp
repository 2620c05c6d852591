// The cabinet convolves both channels with its mixed response, 63 samples late, silent until the
// decay rates are set; a new response applies partition by partition.
#include "amp/cabinet_sim.h"

#include "amp/cabinet_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

namespace
{

using Complex = std::complex<double>;
using Signal = std::vector<Complex>;

// Length of every cabinet table and of the mixed response.
constexpr int kTaps = 1024;
// Samples between an input and the first tap's contribution to the output.
constexpr int kLatency = 63;

// Left channel in the real part, right in the imaginary, each uniform in [-1, 1); the same seed
// always gives the same signal.
Signal stereoNoise(size_t count, unsigned seed = 7)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    Signal x(count);
    for (Complex& v : x)
        v = Complex(dist(rng), dist(rng));
    return x;
}

Signal run(CCabinetSim& cab, const Signal& x)
{
    Signal y;
    y.reserve(x.size());
    for (const Complex& v : x)
    {
        cab.process(v);
        y.push_back(cab.getOutput());
    }
    return y;
}

// Output n = sum over j of h[j] * x[n - 63 - j]; responseOf(i) gives the response that input i meets.
template <class ResponseOf>
Signal directFir(const Signal& x, ResponseOf responseOf)
{
    Signal y(x.size());
    // Outputs before kLatency stay zero, matching the cabinet's silent start.
    for (size_t n = kLatency; n < x.size(); ++n)
        for (int j = 0; j < kTaps && size_t(j + kLatency) <= n; ++j)
        {
            const size_t i = n - kLatency - size_t(j);
            // The response is picked by the input's index, not the output's, so a cabinet switch
            // is modelled as applying to every input from a given sample on.
            y[n] += responseOf(i)[j] * x[i];
        }
    return y;
}

double peakOf(const Signal& y)
{
    double peak = 0.0;
    for (const Complex& v : y)
        peak = std::max(peak, std::abs(v));
    return peak;
}

// The tolerance scales with the expected peak, so a peak of 3 allows 3e-12; checking starts at
// from, and the first mismatch stops the test.
void expectClose(const Signal& actual, const Signal& expected, size_t from = 0)
{
    const double tolerance = 1e-12 * peakOf(expected);
    for (size_t n = from; n < expected.size(); ++n)
    {
        ASSERT_NEAR(actual[n].real(), expected[n].real(), tolerance) << n;
        ASSERT_NEAR(actual[n].imag(), expected[n].imag(), tolerance) << n;
    }
}

// Cabinet c below 50000 Hz is table 17 - 2c; from 50000 Hz on, table 16 - 2c.
const double* lowRateTable(int c)
{
    // Cabinet 0 maps to table 17 and cabinet 8 to table 1.
    return CabinetTables::kTables[17 - 2 * c];
}
const double* highRateTable(int c)
{
    // Cabinet 0 maps to table 16 and cabinet 8 to table 0.
    return CabinetTables::kTables[16 - 2 * c];
}

// As the engines make it audible: decay rates 0, unit gains written directly, then the mix.
void makeAudible(CCabinetSim& cab, int sampleRate)
{
    // Gains written directly take effect only through the mixTables call that follows them.
    cab.setDecayRates(0.0, 0.0, 0.0, sampleRate);
    cab.gain1 = cab.gain2 = cab.gain3 = 1.0;
    cab.mixTables();
}

// Before makeAudible the cabinet must give exact zeros for 3000 noise samples; afterwards the same
// noise must reach a peak above 0.1.
TEST(CabinetSim, SilentUntilDecayRatesAreSet)
{
    CCabinetSim cab(44100);
    const Signal x = stereoNoise(3000);
    for (const Complex& v : run(cab, x))
        ASSERT_EQ(v, Complex());
    makeAudible(cab, 44100);
    EXPECT_GT(peakOf(run(cab, x)), 0.1);
}

TEST(CabinetSim, OutputBeforeTheLatencyIsZero)
{
    CCabinetSim cab(44100);
    makeAudible(cab, 44100);
    // Exactly kLatency samples, so every output here comes before the first tap.
    const Signal y = run(cab, stereoNoise(kLatency));
    for (const Complex& v : y)
        ASSERT_EQ(v, Complex());
}

// One case: which channel gets the unit impulse, the cabinet, the rate and where the impulse
// falls.
struct ImpulseCase
{
    Complex impulse;
    int cabinet;
    int sampleRate;
    int at; // sample index of the impulse
};

// Lets gtest print a failing case readably instead of as raw bytes.
void PrintTo(const ImpulseCase& c, std::ostream* os)
{
    *os << "impulse " << c.impulse << " at " << c.at << ", cabinet " << c.cabinet << ", "
        << c.sampleRate << " Hz";
}

class CabinetImpulse : public ::testing::TestWithParam<ImpulseCase>
{
};

// The table comes out on the impulse's channel, 63 samples late; the other channel stays silent.
TEST_P(CabinetImpulse, ReturnsTheTableOnItsChannel)
{
    const ImpulseCase c = GetParam();
    CCabinetSim cab(c.sampleRate);
    cab.selectCabinet(unsigned(c.cabinet), c.sampleRate);
    makeAudible(cab, c.sampleRate);
    // Room for the impulse's position, the latency and the whole table, plus 64 trailing samples
    // that must stay zero.
    Signal x(size_t(c.at + kLatency + kTaps + 64));
    x[size_t(c.at)] = c.impulse;
    const Signal y = run(cab, x);
    // 50000 Hz and above take the high-rate table; the 50000 case below sits exactly on that
    // boundary.
    const double* table =
        c.sampleRate >= 50000 ? highRateTable(c.cabinet) : lowRateTable(c.cabinet);
    // Each case sets one channel only, so a nonzero real part means the impulse is on the left.
    const bool left = c.impulse.real() != 0.0;
    for (size_t n = 0; n < y.size(); ++n)
    {
        // j is the table index this output reaches; it is signed so that samples before the
        // impulse give a negative j and an expected zero.
        const long j = long(n) - c.at - kLatency;
        const double expected = j >= 0 && j < kTaps ? table[j] : 0.0;
        const double on = left ? y[n].real() : y[n].imag();
        const double off = left ? y[n].imag() : y[n].real();
        ASSERT_NEAR(on, expected, 1e-14) << n;
        ASSERT_NEAR(off, 0.0, 1e-14) << n;
    }
}

// Covers both channels, cabinets 0, 3, 6 and 8, 48000 Hz just below the switch rate and 50000 Hz
// exactly on it.
INSTANTIATE_TEST_SUITE_P(Cabinets, CabinetImpulse,
                         ::testing::Values(ImpulseCase{{1, 0}, 0, 44100, 0},
                                           ImpulseCase{{0, 1}, 0, 44100, 0},
                                           ImpulseCase{{1, 0}, 3, 48000, 77},
                                           ImpulseCase{{0, 1}, 6, 96000, 31},
                                           ImpulseCase{{1, 0}, 8, 50000, 1000}));

// With gain 0.8 and decay 30 on slot 1, the output must equal a plain FIR with the weighted table,
// delayed by kLatency.
TEST(CabinetSim, MatchesADirectFirOnRandomStereoInput)
{
    const int fs = 48000;
    CCabinetSim cab(fs);
    cab.selectCabinet(5, fs);
    ASSERT_TRUE(cab.setGains(0.8, 1.0, 1.0));
    ASSERT_TRUE(cab.setDecayRates(30.0, 5.0, 0.0, fs));
    std::vector<double> h(kTaps);
    for (int i = 0; i < kTaps; ++i)
        h[size_t(i)] = std::exp(-(i * 30.0 / fs)) * 0.8 * lowRateTable(5)[i];
    const Signal x = stereoNoise(4000);
    expectClose(run(cab, x), directFir(x, [&](size_t) { return h.data(); }));
}

// Switched where the response cycle starts, every input from the switch on meets the new response
// and every earlier one the old: the output turns over gradually across 1024 samples.
TEST(CabinetSim, ANewCabinetAppliesToInputFromTheSwitchOn)
{
    const int fs = 44100;
    // 2048 is two whole 1024-sample cycles, so the switch lands where a response cycle starts.
    const size_t switchAt = 2 * kTaps;
    CCabinetSim cab(fs);
    makeAudible(cab, fs);
    const Signal x = stereoNoise(switchAt + 2000, 11);
    Signal before(x.begin(), x.begin() + long(switchAt));
    Signal y = run(cab, before);
    cab.selectCabinet(4, fs);
    const Signal after = run(cab, Signal(x.begin() + long(switchAt), x.end()));
    y.insert(y.end(), after.begin(), after.end());
    // Inputs before the switch meet cabinet 0's table and later inputs cabinet 4's, so outputs
    // near the switch mix both tables.
    expectClose(y, directFir(x, [&](size_t i)
                             { return i < switchAt ? lowRateTable(0) : lowRateTable(4); }));
}

// Switched mid-cycle, the new response is complete once a whole cycle has passed.
TEST(CabinetSim, ANewCabinetIsCompleteAfterOneCycle)
{
    const int fs = 44100;
    // 1344 lies 320 samples into the second cycle.
    const size_t switchAt = kTaps + 320;
    CCabinetSim cab(fs);
    makeAudible(cab, fs);
    const Signal x = stereoNoise(switchAt + 3 * kTaps, 12);
    Signal y = run(cab, Signal(x.begin(), x.begin() + long(switchAt)));
    cab.selectCabinet(7, fs);
    const Signal after = run(cab, Signal(x.begin() + long(switchAt), x.end()));
    y.insert(y.end(), after.begin(), after.end());
    const Signal expected = directFir(x, [&](size_t) { return lowRateTable(7); });
    // Checking starts at 1344 + 2048 + 63 = 3455, whose oldest input, 3455 - 63 - 1023 = 2369,
    // comes more than a whole cycle after the switch.
    expectClose(y, expected, switchAt + 2 * kTaps + kLatency);
    // ... and not before: the first block after the switch still sounds the old cabinet.
    const Signal old = directFir(x, [&](size_t) { return lowRateTable(0); });
    // Sample 1349 still equals cabinet 0's FIR, so the switch has not yet reached it.
    EXPECT_NEAR(y[switchAt + 5].real(), old[switchAt + 5].real(), 1e-12);
}

// selectCabinet remixes by itself: with decay 0 and unit gains the response equals the table tap
// for tap, the low-rate table at 49999 Hz and the high-rate one at 50000 Hz.
TEST(CabinetSim, RateFromFiftyThousandPicksTheHighRateTable)
{
    for (int c = 0; c < 9; ++c)
    {
        CCabinetSim cab(44100);
        makeAudible(cab, 44100);
        cab.selectCabinet(unsigned(c), 49999);
        EXPECT_EQ(cab.table(1).data(), lowRateTable(c)) << c;
        for (int i = 0; i < kTaps; ++i)
            ASSERT_EQ(cab.impulseResponse()[i], lowRateTable(c)[i]) << c << " " << i;
        cab.selectCabinet(unsigned(c), 50000);
        EXPECT_EQ(cab.table(1).data(), highRateTable(c)) << c;
        for (int i = 0; i < kTaps; ++i)
            ASSERT_EQ(cab.impulseResponse()[i], highRateTable(c)[i]) << c << " " << i;
        // The other two slots point at table 18, the all-zero table.
        EXPECT_EQ(cab.table(2).data(), CabinetTables::kTables[18]);
        EXPECT_EQ(cab.table(3).data(), CabinetTables::kTables[18]);
    }
}

// Any type above 8, up to 0xFFFFFFFF, must select cabinet 0's table and give output identical to
// an explicit cabinet 0.
TEST(CabinetSim, TypesAboveEightActAsTypeZero)
{
    const Signal x = stereoNoise(2500, 3);
    CCabinetSim reference(44100);
    reference.selectCabinet(0, 44100);
    makeAudible(reference, 44100);
    const Signal expected = run(reference, x);
    for (unsigned type : {9u, 10u, 0xFFFFFFFFu})
    {
        CCabinetSim cab(44100);
        cab.selectCabinet(type, 44100);
        makeAudible(cab, 44100);
        EXPECT_EQ(cab.table(1).data(), lowRateTable(0)) << type;
        EXPECT_EQ(run(cab, x), expected) << type;
    }
    // setSampleRate keeps the type and picks the table again: type 0 at 96000 Hz lands on the
    // high-rate table.
    CCabinetSim rate(96000);
    rate.setSampleRate(96000);
    EXPECT_EQ(rate.table(1).data(), highRateTable(0));
}

TEST(CabinetSim, DecayRatesShapeTheEnvelopes)
{
    const int fs = 44100;
    CCabinetSim cab(fs);
    // Slot 1 decays at fs, so its envelope is exp(-i) and tap 1 is weighted by about 0.368; slot 3
    // at rate 0 stays at 1.
    ASSERT_TRUE(cab.setDecayRates(fs, 100.0, 0.0, fs));
    ASSERT_TRUE(cab.setGains(0.5, 2.0, 3.0));
    for (int i = 0; i < kTaps; ++i)
    {
        ASSERT_EQ(cab.envelope(1)[i], std::exp(-(i * double(fs) / fs))) << i;
        ASSERT_EQ(cab.envelope(2)[i], std::exp(-(i * 100.0 / fs))) << i;
        ASSERT_EQ(cab.envelope(3)[i], 1.0) << i;
        // The other two slots hold the zero table; taps too small to matter are flushed.
        const double tap = cab.envelope(1)[i] * 0.5 * lowRateTable(0)[i];
        // Gains 2 and 3 multiply zero taps, so only slot 1's gain of 0.5 shows; any tap below
        // 1e-30 in magnitude must come out exactly zero.
        ASSERT_EQ(cab.impulseResponse()[i], std::fabs(tap) < 1e-30 ? 0.0 : tap) << i;
    }
    // exp(-1023) is below the smallest double, so the last envelope value is zero.
    EXPECT_EQ(cab.envelope(1)[kTaps - 1], std::exp(-1023.0));

    // The single-slot setters remix too: slot 1 back at rate 0 gives exactly 0.5 × the table.
    ASSERT_TRUE(cab.setDecayRate1(0.0, fs));
    ASSERT_TRUE(cab.setDecayRate3(50.0, fs));
    for (int i = 0; i < kTaps; ++i)
    {
        ASSERT_EQ(cab.envelope(1)[i], 1.0);
        ASSERT_EQ(cab.envelope(2)[i], std::exp(-(i * 100.0 / fs)));
        ASSERT_EQ(cab.envelope(3)[i], std::exp(-(i * 50.0 / fs)));
        ASSERT_EQ(cab.impulseResponse()[i], 0.5 * lowRateTable(0)[i]);
    }
}

// Every refused call must return false and leave the gains, envelopes and response as makeAudible
// set them.
TEST(CabinetSim, RefusesSettingsThatWouldPoisonTheResponse)
{
    const int fs = 44100;
    CCabinetSim cab(fs);
    makeAudible(cab, fs);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(cab.setDecayRates(-1.0, 0.0, 0.0, fs));
    EXPECT_FALSE(cab.setDecayRates(0.0, nan, 0.0, fs));
    EXPECT_FALSE(cab.setDecayRates(0.0, 0.0, inf, fs));
    // A zero sample rate is refused, as are negative, NaN and infinite decay rates.
    EXPECT_FALSE(cab.setDecayRates(0.0, 0.0, 0.0, 0));
    EXPECT_FALSE(cab.setDecayRate2(-5.0, fs));
    EXPECT_FALSE(cab.setDecayRate1(10.0, -44100));
    EXPECT_FALSE(cab.setGains(1.0, nan, 1.0));
    EXPECT_FALSE(cab.setGains(inf, 1.0, 1.0));
    EXPECT_EQ(cab.gain1, 1.0);
    for (int i = 0; i < kTaps; ++i)
    {
        ASSERT_EQ(cab.envelope(1)[i], 1.0);
        ASSERT_EQ(cab.impulseResponse()[i], lowRateTable(0)[i]);
    }
    // Gains written directly are not checked, but the mix keeps every tap finite.
    cab.gain1 = nan;
    cab.mixTables();
    for (int i = 0; i < kTaps; ++i)
        ASSERT_EQ(cab.impulseResponse()[i], 0.0);
}

// Each non-finite or subnormal component becomes zero on its own channel, so the poisoned input
// must give output identical to the clean input with those components zeroed.
TEST(CabinetSim, NonFiniteInputIsTakenAsSilence)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Signal clean = stereoNoise(2000, 5);
    Signal poisoned = clean;
    poisoned[100] = Complex(nan, clean[100].imag());
    poisoned[500] = Complex(clean[500].real(), inf);
    poisoned[900] = Complex(-inf, nan);
    // Both components are subnormal, so the whole sample counts as silence.
    poisoned[901] = Complex(4.9e-324, -1e-310); // subnormal
    clean[100].real(0.0);
    clean[500].imag(0.0);
    clean[900] = Complex();
    clean[901] = Complex();
    CCabinetSim a(44100), b(44100);
    makeAudible(a, 44100);
    makeAudible(b, 44100);
    EXPECT_EQ(run(a, poisoned), run(b, clean));
}

// Inputs near 1e300 must not overflow to infinity or NaN in the output.
TEST(CabinetSim, HugeInputStaysFinite)
{
    CCabinetSim cab(44100);
    makeAudible(cab, 44100);
    Signal x = stereoNoise(1500, 9);
    for (Complex& v : x)
        v *= 1e300;
    for (const Complex& v : run(cab, x))
        ASSERT_TRUE(std::isfinite(v.real()) && std::isfinite(v.imag()));
}

// reset must zero the output and the envelopes but leave the mixed response in place until
// mixTables runs.
TEST(CabinetSim, ResetClearsTheBlocksAndTheNextMixFallsSilent)
{
    const int fs = 44100;
    CCabinetSim cab(fs);
    makeAudible(cab, fs);
    const Signal x = stereoNoise(3000, 21);
    run(cab, Signal(x.begin(), x.begin() + 1000));
    cab.reset();
    EXPECT_EQ(cab.getOutput(), Complex());
    for (int i = 0; i < kTaps; ++i)
    {
        ASSERT_EQ(cab.envelope(1)[i], 0.0);
        ASSERT_EQ(cab.impulseResponse()[i], lowRateTable(0)[i]); // no re-mix yet
    }
    cab.mixTables();
    // After the remix the zero response streams in; from kTaps + 64 samples on the output must be
    // exactly zero.
    const Signal y = run(cab, Signal(x.begin() + 1000, x.end()));
    // Once every partition of the zero response has streamed through, nothing comes out.
    for (size_t n = kTaps + 2 * 32; n < y.size(); ++n)
        ASSERT_EQ(y[n], Complex()) << n;
}

} // namespace
