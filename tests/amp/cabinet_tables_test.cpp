// The built-in cabinet responses: every table meets its stated figures, and types and rates map
// onto the right tables.
#include "amp/cabinet_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

// Stated figures for one table: the index of its largest tap by magnitude, that magnitude and the
// table's energy.
struct Figures
{
    int table;
    int peakTap;
    double peakValue;
    double sumOfSquares;
};

// Cab1 .. Cab9, each below 50000 Hz and at 50000 Hz or more.
const Figures kFigures[] = {
    {17, 20, 0.29180, 0.8648}, {16, 40, 0.11671, 0.2498}, {15, 26, 0.27594, 0.3900},
    {14, 51, 0.11322, 0.1241}, {13, 4, 0.28097, 0.3659},  {12, 9, 0.11239, 0.1159},
    {11, 4, 0.28097, 0.3571},  {10, 8, 0.11239, 0.1139},  {9, 4, 0.28097, 0.4098},
    {8, 7, 0.11239, 0.1229},   {7, 4, 0.28097, 0.3737},   {6, 8, 0.11239, 0.1182},
    {5, 4, 0.28097, 0.3589},   {4, 8, 0.11239, 0.1145},   {3, 22, 0.28302, 0.5952},
    {2, 45, 0.11784, 0.1897},  {1, 19, 0.28234, 0.3473},  {0, 38, 0.11294, 0.1105},
};

// Each table's peak, energy and nonzero end taps must match kFigures; on a tie the earliest tap
// wins, because only a strictly larger magnitude moves top.
TEST(CabinetTables, EveryTableMeetsItsFigures)
{
    for (const Figures& f : kFigures)
    {
        SCOPED_TRACE(f.table);
        const double* h = CabinetTables::kTables[f.table];
        int top = 0;
        double energy = 0.0;
        for (int i = 0; i < CabinetTables::kTaps; ++i)
        {
            energy += h[i] * h[i];
            if (std::fabs(h[i]) > std::fabs(h[top]))
                top = i;
        }
        EXPECT_EQ(top, f.peakTap);
        EXPECT_NEAR(std::fabs(h[top]), f.peakValue, 5e-6);
        EXPECT_NEAR(energy, f.sumOfSquares, 5e-5);
        EXPECT_NE(h[0], 0.0);
        EXPECT_NE(h[CabinetTables::kTaps - 1], 0.0);
    }
}

// Magnitude of the table's discrete-time Fourier transform at frequency, summed directly over all
// taps; at 0 Hz it is the absolute value of the sum of the taps.
double magnitudeAt(const double* h, double frequency, double sampleRate)
{
    const double w = 2.0 * M_PI * frequency / sampleRate;
    double re = 0.0, im = 0.0;
    for (int i = 0; i < CabinetTables::kTaps; ++i)
        re += h[i] * std::cos(w * i), im -= h[i] * std::sin(w * i);
    return std::hypot(re, im);
}

// Almost nothing at DC and a steep roll-off at the top, both against the 1-4 kHz presence range.
// Even tables hold taps at 88200 Hz, odd ones at 44100 Hz.
TEST(CabinetTables, EveryTableHasACabinetsBand)
{
    for (const Figures& f : kFigures)
    {
        SCOPED_TRACE(f.table);
        const double* h = CabinetTables::kTables[f.table];
        // The rate only turns hertz into radians per sample; 16000 Hz stays below half of either
        // rate.
        const double rate = f.table % 2 == 0 ? 88200.0 : 44100.0;
        // Presence is the largest magnitude from 1000 to 4000 Hz in 250 Hz steps, thirteen points.
        double presence = 0.0;
        for (double frequency = 1000.0; frequency <= 4000.0; frequency += 250.0)
            presence = std::max(presence, magnitudeAt(h, frequency, rate));
        // DC, 12 kHz and 16 kHz must each stay below a tenth of that presence peak.
        EXPECT_LT(magnitudeAt(h, 0.0, rate), 0.1 * presence);
        EXPECT_LT(magnitudeAt(h, 12000.0, rate), 0.1 * presence);
        EXPECT_LT(magnitudeAt(h, 16000.0, rate), 0.1 * presence);
    }
}

// The cabinet points its unused slots at this table, so every tap must be exactly zero.
TEST(CabinetTables, TableEighteenIsSilence)
{
    for (int i = 0; i < CabinetTables::kTaps; ++i)
        ASSERT_EQ(CabinetTables::kTables[18][i], 0.0) << i;
}

TEST(CabinetTables, TypesAndRatesPickTheirTables)
{
    struct Case
    {
        unsigned type;
        int sampleRate;
        int table;
    };
    // Rates at or above 50000 take the even table of the pair; types above 8, up to 0xFFFFFFFF,
    // fall back to type 0's tables.
    const Case cases[] = {
        {0, 44100, 17},
        {0, 49999, 17},
        {0, 50000, 16},
        {0, 96000, 16},
        {1, 44100, 15},
        {4, 48000, 9},
        {4, 88200, 8},
        {8, 44100, 1},
        {8, 50000, 0},
        {9, 44100, 17},
        {9, 50000, 16},
        {1000, 48000, 17},
        {0xFFFFFFFFu, 192000, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CabinetTables::tableFor(c.type, c.sampleRate), c.table)
            << c.type << " at " << c.sampleRate;
}

// A header-only table is pointed at the built-in data rather than filled: its data() equals the
// kTables entry, and a second load points it elsewhere.
TEST(CabinetTables, LoaderPointsAHeaderAtTheBuiltInTable)
{
    CLookupTable header(CabinetTables::kTaps, CLookupTable::kHeaderOnly);
    ASSERT_TRUE(CabinetTables::loadTable13(&header));
    EXPECT_EQ(header.data(), CabinetTables::kTables[13]);
    ASSERT_TRUE(CabinetTables::loadTable18(&header));
    EXPECT_EQ(header.data(), CabinetTables::kTables[18]);
}

// loadTable refuses a null table, an owning table, a header too small for kTaps, and indices
// outside 0 to 18.
TEST(CabinetTables, LoaderRefusesWhatItCannotHold)
{
    CLookupTable owning(CabinetTables::kTaps);
    CLookupTable small(512, CLookupTable::kHeaderOnly);
    CLookupTable header(CabinetTables::kTaps, CLookupTable::kHeaderOnly);
    EXPECT_FALSE(CabinetTables::loadTable(nullptr, 0));
    EXPECT_FALSE(CabinetTables::loadTable(&owning, 0));
    EXPECT_FALSE(CabinetTables::loadTable(&small, 0));
    EXPECT_FALSE(CabinetTables::loadTable(&header, -1));
    EXPECT_FALSE(CabinetTables::loadTable(&header, 19));
    // A refused load leaves the header's data pointer null.
    EXPECT_EQ(header.data(), nullptr);
    EXPECT_EQ(small.data(), nullptr);
}

} // namespace
