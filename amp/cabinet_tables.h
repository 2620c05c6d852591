// The cabinet simulator's built-in impulse responses: read-only data, referred to and never copied.
// Nine cabinets, each stored for sample rates below 50000 Hz (table 17 - 2c, taps at 44100 Hz) and
// for 50000 Hz and above (table 16 - 2c, taps at 88200 Hz); table 18 is all zeros.
// Values are made by tools/make_cabinet_irs.py (see amp/cabinet_tables.cpp).
#pragma once

#include "dsp/lookup_table.h"

namespace CabinetTables
{

constexpr int kTaps = 1024;
constexpr int kTableCount = 19;
constexpr int kZeroTable = 18;
constexpr int kCabinetCount = 9;
constexpr int kHighRate = 50000; // this rate and above take the high-rate tables

extern const double kTables[kTableCount][kTaps];

// The table that cabinet type (0 .. 8; anything above counts as 0) uses at sampleRate.
inline int tableFor(unsigned type, int sampleRate)
{
    const int c = type < unsigned(kCabinetCount) ? int(type) : 0;
    return sampleRate >= kHighRate ? 16 - 2 * c : 17 - 2 * c;
}

// Points a header-only table of kTaps values at built-in table k. Refuses (false, nothing changed)
// a null table, one that owns its data, one of another size, or k outside 0 .. 18.
inline bool loadTable(CLookupTable* table, int k)
{
    if (table == nullptr || table->ownsData() || table->size() != kTaps || k < 0 ||
        k >= kTableCount)
        return false;
    table->refer(kTables[k]);
    return true;
}

inline bool loadTable0(CLookupTable* t)
{
    return loadTable(t, 0);
}
inline bool loadTable1(CLookupTable* t)
{
    return loadTable(t, 1);
}
inline bool loadTable2(CLookupTable* t)
{
    return loadTable(t, 2);
}
inline bool loadTable3(CLookupTable* t)
{
    return loadTable(t, 3);
}
inline bool loadTable4(CLookupTable* t)
{
    return loadTable(t, 4);
}
inline bool loadTable5(CLookupTable* t)
{
    return loadTable(t, 5);
}
inline bool loadTable6(CLookupTable* t)
{
    return loadTable(t, 6);
}
inline bool loadTable7(CLookupTable* t)
{
    return loadTable(t, 7);
}
inline bool loadTable8(CLookupTable* t)
{
    return loadTable(t, 8);
}
inline bool loadTable9(CLookupTable* t)
{
    return loadTable(t, 9);
}
inline bool loadTable10(CLookupTable* t)
{
    return loadTable(t, 10);
}
inline bool loadTable11(CLookupTable* t)
{
    return loadTable(t, 11);
}
inline bool loadTable12(CLookupTable* t)
{
    return loadTable(t, 12);
}
inline bool loadTable13(CLookupTable* t)
{
    return loadTable(t, 13);
}
inline bool loadTable14(CLookupTable* t)
{
    return loadTable(t, 14);
}
inline bool loadTable15(CLookupTable* t)
{
    return loadTable(t, 15);
}
inline bool loadTable16(CLookupTable* t)
{
    return loadTable(t, 16);
}
inline bool loadTable17(CLookupTable* t)
{
    return loadTable(t, 17);
}
inline bool loadTable18(CLookupTable* t)
{
    return loadTable(t, 18);
}

} // namespace CabinetTables
