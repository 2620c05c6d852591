// Construction is all or nothing: an allocation failure at any step frees what was made and
// passes std::bad_alloc on; destruction frees every owned object once, in construction order.
// This file replaces the global allocation functions for the whole test binary; they only count
// while a tracker is armed on the calling thread.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "common/replaced_allocation.h"
#include "product/tarnwick_vtwo.h"
#include "tarnwick_vtwo_probe.h"

namespace
{

constexpr size_t kMaxTracked = 1 << 16;

struct Tracker
{
    bool armed = false;
    long count = 0;   // allocations while armed
    long live = 0;    // allocations minus frees while armed
    long failAt = -1; // index of the allocation that throws; -1: none
    bool recordFrees = false;
    std::array<size_t, kMaxTracked> sizes{};
    std::array<void*, kMaxTracked> pointers{};
    std::array<void*, kMaxTracked> freed{};
    size_t freedCount = 0;
};

thread_local Tracker tTracker;

struct Arm
{
    explicit Arm(long failAt = -1)
    {
        tTracker.count = tTracker.live = 0;
        tTracker.freedCount = 0;
        tTracker.failAt = failAt;
        tTracker.armed = true;
    }
    ~Arm() { tTracker.armed = false; }
};

} // namespace

void* replacedAllocate(std::size_t size)
{
    Tracker& t = tTracker;
    if (t.armed)
    {
        if (t.count == t.failAt)
        {
            ++t.count;
            throw std::bad_alloc();
        }
        void* p = std::malloc(size ? size : 1);
        if (!p)
            throw std::bad_alloc();
        if (t.count < long(kMaxTracked))
        {
            t.sizes[size_t(t.count)] = size;
            t.pointers[size_t(t.count)] = p;
        }
        ++t.count;
        ++t.live;
        return p;
    }
    return heapAllocate(size);
}

void replacedFree(void* p) noexcept
{
    Tracker& t = tTracker;
    if (p && t.armed)
    {
        --t.live;
        if (t.recordFrees && t.freedCount < kMaxTracked)
            t.freed[t.freedCount++] = p;
    }
    std::free(p);
}

namespace
{

// The owned objects in construction order, by the size of their own allocation.
const size_t kOwnedObjectSizes[] = {sizeof(CDistClipStage),
                                    sizeof(CDistClipStage),
                                    sizeof(CDistClipStage),
                                    sizeof(CDistToneFilter),
                                    sizeof(CDistGainFilter),
                                    sizeof(CStageFilterC),
                                    sizeof(CStageFilterA),
                                    sizeof(CStageFilterB),
                                    sizeof(CDistClipStage),
                                    sizeof(CDistClipStage),
                                    sizeof(CDistClipStage),
                                    sizeof(CDistToneFilter),
                                    sizeof(CDistGainFilter),
                                    sizeof(CStageFilterC),
                                    sizeof(CStageFilterA),
                                    sizeof(CStageFilterB),
                                    sizeof(CGraphicEQ5),
                                    sizeof(CGraphicEQ5),
                                    sizeof(CPhaser),
                                    sizeof(CPhaser),
                                    sizeof(CModulatedDelay),
                                    sizeof(CModulatedDelay),
                                    sizeof(CModulatedDelay),
                                    sizeof(CModulatedDelay),
                                    sizeof(CModulatedDelay),
                                    sizeof(CModulatedDelay),
                                    sizeof(CAmpEngine),
                                    sizeof(CAmpEngineEco),
                                    sizeof(CStateVariableFilter),
                                    sizeof(CStateVariableFilter),
                                    sizeof(CMultiTapDelay),
                                    sizeof(CMultiTapDelay),
                                    sizeof(CReverb),
                                    sizeof(CReverb),
                                    sizeof(CDynamicsProcessor),
                                    sizeof(CDynamicsProcessor)};
constexpr size_t kOwnedCount = sizeof(kOwnedObjectSizes) / sizeof(kOwnedObjectSizes[0]);

// A complete construction: how many allocations it makes and where each owned object's is.
struct ConstructionMap
{
    long allocations = 0;
    std::array<long, kOwnedCount> ownedAt{};
};

ConstructionMap mapConstruction()
{
    ConstructionMap map;
    CTarnwickVTwo* effect = nullptr;
    {
        Arm arm;
        effect = new CTarnwickVTwo;
        map.allocations = tTracker.count;
    }
    delete effect;
    long next = 1; // allocation 0 is the effect itself
    for (size_t k = 0; k < kOwnedCount; ++k)
    {
        while (next < map.allocations && tTracker.sizes[size_t(next)] != kOwnedObjectSizes[k])
            ++next;
        map.ownedAt[k] = next++;
    }
    return map;
}

TEST(TarnwickVTwoLifetime, AFailedAllocationAtAnyStepLeavesNothingBehind)
{
    const ConstructionMap map = mapConstruction();
    ASSERT_LT(map.ownedAt[kOwnedCount - 1], map.allocations) << "an owned object was not found";

    // Each owned object's own allocation, the first one inside its constructor, the first,
    // middle and last of the control list's, and the very last of all.
    std::vector<long> failures;
    for (long at : map.ownedAt)
        failures.push_back(at), failures.push_back(at + 1);
    const long listStart = map.ownedAt[kOwnedCount - 1] + 2;
    failures.push_back(0);
    failures.push_back(listStart);
    failures.push_back((listStart + map.allocations) / 2);
    failures.push_back(map.allocations - 1);

    for (long failAt : failures)
    {
        SCOPED_TRACE("allocation " + std::to_string(failAt) + " of " +
                     std::to_string(map.allocations));
        bool threw = false;
        long live = 0;
        {
            Arm arm(failAt);
            try
            {
                delete new CTarnwickVTwo;
            }
            catch (const std::bad_alloc&)
            {
                threw = true;
            }
            live = tTracker.live;
        }
        EXPECT_TRUE(threw);
        EXPECT_EQ(live, 0);
    }
}

TEST(TarnwickVTwoLifetime, DestructionFreesEveryOwnedObjectOnceInConstructionOrder)
{
    const ConstructionMap map = mapConstruction();
    std::array<void*, kOwnedCount> owned{};
    CTarnwickVTwo* effect = nullptr;
    {
        Arm arm;
        effect = new CTarnwickVTwo;
        for (size_t k = 0; k < kOwnedCount; ++k)
            owned[k] = tTracker.pointers[size_t(map.ownedAt[k])];
    }
    std::vector<void*> order;
    {
        Arm arm;
        tTracker.recordFrees = true;
        delete effect;
        tTracker.recordFrees = false;
        for (size_t i = 0; i < tTracker.freedCount; ++i)
            for (void* p : owned)
                if (tTracker.freed[i] == p)
                    order.push_back(p);
    }
    ASSERT_EQ(order.size(), kOwnedCount);
    for (size_t k = 0; k < kOwnedCount; ++k)
        EXPECT_EQ(order[k], owned[k]) << "owned object " << k;
}

} // namespace

