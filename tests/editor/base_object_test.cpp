/*
 * Checks the reference counting of CBaseObject and SharedPointer. A new object starts with one
 * reference and the last forget deletes it. Copies of a SharedPointer add a reference, while moves
 * leave the count unchanged. adopt and makeOwned take over the first reference. Tracked counts its
 * own destructions, so a deletion shows without touching freed memory.
 */
#include <gtest/gtest.h>

#include "editor/toolkit/base_object.h"

using namespace VSTGUI;

namespace
{
// Counts its own destruction into a counter owned by the test.
class Tracked : public CBaseObject
{
public:
    explicit Tracked(int& destroyed) : destroyed(destroyed) {}
    ~Tracked() override { ++destroyed; }

private:
    // Refers to the test's counter, which outlives the object.
    int& destroyed;
};
} // namespace

TEST(CBaseObjectTest, TheLastForgetDeletes)
{
    int destroyed = 0;
    auto* object = new Tracked(destroyed);
    EXPECT_EQ(object->getNbReference(), 1);
    object->remember();
    EXPECT_EQ(object->getNbReference(), 2);
    object->forget();
    EXPECT_EQ(destroyed, 0);
    object->forget();
    EXPECT_EQ(destroyed, 1);
}

TEST(CBaseObjectTest, NotifyIsUnknownByDefault)
{
    CBaseObject object;
    EXPECT_EQ(object.notify(nullptr, "anything"), kMessageUnknown);
}

TEST(SharedPointerTest, HoldsItsOwnReference)
{
    int destroyed = 0;
    auto* object = new Tracked(destroyed);
    {
        SharedPointer<Tracked> first(object);
        EXPECT_EQ(object->getNbReference(), 2);
        SharedPointer<Tracked> second = first;
        EXPECT_EQ(object->getNbReference(), 3);
        // A move hands the reference over: the count stays at 3 and the source becomes null.
        SharedPointer<Tracked> moved = std::move(second);
        EXPECT_EQ(object->getNbReference(), 3);
        EXPECT_EQ(second.get(), nullptr);
        first = first; // self-assignment keeps the reference
        EXPECT_EQ(object->getNbReference(), 3);
        moved = nullptr;
        EXPECT_EQ(object->getNbReference(), 2);
    }
    // Only the reference from new remains, so the next forget deletes.
    EXPECT_EQ(object->getNbReference(), 1);
    object->forget();
    EXPECT_EQ(destroyed, 1);
}

TEST(SharedPointerTest, AdoptAndMakeOwnedTakeTheFirstReference)
{
    int destroyed = 0;
    {
        auto adopted = SharedPointer<Tracked>::adopt(new Tracked(destroyed));
        EXPECT_EQ(adopted->getNbReference(), 1);
        auto owned = makeOwned<Tracked>(destroyed);
        EXPECT_EQ(owned->getNbReference(), 1);
        // The adopted object held only its first reference, so dropping it deletes it.
        adopted = owned; // the adopted object goes
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(owned->getNbReference(), 2);
    }
    EXPECT_EQ(destroyed, 2);
}
