/*
 * Checks how CVSTParamUpdateQueue turns one host parameter queue per block into values polled
 * sample by sample. The values follow straight lines between points, are clamped to the range
 * given to init, and come out every granularity samples and at segment ends. A block continues
 * from the value the previous block ended on. The queue is bound to the host queue for one block
 * and unbound after it, and the same queue object is used across blocks.
 */
#include "vst3_hosting/parameter_changes.h"
#include "wrapper/vst_param_update_queue.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst::Vrel2VST3;

namespace
{

using Points = std::vector<std::pair<int32, double>>;
using Reports = std::map<int32, double>;

// Binds a queue holding `points` for a block of `frames` and polls it once per sample.
Reports poll(CVSTParamUpdateQueue& queue, const Points& points, int32 frames)
{
    Tarnwick::Hosting::ParamValueQueue host(16);
    // The host queue's id is 7. UnboundQueueIsDefined shows that a bound queue reports its host
    // queue's id.
    host.reset(7);
    int32 index = 0;
    for (const auto& [offset, value] : points)
        host.addPoint(offset, value, index);
    // The frame count bounds the block, so points past it are handled at its last sample, as the
    // case table expects.
    queue.bind(&host, frames);
    Reports reports;
    for (int32 i = 0; i < frames; ++i)
    {
        double value = -1.0;
        // A true result marks a sample with a new value. Samples where nothing new is due leave no
        // entry, so the map keys are the reporting offsets.
        if (queue.getNextValue(&value))
            reports[i] = value;
    }
    // Unbinding before the next bind lets a case run a second block on the same queue, which the
    // "previous block" rows use.
    queue.unbind();
    return reports;
}

std::vector<int32> offsetsOf(const Reports& reports)
{
    std::vector<int32> offsets;
    for (const auto& report : reports)
        offsets.push_back(report.first);
    return offsets;
}

// Both ends are included: range(1, 31) gives 31 offsets.
std::vector<int32> range(int32 first, int32 last)
{
    std::vector<int32> offsets;
    for (int32 i = first; i <= last; ++i)
        offsets.push_back(i);
    return offsets;
}

TEST(VSTParamUpdateQueue, LinesGranularityAndEdgeCases)
{
    struct Case
    {
        const char* name;
        int32 granularity;
        // The rows with a previous block run it for 64 frames first, so the tested block starts
        // from that block's last value, 0.8.
        Points previousBlock; // run first on the same queue (empty: none)
        Points points;
        std::vector<int32> reported;
        // Only these offsets are compared exactly. Interpolated values are checked only for
        // position and range, and ValuesLieOnTheStraightLine checks their slope.
        Reports exact; // reports whose values are checked exactly
    };
    // Granularity 16 over 0..63 reports samples 0, 16, 32 and 48 plus the segment end at 63. With
    // granularity 0 only the point offsets remain.
    const Case cases[] = {
        {"a single point at 0 is flat: nothing", 1, {}, {{0, 0.7}}, {}, {}},
        {"the line, every sample",
         1,
         {},
         {{0, 0.2}, {63, 0.8}},
         range(0, 63),
         {{0, 0.2}, {63, 0.8}}},
        {"granularity 16",
         16,
         {},
         {{0, 0.2}, {63, 0.8}},
         {0, 16, 32, 48, 63},
         {{0, 0.2}, {63, 0.8}}},
        {"next block starts from the last value",
         1,
         {{0, 0.2}, {63, 0.8}},
         {{31, 1.0}},
         range(1, 31),
         {{31, 1.0}}},
        {"two points at one offset take the later",
         1,
         {},
         {{0, 0.2}, {10, 0.5}, {10, 0.9}},
         range(0, 10),
         {{0, 0.2}, {10, 0.9}}},
        {"after the last point the value holds",
         1,
         {},
         {{0, 0.2}, {40, 0.6}},
         range(0, 40),
         {{40, 0.6}}},
        {"granularity 0: segment ends only",
         0,
         {},
         {{0, 0.2}, {30, 0.5}, {63, 0.8}},
         {0, 30, 63},
         {{0, 0.2}, {30, 0.5}, {63, 0.8}}},
        {"points past the block end at its last sample",
         1,
         {},
         {{0, 0.0}, {500, 1.0}},
         range(1, 63),
         {{63, 1.0}}},
        {"out-of-range values are clamped",
         1,
         {},
         {{0, -3.0}, {63, 7.0}},
         range(1, 63),
         {{63, 1.0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // init takes the granularity by address, so each case keeps its own copy for the queue's
        // whole use.
        int32 granularity = c.granularity;
        CVSTParamUpdateQueue queue;
        queue.init(0.0, 1.0, &granularity);
        if (!c.previousBlock.empty())
            poll(queue, c.previousBlock, 64);
        const Reports reports = poll(queue, c.points, 64);
        EXPECT_EQ(offsetsOf(reports), c.reported);
        for (const auto& [offset, value] : c.exact)
        {
            ASSERT_EQ(reports.count(offset), 1u) << offset;
            EXPECT_EQ(reports.at(offset), value) << offset;
        }
        // Every report, interpolated or not, must stay inside the 0..1 range given to init.
        for (const auto& [offset, value] : reports)
        {
            EXPECT_GE(value, 0.0);
            EXPECT_LE(value, 1.0);
        }
    }
}

TEST(VSTParamUpdateQueue, ValuesLieOnTheStraightLine)
{
    int32 granularity = 1;
    CVSTParamUpdateQueue queue;
    queue.init(0.0, 1.0, &granularity);
    const Reports reports = poll(queue, {{0, 0.2}, {63, 0.8}}, 64);
    // For example, offset 21 must give 0.2 + 0.6 × 21 / 63 = 0.4.
    for (const auto& [offset, value] : reports)
        EXPECT_NEAR(value, 0.2 + 0.6 * offset / 63.0, 1e-9) << offset;
}

TEST(VSTParamUpdateQueue, UnboundQueueIsDefined)
{
    // Without init or bind, the id is -1 and both readers return false.
    CVSTParamUpdateQueue queue; // no init: no granularity either
    EXPECT_EQ(queue.getParameterID(), -1);
    double value = -1.0;
    EXPECT_FALSE(queue.getNextValue(&value));
    EXPECT_FALSE(queue.getValueAtOffset(5, 0, &value));
    // A false result leaves the output untouched.
    EXPECT_EQ(value, -1.0);

    Tarnwick::Hosting::ParamValueQueue host(4);
    host.reset(42);
    queue.bind(&host, 64);
    EXPECT_EQ(queue.getParameterID(), 42);
    queue.unbind();
    EXPECT_EQ(queue.getParameterID(), -1);
}

TEST(VSTParamUpdateQueue, RandomAccessByOffset)
{
    int32 granularity = 1;
    CVSTParamUpdateQueue queue;
    queue.init(0.0, 1.0, &granularity);
    Tarnwick::Hosting::ParamValueQueue host(4);
    int32 index = 0;
    // This host queue is not reset, and the test reads no id from it.
    host.addPoint(0, 0.0, index);
    host.addPoint(10, 1.0, index);
    queue.bind(&host, 16);
    double value = -1.0;
    ASSERT_TRUE(queue.getValueAtOffset(5, 0, &value));
    // Offset 5 lies halfway along the segment from 0.0 at 0 to 1.0 at 10.
    EXPECT_NEAR(value, 0.5, 1e-9);
    EXPECT_FALSE(queue.getNextValue(&value)); // offset 5 again: no new value
    ASSERT_TRUE(queue.getNextValue(&value));  // then on from there
    // One sample later on that segment, the value is 6 / 10 = 0.6.
    EXPECT_NEAR(value, 0.6, 1e-9);
}

} // namespace
