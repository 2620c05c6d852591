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
        EXPECT_EQ(counter.frees(), 0);
    }
}

// At the rate already prepared, an activation after audio starts the effect again where it
// stands, on the host's thread that may feed audio: neither it, the deactivation before it nor
// a set-up of another block size between them allocates or frees, whichever engine and effects
// ran.
TEST_F(ProductRealtime, AnActivationAfterAudioAllocatesNothing)
{
    struct Row
    {
        const char* moment;
        bool economy;
        bool newBlockSize; // set up for another block size while inactive
    };
    const Row rows[] = {{"full engine", false, false},
                        {"economy engine", true, false},
                        {"another block size set up while inactive", false, true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.moment);
        Processor* p = make(48000.0, 256);
        ASSERT_EQ(p->setActive(true), kResultOk);
        ProductBlock block(256);
        for (int b = 0; b < 40; ++b)
        {
            block.renew(256);
            if (b == 0)
            {
                for (const char* name :
                     {"Dist Off/On", "EQ5 OffOn", "Phaser OffOn", "Flanger OffOn", "ChorusOffOn",
                      "Vibrato OffOn", "DelayOffOn", "TD OffOn", "Reverb Off/ON",
                      "Compressor Off/On", "SC Filter Off/On", "TremoloOffOn"})
                    block.inChanges.add(parameterNamed(p, name), 0, 1.0);
                block.inChanges.add(parameterNamed(p, "FullEco"), 0, row.economy ? 1.0 : 0.0);
            }
            for (int32_t n = 0; n < 256; ++n)
                block.inL[size_t(n)] = block.inR[size_t(n)] =
                    0.5f * float((n * 37) % 101 - 50) / 50.0f;
            EXPECT_EQ(p->process(block.data), kResultOk);
        }
        AllocationCounter counter;
        ASSERT_EQ(p->setActive(false), kResultOk);
        if (row.newBlockSize)
        {
            ProcessSetup setup{kRealtime, kSample32, 1024, 48000.0};
            ASSERT_EQ(p->setupProcessing(setup), kResultOk);
        }
        ASSERT_EQ(p->setActive(true), kResultOk);
        EXPECT_EQ(counter.count(), 0);
        EXPECT_EQ(counter.frees(), 0);
    }
}
