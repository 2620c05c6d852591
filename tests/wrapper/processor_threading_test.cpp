// The host's UI thread restores states, loads presets and moves parameters while the audio
// thread processes. Run under ThreadSanitizer by scripts/test (build/tsan).
#include "processor_fixture.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Steinberg::Vst::Vrel2VST3;
using namespace TestEffectLayout;

namespace
{

using ProcessorThreading = ProcessorFixture;

// Blocks of 32 frames on a thread of its own, as a host's audio thread runs them, until stopped;
// `addChanges` may put parameter changes into block n first.
class AudioThread
{
public:
    explicit AudioThread(Processor* p, std::function<void(HostBlock&, int)> addChanges = nullptr)
        : thread(
              [this, p, addChanges]
              {
                  HostBlock block(32);
                  block.fill(0.1f, -0.1f);
                  for (int n = 0; !done.load(std::memory_order_acquire); ++n)
                  {
                      block.renew();
                      if (addChanges)
                          addChanges(block, n);
                      p->process(block.data);
                      blocks.fetch_add(1, std::memory_order_release);
                  }
              })
    {
    }
    ~AudioThread() { stop(); }

    // Returns once `count` more blocks have run than when it was called.
    void waitForBlocks(int count)
    {
        const int from = blocks.load(std::memory_order_acquire);
        while (blocks.load(std::memory_order_acquire) < from + count)
            std::this_thread::yield();
    }
    void stop()
    {
        done.store(true, std::memory_order_release);
        if (thread.joinable())
            thread.join();
    }

private:
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread thread; // last: it starts once the counters exist
};

TEST_F(ProcessorThreading, UiThreadChangesWhileTheAudioThreadProcesses)
{
    Processor* source = make();
    CWrapperTestEffect& sourceEffect = effectOf(source);
    std::vector<std::vector<uint8_t>> states;
    for (int k = 0; k < 4; ++k)
    {
        sourceEffect.floats[kLevel0] = static_cast<float>(k) - 1.5f;
        sourceEffect.setControlValue(kFirstInt, 1000.0f * k + 1.0f);
        sourceEffect.setControlValue(kAmpList, static_cast<float>(k));
        sourceEffect.setJoystickX(0.25f * k - 0.5f, true);
        states.push_back(stateOf(source));
    }

    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    fx.controlTable[kFirstInt]->presetValues[0] = 99.0;
    fx.controlTable[kLevel0]->presetValues[0] = 3.0;
    p->setActive(true);

    AudioThread audio(p, [](HostBlock& block, int n)
                      { block.inChanges.add(kParamMidiModWheel, 0, (n % 128) / 127.0); });
    audio.waitForBlocks(1);
    for (int i = 0; i < 200; ++i)
    {
        setStateOf(p, states[static_cast<size_t>(i) % states.size()]); // may be refused when full
        p->setParamNormalized(kParamFactoryPresets, 0.0);
        p->setParamNormalized(kLevel0, (i % 10) / 10.0);
        p->setParamNormalized(kParamJoystickX, 0.5);
        EXPECT_EQ(stateOf(p).size(), kStateBytes);
    }
    const std::vector<uint8_t>& last = states[1];
    while (setStateOf(p, last) != kResultOk)
        std::this_thread::yield();

    audio.stop();
    p->setActive(false);
    EXPECT_EQ(stateOf(p), last);
    EXPECT_EQ(fx.ints[0], 1001);
    EXPECT_EQ(fx.floats[kLevel0], -0.5f);
}

// A host that processes on after an activation failed for want of memory: the UI thread restores
// states into the inactive processor (straight into the effect) and activates again while the
// audio thread runs, which touches the effect only once the activation has prepared it.
TEST_F(ProcessorThreading, AudioThreadRunsOnAfterAFailedActivation)
{
    Processor* source = make();
    std::vector<std::vector<uint8_t>> states;
    for (int k = 0; k < 4; ++k)
    {
        effectOf(source).setControlValue(kFirstInt, 1000.0f * k + 1.0f);
        states.push_back(stateOf(source));
    }

    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    ProcessSetup setup{kRealtime, kSample32, 32, 48000.0};
    ASSERT_EQ(p->setupProcessing(setup), kResultOk);
    fx.prepareRunsShort = true;
    ASSERT_EQ(p->setActive(true), kOutOfMemory);
    fx.prepareRunsShort = false;
    const int prepares = fx.prepareCount;

    AudioThread audio(p);
    audio.waitForBlocks(1);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(setStateOf(p, states[static_cast<size_t>(i) % states.size()]), kResultOk);
    EXPECT_EQ(p->setActive(true), kResultOk); // no ASSERT: the audio thread must be joined
    EXPECT_EQ(fx.prepareCount, prepares + 1);
    const std::vector<uint8_t>& last = states[2];
    while (setStateOf(p, last) != kResultOk)
        std::this_thread::yield();
    audio.waitForBlocks(4);

    audio.stop();
    p->setActive(false);
    EXPECT_GT(fx.framesProcessed, 0);
    EXPECT_EQ(stateOf(p), last);
    EXPECT_EQ(fx.ints[0], 2001);
}

} // namespace
