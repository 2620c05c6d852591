// The product's control list against an independent transcription of its parameter table
// (tests/data/parameter_table.tsv), plus the table's own invariants.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "product/tarnwick_vtwo.h"

namespace
{

// One row of the TSV table, in the order of its 16 columns. Limits, defaults and preset values
// stay as text so that each comparison parses them into the type it compares against.
struct FixtureRow
{
    std::string kind; // "control" or "meter"
    int index = 0;
    int id = 0;
    std::string type; // float, uint, int, double, none
    std::string variable;
    std::string display;
    std::string units;
    std::string min, max, defaultValue;
    std::string enumStrings;
    bool voltOctave = false;
    bool smoothed = false;
    std::string preset0;
    std::string meterVariable;
    bool dbScale = false;
};

// Splits at every tab and keeps empty cells, so n tabs give n + 1 cells: "a\t\tb" gives "a", "",
// "b". On the last cell find returns npos, and substr then takes the rest of the line.
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> cells;
    std::string::size_type start = 0;
    while (true)
    {
        const auto tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return cells;
        start = tab + 1;
    }
}

// The directory comes from the TARNWICK_TEST_DATA_DIR macro. The first line is taken as the
// header, and blank lines are skipped. A row without exactly 16 cells is reported and dropped, so
// the row-count check in the caller also fails. EXPECT is used because ASSERT cannot return from a
// function that returns a value.
std::vector<FixtureRow> loadFixture()
{
    std::ifstream file(std::string(TARNWICK_TEST_DATA_DIR) + "/parameter_table.tsv");
    EXPECT_TRUE(file.good());
    std::vector<FixtureRow> rows;
    std::string line;
    std::getline(file, line); // header
    while (std::getline(file, line))
    {
        if (line.empty())
            continue;
        const auto c = splitTabs(line);
        EXPECT_EQ(c.size(), 16u) << line;
        if (c.size() != 16)
            continue;
        FixtureRow r;
        r.kind = c[0];
        // atoi yields 0 for text that is not a number.
        r.index = std::atoi(c[1].c_str());
        r.id = std::atoi(c[2].c_str());
        r.type = c[3];
        r.variable = c[4];
        r.display = c[5];
        r.units = c[6];
        r.min = c[7];
        r.max = c[8];
        r.defaultValue = c[9];
        r.enumStrings = c[10];
        // Only the exact text "1" sets a flag. "true" or "1.0" reads as false.
        r.voltOctave = c[11] == "1";
        r.smoothed = c[12] == "1";
        r.preset0 = c[13];
        r.meterVariable = c[14];
        r.dbScale = c[15] == "1";
        rows.push_back(r);
    }
    return rows;
}

// Parses the leading number, so an empty cell gives 0. Limits are compared as exact floats, so
// both sides must round the same text the same way.
float toFloat(const std::string& text)
{
    return std::strtof(text.c_str(), nullptr);
}
double toDouble(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// Any unlisted type, including "none", maps to kDataTypeNone.
int dataTypeOf(const std::string& type)
{
    if (type == "int")
        return kDataTypeInt;
    if (type == "float")
        return kDataTypeFloat;
    if (type == "double")
        return kDataTypeDouble;
    if (type == "uint")
        return kDataTypeUInt;
    return kDataTypeNone;
}

// Counts commas plus one: "A,B,C" gives 3, and an empty string gives 1.
int itemCount(const char* enumStrings)
{
    int count = 1;
    for (const char* p = enumStrings; *p; ++p)
        count += *p == ',';
    return count;
}

class ParameterTable : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so each test sees a freshly constructed effect
    // with its defaults.
    std::unique_ptr<CTarnwickVTwo> effect = std::make_unique<CTarnwickVTwo>();

    // Looks up by list index in controlTable, the same records the control list hands out.
    const CControlRecord& record(int index) const { return *effect->controlTable[index]; }
    // True when p lies within the effect object's own bytes, that is, when it points at a member
    // of this instance rather than at storage outside it.
    bool insideEffect(const void* p) const
    {
        const auto* begin = reinterpret_cast<const char*>(effect.get());
        const auto* at = static_cast<const char*>(p);
        return at >= begin && at < begin + sizeof(CTarnwickVTwo);
    }
};

