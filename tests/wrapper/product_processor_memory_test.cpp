// The product in a Processor when the heap runs out during a set-up or an activation and then
// comes back: whatever the host tries next succeeds, and the effect runs its chain again. Its own
// executable: it replaces the global allocation functions.
#include "product_processor_fixture.h"

#include "common/failing_allocation.h"

#include <cmath>
#include <vector>

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

using ProductMemory = ProductProcessorFixture;

constexpr double kRate = 96000.0;
constexpr int32_t kFrames = 512;
constexpr int kBlocks = 8; // well past the amplifier's latency

// Block `n` of a decaying 220 Hz tone, the same for every processor.
void fillBlock(ProductBlock& block, int n)
{
    for (int32_t i = 0; i < kFrames; ++i)
    {
        const double t = (n * kFrames + i) / kRate;
        const float x = static_cast<float>(0.4 * std::exp(-3.0 * t) * std::sin(1382.3 * t));
        block.inL[static_cast<size_t>(i)] = x;
        block.inR[static_cast<size_t>(i)] = -x;
    }
}

// The left outputs of the first `blocks` blocks of the tone.
std::vector<float> render(ProductProcessorFixture::Processor* p, int blocks)
{
    ProductBlock block(kFrames);
    std::vector<float> out;
    for (int n = 0; n < blocks; ++n)
    {
        block.renew(kFrames);
        fillBlock(block, n);
        EXPECT_EQ(p->process(block.data), kResultOk);
        out.insert(out.end(), block.outL.begin(), block.outL.end());
    }
    return out;
}

TEST_F(ProductMemory, WhatTheHostTriesAfterAPreparationOutOfMemoryRunsTheChainAgain)
{
    enum Step
    {
        kSetUp,
        kActivate,
        kDeactivate,
        kProcess // one block, which passes the input
    };
    struct Row
    {
        const char* name;
        bool activationFails; // as well as the set-up
        std::vector<Step> retry;
    };
    const Row rows[] = {
        {"activated again", true, {kActivate}},
        {"processed anyway, then activated again", true, {kProcess, kActivate}},
        {"set up again, then activated", true, {kSetUp, kActivate}},
        {"deactivated, then activated", true, {kDeactivate, kActivate}},
        {"only the set-up failed; activated", false, {kActivate}},
    };
    ProcessSetup setup{kRealtime, kSample32, kFrames, kRate};
    Processor* reference = make();
    ASSERT_EQ(reference->setupProcessing(setup), kResultOk);
    ASSERT_EQ(reference->setActive(true), kResultOk);
    const std::vector<float> processed = render(reference, kBlocks);

    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Processor* p = make();
        tresult setUpAnswer = kResultOk;
        tresult activationAnswer = kResultOk;
        bool failed = false;
        {
            FailingEveryAllocation failing;
            setUpAnswer = p->setupProcessing(setup);
            if (row.activationFails)
                activationAnswer = p->setActive(true);
            failed = failing.failed();
        }
        ASSERT_TRUE(failed);
        EXPECT_EQ(setUpAnswer, kOutOfMemory);
        if (row.activationFails)
        {
            EXPECT_EQ(activationAnswer, kOutOfMemory);
        }

        // Memory is back: every call of the retry succeeds.
        for (Step step : row.retry)
        {
            if (step == kProcess)
            {
                ProductBlock block(kFrames);
                fillBlock(block, 0);
                EXPECT_EQ(p->process(block.data), kResultOk);
                EXPECT_EQ(block.outL, block.inL);
                continue;
            }
            const tresult answer =
                step == kSetUp ? p->setupProcessing(setup) : p->setActive(step == kActivate);
            EXPECT_EQ(answer, kResultOk) << "step " << step;
        }
        EXPECT_EQ(render(p, kBlocks), processed);
    }
}

} // namespace
