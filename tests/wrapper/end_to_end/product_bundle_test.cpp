// The real bundle through the offline host: the parameters a host lists agree with the
// parameter table's fixture, and the state is 494 bytes.
#include "host_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace
{

using namespace end_to_end;

// This holds the fields of one listed host parameter, as parsed from one "  0x" line of the
// inspect output.
struct HostParameter
{
    std::string title;
    std::string units;
    double defaultValue = 0.0;
    int steps = 0;
    unsigned flags = 0;
};

// `  0x%08X "title" units "units" default %f steps %d flags 0x%X unit %d`
std::map<unsigned, HostParameter> parseParameters(const std::string& text)
{
    // Lines that do not match the format are skipped rather than failed; the size check in the
    // test catches any that are lost.
    std::map<unsigned, HostParameter> parameters;
    for (const std::string& line : linesStartingWith(text, "  0x"))
    {
        HostParameter p;
        const size_t t0 = line.find('"');
        // `" units "` is 9 characters, so t1 + 9 is the first character of the units text.
        const size_t t1 = line.find("\" units \"", t0 + 1);
        const size_t u1 = line.find("\" default ", t1 + 9);
        if (t0 == std::string::npos || t1 == std::string::npos || u1 == std::string::npos)
            continue;
        p.title = line.substr(t0 + 1, t1 - t0 - 1);
        p.units = line.substr(t1 + 9, u1 - t1 - 9);
        // Parsing starts at the quote that closes the units text, matching the rest of the line
        // format.
        if (std::sscanf(line.c_str() + u1, "\" default %lf steps %d flags 0x%X", &p.defaultValue,
                        &p.steps, &p.flags) != 3)
            continue;
        // The key is the hex ID: strtoul with base 16 reads from "0x" at position 2 and accepts
        // that prefix.
        parameters[static_cast<unsigned>(std::strtoul(line.c_str() + 2, nullptr, 16))] = p;
    }
    return parameters;
}

class ProductBundle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty PRODUCT_BUNDLE path skips every test of this fixture.
        if (std::string(PRODUCT_BUNDLE).empty())
            GTEST_SKIP() << "the product bundle is not built";
    }
};

TEST_F(ProductBundle, InspectListsTheTablesParameters)
{
    const HostRun run = runHost({"inspect", PRODUCT_BUNDLE});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("parameters 138\n"), std::string::npos);
    const auto parameters = parseParameters(run.out);
    // The host lists 138 parameters and the table has 123 rows. The other 15 host IDs are not
    // checked here.
    ASSERT_EQ(parameters.size(), 138u);

    // Columns: kind index id type variable display units min max default enum volt_octave ...
    const auto table = readTable(PARAMETER_TABLE);
    ASSERT_EQ(table.size(), 123u);
    for (const auto& row : table)
    {
        ASSERT_GE(row.size(), 12u);
        const unsigned index = static_cast<unsigned>(std::stoul(row[1]));
        SCOPED_TRACE("list index " + row[1] + " " + row[5]);
        const auto found = parameters.find(index); // the host parameter ID is the list index
        ASSERT_NE(found, parameters.end());
        const HostParameter& p = found->second;
        EXPECT_EQ(p.title, row[5]);
        EXPECT_EQ(p.units, row[6]);
        if (row[0] == "meter")
        {
            // Meters are checked only for the read-only flag, 0x2; they have no default or steps
            // to compare.
            EXPECT_TRUE(p.flags & 0x2u); // read-only
            continue;
        }
        const double min = std::stod(row[7]), max = std::stod(row[8]), def = std::stod(row[9]);
        if (row[3] == "uint")
        {
            // An integer control has max − min steps; for example, 0..3 gives 3.
            EXPECT_EQ(p.steps, static_cast<int>(max - min));
        }
        else if (row[3] == "float")
        {
            EXPECT_EQ(p.steps, 0);
        }
        // The expected default is normalized: linear, (def − min) / (max − min), or 0 for an empty
        // range.
        double expected = max > min ? (def - min) / (max - min) : 0.0;
        // Column 11 set to "1" selects a log2 taper instead; for example, min 20, max 20000 and
        // default 440 give log2(22) / log2(1000) ≈ 0.447.
        if (row[11] == "1")
            expected = std::log2(def / min) / std::log2(max / min);
        EXPECT_NEAR(p.defaultValue, expected, 2e-4);
    }
}

TEST_F(ProductBundle, StateIs494Bytes)
{
    const std::string path = scratchPath("state");
    const HostRun run = runHost({"render", PRODUCT_BUNDLE, "--frames", "0", "--save-state", path});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto state = readBytes(path);
    ASSERT_EQ(state.size(), 494u);
    // Only the first byte of the version is checked.
    EXPECT_EQ(state[0], 1); // version 1
}

} // namespace
