// The host's UI thread restores and reads the product's state while the audio thread processes
// it, directly and through the VST 2.4 entry. Run under ThreadSanitizer by scripts/test
// (build/tsan).
#include "product_processor_fixture.h"

#include "common/vst2_host_values.h"
#include "vst2_bridge/one_class_factory.h"
#include "vst2_bridge/vst2_wrapper.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

using ProductProcessorThreading = ProductProcessorFixture;

// States that differ in the controls whose reactions re-design the most: tone stack, model,
// cabinet, engine, delays and reverb, with their stages switched on or off.
std::vector<std::vector<uint8_t>> distinctStates(ProductProcessorFixture& fixture)
{
    ProductProcessorFixture::Processor* source = fixture.make();
    CTarnwickVTwo& fx = ProductProcessorFixture::productOf(source);
    std::vector<std::vector<uint8_t>> states;
    for (int k = 0; k < 4; ++k)
    {
        const auto set = [&](const char* name, float plain)
        {
            fx.setControlValue(ProductProcessorFixture::parameterNamed(source, name), plain);
        };
        set("Bass", 0.2f + 0.2f * k);
        set("AmpModel", float(k));
        set("Cab", float(2 * k));
        set("FullEco", float(k % 2));
        set("TD OffOn", float(k % 2));
        set("TD Delay mSec", 10.0f + 40.0f * k);
        set("Reverb Off/ON", float(k / 2));
        set("Reverb Time", 0.25f + 0.5f * k);
        set("ChorusOffOn", 1.0f);
        set("Chorus Depth", 25.0f * k); // smoothed
        set("Width", 0.1f * k);
        states.push_back(ProductProcessorFixture::stateOf(source));
    }
    return states;
}

TEST_F(ProductProcessorThreading, StateRestoresWhileTheAudioThreadProcesses)
{
    const std::vector<std::vector<uint8_t>> states = distinctStates(*this);
    for (size_t k = 1; k < states.size(); ++k)
        ASSERT_NE(states[k], states[k - 1]);

    Processor* p = make();
    p->setActive(true);
    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            ProductBlock block(32);
            for (int n = 0; !stop.load(std::memory_order_acquire); ++n)
            {
                block.renew(32);
                for (size_t i = 0; i < 32; ++i)
                    block.inL[i] = block.inR[i] = 0.3f * float(std::sin(0.05 * (32 * n + i)));
                p->process(block.data);
                for (size_t i = 0; i < 32; ++i)
                    if (!std::isfinite(block.outL[i]) || !std::isfinite(block.outR[i]))
                        finite.store(false, std::memory_order_relaxed);
                blocks.fetch_add(1, std::memory_order_release);
            }
        });

    while (blocks.load(std::memory_order_acquire) == 0)
        std::this_thread::yield();
    for (int i = 0; i < 60; ++i)
    {
        setStateOf(p, states[size_t(i) % states.size()]); // may be refused while the queue is full
        EXPECT_EQ(stateOf(p).size(), 494u);
    }
    const std::vector<uint8_t>& last = states[2];
    while (setStateOf(p, last) != kResultOk)
        std::this_thread::yield();
    EXPECT_EQ(stateOf(p), last); // read back at once, before the audio thread took it

    // Once the audio thread has applied it, the state still reads back the same.
    const int seen = blocks.load(std::memory_order_acquire);
    while (blocks.load(std::memory_order_acquire) < seen + 8)
        std::this_thread::yield();
    EXPECT_EQ(stateOf(p), last);

    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_TRUE(finite.load());
    p->setActive(false);
    EXPECT_EQ(stateOf(p), last);
    const CTarnwickVTwo& fx = productOf(p);
    EXPECT_EQ(fx.m_uAmpModel, 2u);
    EXPECT_EQ(fx.m_uCab, 4u);
    EXPECT_EQ(fx.m_fTDDelaymSec, 90.0f);
    EXPECT_EQ(fx.m_fChorusDepth, 50.0f);
}

intptr_t vst24Host(Tarnwick::Vst2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == Tarnwick::Vst2::audioMasterVersion ? Tarnwick::Vst2::kVstVersion : 0;
}

