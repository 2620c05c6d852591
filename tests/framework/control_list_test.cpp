/*
 * Tests CControlList, an indexed list of CControlRecord copies. getAt yields null outside 0 to
 * count - 1, append and insertAfter store copies with a zeroed smoother, removeByID drops the
 * first record with a matching ID, updateByID assigns over a match but keeps its smoother, and
 * countParameters counts only some control types.
 */
#include "framework/control_list.h"

#include <gtest/gtest.h>

namespace
{

CControlRecord recordWithID(int32_t id, int32_t type = kControlTypeVariable)
{
    CControlRecord r;
    r.controlID = id;
    r.controlType = type;
    return r;
}

// Collects IDs in index order through getAt, so a single comparison checks both order and count.
std::vector<int32_t> ids(const CControlList& list)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < list.count(); ++i)
        out.push_back(list.getAt(i)->controlID);
    return out;
}

} // namespace

TEST(ControlList, AppendPushFrontAndGetAt)
{
    CControlList list;
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.getAt(0), nullptr);
    list.append(recordWithID(1));
    list.append(recordWithID(2));
    list.pushFront(recordWithID(0));
    EXPECT_EQ(ids(list), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(list.getAt(3), nullptr);
    EXPECT_EQ(list.getAt(-1), nullptr);
}

TEST(ControlList, StoresCopiesWithZeroSmoother)
{
    CControlRecord r = recordWithID(5);
    r.smoother.floatState = 0.5f;
    r.displayName = "Gain";
    CControlList list;
    list.append(r);
    CControlRecord* stored = list.getAt(0);
    // A different address shows that the list holds a copy, and that copy's displayName points
    // into its own buffer.
    ASSERT_NE(stored, &r);
    EXPECT_EQ(stored->smoother.floatState, 0.0f);
    EXPECT_STREQ(stored->displayName, "Gain");
    EXPECT_EQ(stored->displayName, stored->displayNameBuffer);
}

TEST(ControlList, InsertAfterEdges)
{
    CControlList empty;
    // On an empty list insertAfter adds nothing, even at index 0.
    empty.insertAfter(0, recordWithID(9));
    EXPECT_EQ(empty.count(), 0);

    CControlList one;
    one.append(recordWithID(1));
    // An index past the last element is ignored, 0 inserts after the head, a negative index also
    // inserts after the head, and the last index appends.
    one.insertAfter(1, recordWithID(9));
    EXPECT_EQ(ids(one), (std::vector<int32_t>{1}));
    one.insertAfter(0, recordWithID(2));
    EXPECT_EQ(ids(one), (std::vector<int32_t>{1, 2}));
    one.insertAfter(-5, recordWithID(3));
    EXPECT_EQ(ids(one), (std::vector<int32_t>{1, 3, 2}));
    one.insertAfter(2, recordWithID(4));
    EXPECT_EQ(ids(one), (std::vector<int32_t>{1, 3, 2, 4}));
}

TEST(ControlList, RemoveByIDRemovesOnlyTheFirstMatch)
{
    CControlList list;
    for (int32_t id : {1, 7, 2, 7})
        list.append(recordWithID(id));
    // Marks the second 7, so the check below proves that the earlier 7 was the one removed.
    list.getAt(3)->minValue = 3.0f;
    list.removeByID(recordWithID(7));
    EXPECT_EQ(ids(list), (std::vector<int32_t>{1, 2, 7}));
    EXPECT_EQ(list.getAt(2)->minValue, 3.0f);
    list.removeByID(recordWithID(1)); // the head
    list.removeByID(recordWithID(99));
    EXPECT_EQ(ids(list), (std::vector<int32_t>{2, 7}));
}

TEST(ControlList, UpdateByIDAssignsKeepingTheSmoother)
{
    CControlList list;
    list.append(recordWithID(1));
    list.getAt(0)->smoother.floatState = 0.4f;
    CControlRecord update = recordWithID(1);
    update.maxValue = 9.0f;
    CControlRecord* updated = list.updateByID(update);
    ASSERT_EQ(updated, list.getAt(0));
    EXPECT_EQ(updated->maxValue, 9.0f);
    // Assignment keeps the stored smoother state of 0.4 instead of taking the update's zero.
    EXPECT_EQ(updated->smoother.floatState, 0.4f);
    EXPECT_EQ(list.updateByID(recordWithID(2)), nullptr);
}

TEST(ControlList, CountParametersCountsVariableKindsOnly)
{
    CControlList list;
    for (int i = 0; i < 118; ++i)
        list.append(recordWithID(i, kControlTypeVariable));
    for (int i = 0; i < 5; ++i)
        list.append(recordWithID(200 + i, kControlTypeMeter));
    EXPECT_EQ(list.countParameters(), 118);
    // Of the raw types 102 and 104 only one raises the parameter count, and the five meters never
    // count.
    list.append(recordWithID(300, 102));
    list.append(recordWithID(301, 104));
    EXPECT_EQ(list.count(), 125);
    EXPECT_EQ(list.countParameters(), 119);
}