namespace
{

// The audio thread's work: every control reaction and frames with every stage on.
TEST(TarnwickVTwoLifetime, ControlReactionsAndFramesAllocateNothing)
{
    auto effect = std::make_unique<CTarnwickVTwo>();
    effect->initialize();
    effect->sampleRate = 48000;
    effect->prepareForProcessing();
    CTarnwickVTwo& fx = *effect;
    for (uint32_t* on :
         {&fx.m_uDistOffOn, &fx.m_uEQ5OffOn, &fx.m_uPhaserOffOn, &fx.m_uFlangerOffOn,
          &fx.m_uChorusOffOn, &fx.m_uVibratoOffOn, &fx.m_uTDOffOn, &fx.m_uReverbOffOn,
          &fx.m_uCompressorOffOn, &fx.m_uTremoloOffOn, &fx.m_uSCFilterOffOn})
        *on = 1;
    long allocations = 0;
    {
        Arm arm;
        for (int32_t id = -1; id <= 215; ++id)
            fx.onControlChanged(id);
        const float in[2] = {0.25f, -0.5f};
        float out[2] = {};
        for (int n = 0; n < 256; ++n)
            fx.processFrame(in, out, 2, 2);
        allocations = tTracker.count;
    }
    EXPECT_EQ(allocations, 0);
}

// A preparation for a new rate that runs out of memory leaves a working effect: when the renewal
// of its objects fails (it comes first and makes most of the allocations) the effect passes its
// input, answers false and takes control changes; a line that could not grow keeps its length.
// The next preparation completes the work, and the effect sounds as a fresh instance does.
std::vector<float> renderFrames(CTarnwickVTwo& fx, int frames)
{
    std::vector<float> out;
    for (int n = 0; n < frames; ++n)
    {
        const float x = 0.5f * float(std::sin(0.01 * n));
        const float in[2] = {x, -x};
        float frame[2] = {};
        fx.processFrame(in, frame, 2, 2);
        out.insert(out.end(), frame, frame + 2);
    }
    return out;
}

std::unique_ptr<CTarnwickVTwo> initialisedEffect()
{
    auto effect = std::make_unique<CTarnwickVTwo>();
    effect->initialize();
    effect->m_uDelayOffOn = effect->m_uReverbOffOn = effect->m_uFlangerOffOn = 1;
    return effect;
}

TEST(TarnwickVTwoLifetime, APreparationOutOfMemoryLeavesAWorkingEffect)
{
    long allocations = 0; // made by a preparation at a new rate
    {
        auto effect = initialisedEffect();
        effect->sampleRate = 48000;
        Arm arm;
        effect->prepareForProcessing();
        allocations = tTracker.count;
    }
    ASSERT_GT(allocations, 2);
    auto fresh = initialisedEffect();
    fresh->sampleRate = 48000;
    fresh->prepareForProcessing();
    const std::vector<float> expected = renderFrames(*fresh, 4096);

    for (long failAt : {0L, allocations / 2, allocations - 1})
    {
        SCOPED_TRACE(failAt);
        auto effect = initialisedEffect();
        effect->sampleRate = 48000;
        bool prepared = false;
        {
            Arm arm(failAt);
            prepared = effect->prepareForProcessing();
        }
        EXPECT_EQ(prepared, CTarnwickVTwoProbe(*effect).objectsBuilt());
        if (failAt <= allocations / 2)
        {
            EXPECT_FALSE(prepared); // the host is told that the effect passes its input
            const float in[2] = {0.25f, -0.5f};
            float out[2] = {};
            effect->processFrame(in, out, 2, 2);
            EXPECT_EQ(out[0], 0.25f);
            EXPECT_EQ(out[1], -0.5f);
        }
        for (int32_t id = -1; id <= 215; ++id)
            effect->onControlChanged(id);

        EXPECT_TRUE(effect->prepareForProcessing());
        EXPECT_EQ(renderFrames(*effect, 4096), expected);
    }
}

} // namespace