// The product through the VST 2.4 entry, in-process; closed when it goes.
class Vst2Product
{
public:
    Vst2Product()
    {
        const FUID classId(0x7A21C001, 0x7A21C002, 0x7A21C003, 0x7A21C004);
        factory = oneClassFactory(classId, "Product",
                                  &ProductProcessorFixture::Processor::createInstance, nullptr);
        effect = Tarnwick::Vst2::Vst2Wrapper::create(factory, classId.toTUID(), 1, &vst24Host);
    }
    ~Vst2Product()
    {
        if (effect)
            effect->dispatcher(effect, Tarnwick::Vst2::effClose, 0, 0, nullptr, 0.0f);
    }
    Vst2Product(const Vst2Product&) = delete;
    Vst2Product& operator=(const Vst2Product&) = delete;

    IPtr<CPluginFactory> factory;
    Tarnwick::Vst2::AEffect* effect = nullptr;
};

// A VST 2.4 host sets values of every kind on its UI thread and takes the chunk, at once or once
// blocks have taken them in, while its audio thread runs: each chunk holds them as the effect
// holds them once they have played.
TEST_F(ProductProcessorThreading, Vst2ChunksHoldEveryValueSetWhileTheAudioThreadProcesses)
{
    using namespace vst2_host_values;
    Vst2Product live, played[2], restored, reference;
    AEffect* effect = live.effect;
    ASSERT_TRUE(effect && played[0].effect && played[1].effect && restored.effect &&
                reference.effect);
    // Two sets, each away from the other in every value.
    std::vector<HostValue> values[2];
    values[0] = valuesAwayFrom(effect, 0);
    setHostValues(effect, values[0]);
    values[1] = valuesAwayFrom(effect, 1);
    std::vector<unsigned char> expected[2];
    for (int k = 0; k < 2; ++k)
        expected[k] = playedChunk(played[k].effect, values[k]);
    resume(effect, 64);

    int wrong = 0;
    std::vector<unsigned char> shown; // the first wrong chunk, else the last
    int shownSet = 0;
    {
        AudioThread audio(effect, 64);
        audio.waitForBlocks(1);
        for (int round = 0; round < 80; ++round)
        {
            const int k = (round + 1) % 2;
            setHostValues(effect, values[k]);
            if (round % 4 >= 2)
                audio.waitForBlocks(2);
            const std::vector<unsigned char> saved = chunkOf(effect);
            if (wrong == 0)
                shown = saved, shownSet = k;
            wrong += saved != expected[k];
        }
    }
    EXPECT_EQ(wrong, 0);
    expectSameChunk(shown, expected[shownSet], values[shownSet], restored.effect, reference.effect);
}

// Host threads take chunks while others set values, choose the program and restore, with the
// effect suspended (and resumed and suspended again meanwhile) and then while the audio thread
// runs: every chunk is whole, and stays as it was until its thread asks again.
TEST_F(ProductProcessorThreading, Vst2ChunksOfSeveralThreadsStayWholeWhileValuesComeIn)
{
    using namespace vst2_host_values;
    Vst2Product live;
    AEffect* effect = live.effect;
    ASSERT_NE(effect, nullptr);
    const std::vector<unsigned char> initial = chunkOf(effect);
    const std::vector<HostValue> values = valuesAwayFrom(effect, 0);

    std::atomic<int> broken{0};
    // The takers go in step: each reads its chunk again only once all have taken one since.
    constexpr int kTakers = 3;
    std::atomic<int> taken{0};
    auto takeChunks = [&]
    {
        for (int step = 1; step <= 40; ++step)
        {
            void* data = nullptr;
            const intptr_t size = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f);
            const bool whole = size == static_cast<intptr_t>(initial.size()) && data;
            std::vector<unsigned char> copy;
            if (whole)
                copy.assign(static_cast<unsigned char*>(data),
                            static_cast<unsigned char*>(data) + size);
            ++taken;
            while (taken.load() < kTakers * step)
                std::this_thread::yield();
            broken += !whole || std::memcmp(data, copy.data(), copy.size()) != 0;
        }
    };
    auto setValues = [&]
    {
        for (int n = 0; n < 60; ++n)
        {
            setHostValues(effect, values);
            broken += effect->dispatcher(effect, effSetProgram, 0, 0, nullptr, 0.0f) != 1;
        }
    };
    auto restore = [&]
    {
        for (int n = 0; n < 30; ++n)
            broken +=
                effect->dispatcher(effect, effSetChunk, 0, static_cast<intptr_t>(initial.size()),
                                   const_cast<unsigned char*>(initial.data()), 0.0f) != 1;
    };
    // With no audio thread, the host may also resume and suspend the effect meanwhile.
    auto resumeAndSuspend = [&]
    {
        for (int n = 0; n < 4; ++n)
        {
            effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
            effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        }
    };
    auto runHostThreads = [&](bool audioThreadRuns)
    {
        taken = 0;
        std::thread hostThreads[kTakers + 3] = {std::thread(setValues), std::thread(restore),
                                                audioThreadRuns ? std::thread()
                                                                : std::thread(resumeAndSuspend)};
        for (int t = 3; t < kTakers + 3; ++t)
            hostThreads[t] = std::thread(takeChunks);
        for (std::thread& thread : hostThreads)
            if (thread.joinable())
                thread.join();
    };
    // Suspended, a value set goes to the controller at once, beside the others' restores.
    for (int pass = 0; pass < 4; ++pass)
        runHostThreads(false);
    EXPECT_EQ(broken.load(), 0) << "suspended";
    resume(effect, 64);
    {
        AudioThread audio(effect, 64);
        audio.waitForBlocks(1);
        runHostThreads(true);
    }
    EXPECT_EQ(broken.load(), 0) << "while the audio thread runs";
}