// Fields every record of the table shares, whatever its kind.
void expectCommonFields(const CControlRecord& r)
{
    EXPECT_EQ(r.smoothingTimeMs, 100.0f);
    EXPECT_FALSE(r.reservedFlag);
    EXPECT_FALSE(r.meterReservedFlagB);
    EXPECT_FALSE(r.logControl);
    EXPECT_EQ(r.meterReservedInt, 0);
    EXPECT_EQ(r.meterAttackMs, 10.0f);
    EXPECT_FALSE(r.midiControlEnabled);
    EXPECT_EQ(r.midiStatus, 176);
    EXPECT_EQ(r.midiController, 3);
    EXPECT_EQ(r.midiChannel, 0);
    EXPECT_EQ(r.reservedInt, -1);
    EXPECT_EQ(r.smoothingTarget, 0.0f);
    EXPECT_EQ(r.joystickValue, 0.0f);
    EXPECT_FALSE(r.joystickRotated);
    EXPECT_EQ(r.valueSource, nullptr);
    // Presets from 1 upward must be zero. Preset 0 is checked against the table row by row.
    for (int p = 1; p < CControlRecord::kPresetCount; ++p)
        EXPECT_EQ(r.presetValues[p], 0.0) << "preset " << p;
    for (int k = 0; k < CControlRecord::kReservedCount; ++k)
    {
        EXPECT_EQ(r.reservedInts[k], 0);
        EXPECT_EQ(r.reservedFloats[k], 0.0f);
    }
    // The list owns every text it shows.
    EXPECT_EQ(r.displayName, r.displayNameBuffer);
    // EXPECT_EQ on char pointers compares addresses, so each text pointer must aim at the record's
    // own buffer, not at an equal string elsewhere.
    EXPECT_EQ(r.units, r.unitsBuffer);
    EXPECT_EQ(r.variableName, r.variableNameBuffer);
    EXPECT_EQ(r.enumStrings, r.enumStringsBuffer);
    EXPECT_EQ(r.meterVariableName, r.meterVariableNameBuffer);
}

