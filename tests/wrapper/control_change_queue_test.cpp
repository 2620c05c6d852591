#include "wrapper/control_change_queue.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Steinberg::Vst::Vrel2VST3;

namespace
{

std::vector<int32_t> drained(CControlChangeQueue& queue)
{
    std::vector<int32_t> indexes;
    queue.drain([&](const ControlChange& c) { indexes.push_back(c.index); });
    return indexes;
}

TEST(ControlChangeQueue, BatchesAreSeenWholeOrNotAtAll)
{
    CControlChangeQueue queue;
    queue.allocate(6);
    EXPECT_EQ(queue.capacity(), 8u);
    ASSERT_TRUE(queue.beginBatch(3));
    for (int32_t i = 0; i < 3; ++i)
        queue.push({ControlChange::kPresetControl, i, 0.5});
    EXPECT_TRUE(drained(queue).empty()); // not published yet
    queue.publish();
    ASSERT_TRUE(queue.beginBatch(5));
    for (int32_t i = 10; i < 15; ++i)
        queue.push({ControlChange::kPresetControl, i, 0.5});
    queue.publish();
    EXPECT_FALSE(queue.beginBatch(1)); // full: refused
    EXPECT_EQ(drained(queue), (std::vector<int32_t>{0, 1, 2, 10, 11, 12, 13, 14}));
    EXPECT_TRUE(queue.beginBatch(8));
    queue.push({ControlChange::kBypass, 99, 1.0});
    // An abandoned batch leaves nothing behind.
    ASSERT_TRUE(queue.beginBatch(1));
    queue.push({ControlChange::kBypass, 7, 1.0});
    queue.publish();
    EXPECT_EQ(drained(queue), (std::vector<int32_t>{7}));
}

TEST(ControlChangeQueue, UnallocatedRefusesEverything)
{
    CControlChangeQueue queue;
    EXPECT_FALSE(queue.beginBatch(1));
    EXPECT_TRUE(drained(queue).empty());
}

} // namespace