// A host that marks the effect active before it calls effMainsChanged, while its audio thread
// processes whenever the mark says so, with no lock. Every block is silence or the block a fresh
// instance renders at that point after its resume: never a mix, never one that a suspend or a
// resume reached into.
TEST_F(ProductProcessorThreading, Vst2BlocksOverlappingASuspendOrResumeAreSilentOrAFreshRender)
{
    using namespace vst2_host_values;
    constexpr int32_t kFrames = 64;
    constexpr size_t kSamples = 2 * kFrames;
    constexpr int kKnownBlocks = 64; // rendered ahead; later blocks are only checked as finite
    std::vector<float> in(kFrames);
    uint32_t seed = 3;
    for (float& x : in)
    {
        seed = seed * 1664525u + 1013904223u;
        x = 0.3f * (static_cast<float>(seed) / 2147483648.0f - 1.0f);
    }
    auto render = [&in](AEffect* e, std::vector<float>& out)
    {
        std::vector<float> left(kFrames), right(kFrames);
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data(), right.data()};
        e->processReplacing(e, inputs, outputs, kFrames);
        out.assign(left.begin(), left.end());
        out.insert(out.end(), right.begin(), right.end());
    };
    std::vector<std::vector<float>> fresh(kKnownBlocks);
    {
        Vst2Product reference;
        ASSERT_NE(reference.effect, nullptr);
        resume(reference.effect, kFrames);
        for (std::vector<float>& block : fresh)
            render(reference.effect, block);
    }
    const std::vector<float> silence(kSamples, 0.0f);

    Vst2Product live;
    AEffect* effect = live.effect;
    ASSERT_NE(effect, nullptr);
    setRateAndBlockSize(effect, kFrames);
    std::atomic<bool> activated{false};
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    int torn = 0, rendered = 0; // the audio thread's until it has gone
    std::thread audio(
        [&]
        {
            // What the last block may have been since the last resume: counts of blocks
            // rendered, kKnownBlocks for one past those rendered ahead.
            std::vector<int> since{0};
            std::vector<float> out;
            while (!stop.load(std::memory_order_acquire))
            {
                if (!activated.load(std::memory_order_relaxed))
                {
                    std::this_thread::yield();
                    continue;
                }
                render(effect, out);
                std::vector<int> next;
                bool finite = true;
                for (float y : out)
                    finite = finite && std::isfinite(y);
                // A whole suspend and resume may have come since the last block.
                since.push_back(0);
                for (int k : since)
                    if (k >= kKnownBlocks ? finite && out != silence : out == fresh[size_t(k)])
                        next.push_back(std::min(k + 1, kKnownBlocks));
                if (out == silence)
                    next.push_back(0);
                std::sort(next.begin(), next.end());
                next.erase(std::unique(next.begin(), next.end()), next.end());
                if (next.empty())
                {
                    ++torn;
                    next.push_back(kKnownBlocks);
                }
                rendered += out != silence;
                since = next;
                blocks.fetch_add(1, std::memory_order_release);
            }
        });
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        activated.store(true, std::memory_order_relaxed); // first, as the host does
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
        const int from = blocks.load(std::memory_order_acquire);
        while (blocks.load(std::memory_order_acquire) < from + 3)
            std::this_thread::yield();
        activated.store(false, std::memory_order_relaxed);
        effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    }
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_EQ(torn, 0);
    EXPECT_GT(rendered, 0);
}

} // namespace