TEST_F(ParameterTable, EveryRecordMatchesTheTranscribedTable)
{
    const std::vector<FixtureRow> fixture = loadFixture();
    // 123 rows are the 118 parameters plus the 5 meters.
    ASSERT_EQ(fixture.size(), 123u);
    ASSERT_EQ(effect->controlCount, 123);
    ASSERT_EQ(effect->controlList.count(), 123);

    for (const FixtureRow& f : fixture)
    {
        SCOPED_TRACE("list index " + std::to_string(f.index) + " \"" + f.display + "\"");
        ASSERT_GE(f.index, 0);
        ASSERT_LT(f.index, 123);
        const CControlRecord& r = record(f.index);
        // The list and the table must yield the same record object, not a copy.
        EXPECT_EQ(effect->controlList.getAt(f.index), &r);
        EXPECT_EQ(r.listIndex, f.index);
        EXPECT_EQ(r.controlID, f.id);
        EXPECT_STREQ(r.displayName, f.display.c_str());
        EXPECT_EQ(r.dataType, dataTypeOf(f.type));
        // Both sides go through strtof, so 1.3333 must match the record bit for bit.
        EXPECT_EQ(r.minValue, toFloat(f.min));
        EXPECT_EQ(r.maxValue, toFloat(f.max));
        EXPECT_EQ(r.voltOctaveControl, f.voltOctave);
        EXPECT_EQ(r.smoothingEnabled, f.smoothed);
        // Preset 0 is parsed as a double, so a value stored as a widened float fails here.
        EXPECT_EQ(r.presetValues[0], toDouble(f.preset0));
        expectCommonFields(r);

        if (f.kind == "meter")
        {
            EXPECT_EQ(r.controlType, kControlTypeMeter);
            // Detect mode 2 is expected for both kinds of record.
            EXPECT_EQ(r.meterDetectMode, 2);
            EXPECT_STREQ(r.meterVariableName, f.meterVariable.c_str());
            EXPECT_EQ(r.meterLogScale, f.dbScale);
            EXPECT_TRUE(r.meterReservedFlagA);
            EXPECT_EQ(r.meterReleaseMs, 200.0f);
            EXPECT_STREQ(r.units, "");
            EXPECT_STREQ(r.variableName, "");
            EXPECT_STREQ(r.enumStrings, "");
            EXPECT_EQ(r.intVariable, nullptr);
            EXPECT_EQ(r.floatVariable, nullptr);
            EXPECT_EQ(r.doubleVariable, nullptr);
            EXPECT_EQ(r.uintVariable, nullptr);
            ASSERT_NE(r.meterVariable, nullptr);
            EXPECT_TRUE(insideEffect(r.meterVariable));
            // Meter members start at zero.
            EXPECT_EQ(*r.meterVariable, 0.0f);
            EXPECT_EQ(r.initialIntValue, 0.0f);
            EXPECT_EQ(r.initialFloatValue, 0.0f);
            EXPECT_EQ(r.initialDoubleValue, 0.0f);
            EXPECT_EQ(r.initialUIntValue, 0.0f);
            for (int k = 0; k < CControlRecord::kIntSettingCount; ++k)
                EXPECT_EQ(r.intSettings[k], 0) << "int setting " << k;
            continue;
        }

        ASSERT_EQ(f.kind, "control");
        EXPECT_EQ(r.controlType, kControlTypeVariable);
        EXPECT_EQ(r.meterDetectMode, 2);
        EXPECT_STREQ(r.variableName, f.variable.c_str());
        EXPECT_STREQ(r.units, f.units.c_str());
        // Only list (uint) controls carry their own item list. Every other control shows the fixed
        // placeholder list.
        EXPECT_STREQ(r.enumStrings, f.type == "uint" ? f.enumStrings.c_str() : "SEL1,SEL2,SEL3");
        EXPECT_STREQ(r.meterVariableName, "");
        EXPECT_EQ(r.meterVariable, nullptr);
        EXPECT_FALSE(r.meterReservedFlagA);
        EXPECT_FALSE(r.meterLogScale);
        EXPECT_EQ(r.meterReleaseMs, 500.0f);
        for (int k = 0; k < CControlRecord::kIntSettingCount; ++k)
            EXPECT_EQ(r.intSettings[k], k == CControlRecord::kIntSettingDisplayPrecision ? 2 : 0)
                << "int setting " << k;

        // The bound member holds the default in its own type; so does the initial-value field
        // of the record's type, and the other three are 0.
        const float initial = toFloat(f.defaultValue);
        // All four initial-value fields are float, so the default text parsed with strtof serves
        // for every type.
        EXPECT_EQ(r.initialIntValue, f.type == "int" ? initial : 0.0f);
        EXPECT_EQ(r.initialFloatValue, f.type == "float" ? initial : 0.0f);
        EXPECT_EQ(r.initialDoubleValue, f.type == "double" ? initial : 0.0f);
        EXPECT_EQ(r.initialUIntValue, f.type == "uint" ? initial : 0.0f);
        EXPECT_EQ(r.intVariable != nullptr, f.type == "int");
        EXPECT_EQ(r.floatVariable != nullptr, f.type == "float");
        EXPECT_EQ(r.doubleVariable != nullptr, f.type == "double");
        EXPECT_EQ(r.uintVariable != nullptr, f.type == "uint");
        if (r.intVariable)
        {
            EXPECT_TRUE(insideEffect(r.intVariable));
            // Each bound member is read in its own type and compared with the default parsed the
            // same way: atoi, strtod or strtoul base 10.
            EXPECT_EQ(*r.intVariable, std::atoi(f.defaultValue.c_str()));
        }
        if (r.floatVariable)
        {
            EXPECT_TRUE(insideEffect(r.floatVariable));
            EXPECT_EQ(*r.floatVariable, initial);
        }
        if (r.doubleVariable)
        {
            EXPECT_TRUE(insideEffect(r.doubleVariable));
            EXPECT_EQ(*r.doubleVariable, toDouble(f.defaultValue));
        }
        if (r.uintVariable)
        {
            EXPECT_TRUE(insideEffect(r.uintVariable));
            EXPECT_EQ(*r.uintVariable, std::strtoul(f.defaultValue.c_str(), nullptr, 10));
        }
    }
}

