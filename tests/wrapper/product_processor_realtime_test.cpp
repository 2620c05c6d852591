// The product's audio-thread road allocates nothing and touches no memory that is not already
// resident: every control moved through its range, in blocks, after a warm-up pass that takes
// the same road (code and stack pages come in then). Delay lines live in page mappings of their
// own, so a line whose pages were never written would fault here.
#include "product_processor_fixture.h"

#include "common/allocation_counter.h"

#include <sys/resource.h>

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

long minorFaultsOfThisThread()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

using ProductRealtime = ProductProcessorFixture;

TEST_F(ProductRealtime, EveryControlMovesWithoutAllocationOrPageFault)
{
    Processor* p = make(48000.0, 256);
    p->setActive(true);
    p->setProcessing(true);
    const int32 controls = productOf(p).controlCount;
    ProductBlock block(256);
    for (int32_t n = 0; n < 256; ++n)
        block.inL[n] = block.inR[n] = 0.5f * float((n * 37) % 101 - 50) / 50.0f;

    const double values[] = {1.0, 0.0, 0.5, 0.25, 0.75, 1.0, 0.1};
    // The road: for each value, every control at once, then a few blocks to run the chain.
    const auto runRoad = [&](bool counted)
    {
        long allocations = 0, faults = 0;
        for (double value : values)
            for (int pass = 0; pass < 3; ++pass)
            {
                block.renew(256, pass == 2);
                if (pass == 0)
                    for (int32 id = 0; id < controls; ++id)
                        block.inChanges.add(static_cast<ParamID>(id), 0, value);
                AllocationCounter counter;
                const long before = minorFaultsOfThisThread();
                EXPECT_EQ(p->process(block.data), kResultOk);
                faults += minorFaultsOfThisThread() - before;
                allocations += counter.count();
            }
        if (counted)
        {
            EXPECT_EQ(allocations, 0);
            EXPECT_EQ(faults, 0);
        }
    };
    runRoad(false);
    runRoad(true);
}

} // namespace

// An activation renews the effect's objects only when audio has run since they were built: right
// after a set-up that built them (a host's first set-up and activation, or the VST 2.4 resume,
// which sets up before it activates) it allocates nothing.
TEST_F(ProductRealtime, AnActivationRightAfterASetUpBuildsNothingAgain)
{
    for (bool playedBefore : {false, true})
    {
        SCOPED_TRACE(playedBefore ? "set up again after audio ran" : "a host's first set-up");
        Processor* p = make(48000.0, 256);
        if (playedBefore)
        {
            ASSERT_EQ(p->setActive(true), kResultOk);
            ProductBlock block(256);
            block.renew(256);
            EXPECT_EQ(p->process(block.data), kResultOk);
            ASSERT_EQ(p->setActive(false), kResultOk);
            ProcessSetup setup{kRealtime, kSample32, 256, 48000.0};
            ASSERT_EQ(p->setupProcessing(setup), kResultOk);
        }
        AllocationCounter counter;
        ASSERT_EQ(p->setActive(true), kResultOk);
        EXPECT_EQ(counter.count(), 0);
    }
}
