/*
 * Checks the three ways a CLookupTable gets its storage: an owning table that starts at zero, an
 * owning table left unfilled for the caller to write, and a header-only table that owns nothing
 * and reads outside values once refer() points it at them.
 */
#include "dsp/lookup_table.h"

#include <gtest/gtest.h>

TEST(LookupTable, OwningFormStartsAtZeroAndStoresValues)
{
    CLookupTable table(8);
    ASSERT_EQ(table.size(), 8);
    EXPECT_TRUE(table.ownsData());
    for (int i = 0; i < table.size(); ++i)
        EXPECT_EQ(table.get(i), 0.0) << i;

    table.set(3, -2.5);
    table.writableData()[7] = 4.0;
    EXPECT_EQ(table.get(3), -2.5);
    EXPECT_EQ(table.data()[7], 4.0);
}

TEST(LookupTable, UnfilledFormOwnsWritableStorage)
{
    // Every entry is written before any is read, since this form is not checked for zeros.
    CLookupTable table(16, CLookupTable::kUnfilled);
    ASSERT_EQ(table.size(), 16);
    EXPECT_TRUE(table.ownsData());
    for (int i = 0; i < table.size(); ++i)
        table.set(i, i * 0.5);
    EXPECT_EQ(table.get(15), 7.5);
}

TEST(LookupTable, HeaderRefersToDataWithoutCopyingOrOwningIt)
{
    static const double values[3] = {1.0, 0.0, -1.0};
    CLookupTable table(3, CLookupTable::kHeaderOnly);
    EXPECT_FALSE(table.ownsData());
    // Until refer() is called, a header-only table has no data pointer.
    EXPECT_EQ(table.data(), nullptr);

    table.refer(values);
    EXPECT_EQ(table.data(), values);
    EXPECT_EQ(table.get(2), -1.0);
}