// Returns the first non-null binding in int, float, double, uint order, and otherwise
// meterVariable. A record with no binding gives null.
const void* boundVariable(const CControlRecord& r)
{
    if (r.intVariable)
        return r.intVariable;
    if (r.floatVariable)
        return r.floatVariable;
    if (r.doubleVariable)
        return r.doubleVariable;
    if (r.uintVariable)
        return r.uintVariable;
    return r.meterVariable;
}

// Members are declared in list order, so their addresses rise with the list index: a record
// bound to the wrong member shows as a step backwards or a shared address.
TEST_F(ParameterTable, BoundMembersAreDistinctAndInListOrder)
{
    const char* previous = nullptr;
    for (int i = 0; i < effect->controlCount; ++i)
    {
        const auto* at = static_cast<const char*>(boundVariable(record(i)));
        ASSERT_NE(at, nullptr) << i;
        if (previous)
        {
            // Strictly greater, so two records sharing a member also fail.
            EXPECT_GT(at, previous) << "list index " << i;
        }
        previous = at;
    }
    // Pins a few list indices to named members, since the order check alone cannot show which
    // member is which.
    EXPECT_EQ(record(2).floatVariable, &effect->m_fTrim);
    EXPECT_EQ(record(23).intVariable, &effect->m_nIntSeedL);
    EXPECT_EQ(record(24).intVariable, &effect->m_nIntSeedR);
    EXPECT_EQ(record(41).doubleVariable, &effect->m_dBrightness);
    EXPECT_EQ(record(43).uintVariable, &effect->m_uAmpModel);
    EXPECT_EQ(record(117).floatVariable, &effect->m_fRevGain);
    EXPECT_EQ(record(122).meterVariable, &effect->m_fMeterComp);
}

TEST_F(ParameterTable, CountsByKindAndType)
{
    int floats = 0, lists = 0, ints = 0, doubles = 0, meters = 0, voltOctave = 0, smoothed = 0;
    for (int i = 0; i < effect->controlCount; ++i)
    {
        const CControlRecord& r = record(i);
        if (r.controlType == kControlTypeMeter)
        {
            ++meters;
            // Any meter before index 118 would break the parameter/meter split used by the other
            // tests.
            EXPECT_GE(i, 118) << "meters close the list";
            continue;
        }
        EXPECT_EQ(r.controlType, kControlTypeVariable);
        floats += r.dataType == kDataTypeFloat;
        lists += r.dataType == kDataTypeUInt;
        ints += r.dataType == kDataTypeInt;
        doubles += r.dataType == kDataTypeDouble;
        voltOctave += r.voltOctaveControl;
        smoothed += r.smoothingEnabled;
    }
    // 73 + 42 + 2 + 1 = 118 parameters, which with 5 meters make the 123 records. countParameters
    // leaves the meters out.
    EXPECT_EQ(floats, 73);
    EXPECT_EQ(lists, 42);
    EXPECT_EQ(ints, 2);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(meters, 5);
    EXPECT_EQ(voltOctave, 13);
    EXPECT_EQ(smoothed, 4);
    EXPECT_EQ(effect->controlList.countParameters(), 118);
}

TEST_F(ParameterTable, ControlIDsAreUniqueAndRiseThenMetersFollow)
{
    std::set<int> ids;
    std::set<std::string> names;
    int previous = -1;
    for (int i = 0; i < 118; ++i)
    {
        // Strictly rising, so a repeated ID among the parameters fails here as well.
        EXPECT_GT(record(i).controlID, previous) << "list index " << i;
        previous = record(i).controlID;
    }
    EXPECT_EQ(record(0).controlID, 0);
    EXPECT_EQ(record(117).controlID, 214);
    // Meter IDs 50 to 54 fall inside the parameter ID range of 0..214. The uniqueness loop below
    // therefore also checks that they do not collide with a parameter ID.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(record(118 + i).controlID, 50 + i);
    for (int i = 0; i < effect->controlCount; ++i)
    {
        EXPECT_TRUE(ids.insert(record(i).controlID).second) << "duplicate ID at " << i;
        // Names are copied into std::string, so they are compared by text, not by pointer.
        EXPECT_TRUE(names.insert(record(i).displayName).second) << "duplicate name at " << i;
    }
}

