/*
 * Tests CControlChangeQueue, where a writer opens a batch with beginBatch, fills it with push and
 * makes it visible with publish, and a reader takes published changes through drain's callback.
 * Publish returns the batch's sequence number, and appliedSequence reports the number of the last
 * batch drained. The cases check that unpublished or abandoned batches stay hidden and that
 * out-of-range indexes are dropped. They also check that waiting batches merge per target, that an
 * unallocated queue refuses everything, and that batches cross two threads whole and in order.
 */
#include "wrapper/control_change_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <tuple>
#include <vector>

using namespace Steinberg::Vst::Vrel2VST3;

namespace
{

using Seen = std::tuple<int32_t, int32_t, double>; // kind, index, value

// Collects each change drain hands over as a (kind, index, value) tuple in delivery order; empty
// when nothing published is waiting.
std::vector<Seen> drained(CControlChangeQueue& queue)
{
    std::vector<Seen> seen;
    queue.drain([&](const ControlChange& c) { seen.emplace_back(c.kind, c.index, c.value); });
    return seen;
}

// ASSERT_TRUE only leaves this helper on failure; the calling test keeps running, so a refused
// batch shows up later as missing changes.
void publish(CControlChangeQueue& queue, const std::vector<ControlChange>& batch)
{
    ASSERT_TRUE(queue.beginBatch());
    for (const ControlChange& change : batch)
        queue.push(change);
    queue.publish();
}

TEST(ControlChangeQueue, BatchesAreSeenWholeOrNotAtAll)
{
    CControlChangeQueue queue;
    queue.allocate(16);
    ASSERT_TRUE(queue.beginBatch());
    for (int32_t i = 0; i < 3; ++i)
        queue.push({ControlChange::kPresetControl, i, 0.5});
    // Pushed but unpublished changes are invisible to drain.
    EXPECT_TRUE(drained(queue).empty()); // not published yet
    // The first published batch gets sequence number 1.
    EXPECT_EQ(queue.publish(), 1u);
    EXPECT_EQ(drained(queue), (std::vector<Seen>{{ControlChange::kPresetControl, 0, 0.5},
                                                 {ControlChange::kPresetControl, 1, 0.5},
                                                 {ControlChange::kPresetControl, 2, 0.5}}));
    EXPECT_EQ(queue.appliedSequence(), 1u);
    // Drained changes are consumed: a second drain with no new publish yields nothing.
    EXPECT_TRUE(drained(queue).empty());

    ASSERT_TRUE(queue.beginBatch());
    queue.push({ControlChange::kBypass, 99, 1.0});
    // An abandoned batch leaves nothing behind.
    ASSERT_TRUE(queue.beginBatch());
    queue.push({ControlChange::kPresetControl, 7, 0.25});
    // With allocate(16) only indexes 0 to 15 are kept.
    queue.push({ControlChange::kPresetControl, 16, 0.25}); // out of range: dropped
    EXPECT_EQ(queue.publish(), 2u);
    EXPECT_EQ(drained(queue), (std::vector<Seen>{{ControlChange::kPresetControl, 7, 0.25}}));
}

// However many batches wait, none is refused; each target keeps what the batches in order would
// leave: a restore takes the target whole, a later preset change goes on top of it.
TEST(ControlChangeQueue, WaitingBatchesMergeByTarget)
{
    CControlChangeQueue queue;
    // Capacity 4 bounds indexes, not waiting batches: all 1003 publishes below succeed.
    queue.allocate(4);
    for (int n = 0; n < 1000; ++n)
        publish(queue, {{ControlChange::kRestoreControl, 0, static_cast<double>(n)}});
    publish(queue,
            {{ControlChange::kPresetControl, 1, 0.1}, {ControlChange::kPresetJoystickY, 0, 0.3}});
    publish(queue, {{ControlChange::kRestoreControl, 1, 2.0},
                    {ControlChange::kBypass, 0, 1.0},
                    {ControlChange::kRestoreJoystickY, 0, -0.5}});
    publish(queue,
            {{ControlChange::kPresetControl, 1, 0.7}, {ControlChange::kPresetJoystickX, 0, 0.2}});
    // Per target: index 0 keeps only restore 999; control 1's preset 0.1 is replaced whole by
    // restore 2.0, then preset 0.7 stacks on it, so both appear; joystick Y's preset 0.3 is
    // replaced by restore -0.5.
    EXPECT_EQ(drained(queue), (std::vector<Seen>{
                                  {ControlChange::kRestoreControl, 0, 999.0},
                                  {ControlChange::kRestoreControl, 1, 2.0},
                                  {ControlChange::kPresetControl, 1, 0.7},
                                  {ControlChange::kBypass, 0, 1.0},
                                  {ControlChange::kPresetJoystickX, 0, 0.2},
                                  {ControlChange::kRestoreJoystickY, 0, -0.5},
                              }));
    // 1000 + 3 published batches, so the last applied number is 1003.
    EXPECT_EQ(queue.appliedSequence(), 1003u);
}

TEST(ControlChangeQueue, UnallocatedRefusesEverything)
{
    CControlChangeQueue queue;
    // Without allocate, beginBatch fails and drain delivers nothing.
    EXPECT_FALSE(queue.beginBatch());
    EXPECT_TRUE(drained(queue).empty());
}

// A producer and a consumer on two threads: every batch is seen whole (both of its changes carry
// the same number) and the numbers seen only grow, ending at the last one published.
TEST(ControlChangeQueue, TwoThreadsSeeWholeBatchesInOrder)
{
    CControlChangeQueue queue;
    queue.allocate(2);
    constexpr int kBatches = 20000;
    std::atomic<bool> done{false};
    std::thread producer(
        [&]
        {
            for (int n = 1; n <= kBatches; ++n)
            {
                queue.beginBatch();
                queue.push({ControlChange::kRestoreControl, 0, static_cast<double>(n)});
                queue.push({ControlChange::kRestoreControl, 1, static_cast<double>(n)});
                queue.publish();
            }
            done.store(true);
        });
    double last = 0.0;
    bool whole = true, rising = true;
    auto take = [&]
    {
        // Published values run from 1 upward, so -1 on both means this drain found nothing.
        double first = -1.0, second = -1.0;
        queue.drain([&](const ControlChange& c) { (c.index == 0 ? first : second) = c.value; });
        if (first < 0.0 && second < 0.0)
            return;
        whole = whole && first == second;
        // Strictly greater, so a batch delivered twice or out of order clears rising.
        rising = rising && first > last;
        last = first;
    };
    while (!done.load())
        take();
    producer.join();
    // One last drain after join picks up whatever the final publish left, so last can reach 20000.
    take();
    EXPECT_TRUE(whole);
    EXPECT_TRUE(rising);
    EXPECT_EQ(last, static_cast<double>(kBatches));
}

} // namespace