TEST_F(ParameterTable, DefaultsLieInsideTheirRanges)
{
    for (int i = 0; i < 118; ++i)
    {
        const CControlRecord& r = record(i);
        SCOPED_TRACE(r.displayName);
        // min must be strictly below max. The current value and preset 0 must both lie within
        // [min, max].
        EXPECT_LT(r.minValue, r.maxValue);
        const float value = effect->getControlValue(i);
        EXPECT_GE(value, r.minValue);
        EXPECT_LE(value, r.maxValue);
        EXPECT_GE(r.presetValues[0], r.minValue);
        EXPECT_LE(r.presetValues[0], r.maxValue);
    }
}

TEST_F(ParameterTable, ListControlsSpanTheirItems)
{
    for (int i = 0; i < 118; ++i)
    {
        const CControlRecord& r = record(i);
        if (r.dataType != kDataTypeUInt)
            continue;
        SCOPED_TRACE(r.displayName);
        EXPECT_EQ(r.minValue, 0.0f);
        // A list of n items runs from 0 to n - 1 and starts on item 0.
        EXPECT_EQ(r.maxValue, static_cast<float>(itemCount(r.enumStrings) - 1));
        EXPECT_EQ(*r.uintVariable, 0u); // the first item
    }
    EXPECT_EQ(record(21).maxValue, 16.0f); // "VIEW": 17 pages
    EXPECT_EQ(record(12).maxValue, 8.0f);  // "Cab": 9 cabinets
}

TEST_F(ParameterTable, PresetZeroDiffersFromTheDefaultOnlyWhereTheTableSaysSo)
{
    for (int i = 0; i < 118; ++i)
    {
        const CControlRecord& r = record(i);
        // IDs 35, 164 and 166 carry a preset 0 that differs from the member default. Every other
        // record's preset, narrowed to float, must equal the current value.
        const bool overridden = r.controlID == 35 || r.controlID == 164 || r.controlID == 166;
        if (!overridden)
        {
            EXPECT_EQ(static_cast<float>(r.presetValues[0]), effect->getControlValue(i))
                << r.displayName;
        }
    }
    // The preset 24.999992 stays while the member default is 25, one of the three overrides.
    EXPECT_EQ(record(27).presetValues[0], 24.999992);
    EXPECT_EQ(effect->m_fFeedback, 25.0f);
    EXPECT_EQ(record(82).presetValues[0], 49.999996);
    EXPECT_EQ(record(84).presetValues[0], 49.999996);
    // Decimal defaults are kept as doubles, not widened floats.
    EXPECT_EQ(record(4).presetValues[0], 0.05);
    // 0.05f widened to double is not 0.05, so this proves the preset was stored from the decimal
    // text as a double.
    EXPECT_NE(record(4).presetValues[0], static_cast<double>(0.05f));
}

TEST_F(ParameterTable, SpotValuesOfTheEdgeRows)
{
    EXPECT_EQ(record(58).maxValue, 1.3333f); // "MG3"
    EXPECT_EQ(record(61).maxValue, 1.3333f); // "HG3"
    EXPECT_EQ(record(85).maxValue, 9.9999f); // "Lower FMult"
    EXPECT_STREQ(record(26).units, "msec");
    EXPECT_STREQ(record(27).units, "Percent");
    EXPECT_STREQ(record(115).displayName, "Reverb Off/ON");
    // The three non-float members: the double, and both int seeds with their table defaults.
    EXPECT_EQ(effect->m_dBrightness, 1.0);
    EXPECT_EQ(effect->m_nIntSeedL, 245);
    EXPECT_EQ(effect->m_nIntSeedR, 155);
    // Some display names are plain numbers, kept as text.
    EXPECT_STREQ(record(88).displayName, "63");
    EXPECT_STREQ(record(92).displayName, "9000");
}

} // namespace
