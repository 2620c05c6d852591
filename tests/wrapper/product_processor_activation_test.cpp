// A deactivation and activation leave the effect as a new instance given the same state starts:
// no tail or phase of earlier blocks, no glide cut halfway, a program chosen while inactive in
// force at once. The new instance is initialised, given the played one's state (taken while
// inactive), set up at the same rate and activated; both then render the same blocks.
#include "product_processor_fixture.h"
#include "common/activation_settings.h"
#include "wrapper/parameter_ids.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr double kRate = 48000.0;
constexpr int32_t kFrames = 512;
constexpr int kLoudBlocks = 24;
constexpr int kBlocksAfter = 12;
constexpr int kSilentBlocksAfter = 2; // then a quiet sine

using activation_settings::expectSameBits;
using Settings = std::vector<activation_settings::Setting>;

class ProductActivation : public ProductProcessorFixture
{
protected:
    void play(Processor* p, ProductBlock& block, int32_t frames, float level, const Settings& set)
    {
        block.renew(frames);
        for (const auto& setting : set)
            block.inChanges.add(parameterNamed(p, setting.name), 0, setting.value);
        for (int32_t i = 0; i < frames; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const float noise = level * (static_cast<float>(seed) / 2147483648.0f - 1.0f);
            block.inL[size_t(i)] = noise;
            block.inR[size_t(i)] = -0.5f * noise;
        }
        EXPECT_EQ(p->process(block.data), kResultOk);
    }

    // The blocks after an activation: the switches in the first, silence, then a quiet sine.
    static std::vector<float> renderAfterActivation(Processor* p)
    {
        ProductBlock block(kFrames);
        std::vector<float> out;
        for (int b = 0; b < kBlocksAfter; ++b)
        {
            block.renew(kFrames);
            if (b == 0)
                for (const auto& setting : activation_settings::effectSwitches())
                    block.inChanges.add(parameterNamed(p, setting.name), 0, setting.value);
            for (int32_t i = 0; i < kFrames; ++i)
            {
                const double t = (b * kFrames + i) / kRate;
                const float x = b < kSilentBlocksAfter ? 0.0f : float(0.05 * std::sin(1382.3 * t));
                block.inL[size_t(i)] = block.inR[size_t(i)] = x;
            }
            EXPECT_EQ(p->process(block.data), kResultOk);
            out.insert(out.end(), block.outL.begin(), block.outL.end());
            out.insert(out.end(), block.outR.begin(), block.outR.end());
        }
        return out;
    }

    // Initialised, given `state`, set up and activated, as a host opens a saved session.
    Processor* freshWith(const std::vector<uint8_t>& state)
    {
        auto* p = new Processor();
        processors.push_back(p);
        EXPECT_EQ(p->initialize(&hostApplication), kResultOk);
        EXPECT_EQ(setStateOf(p, state), kResultOk);
        ProcessSetup setup{kRealtime, kSample32, kFrames, kRate};
        EXPECT_EQ(p->setupProcessing(setup), kResultOk);
        EXPECT_EQ(p->setActive(true), kResultOk);
        return p;
    }

    // Every processor made so far released, as at the end of the test.
    void closeAll()
    {
        TearDown();
        processors.clear();
    }

    uint32_t seed = 7;
};

// Each moment on each amplifier model and engine, the cabinet in: an object the activation
// leaves as it was sounds in one of them.
TEST_F(ProductActivation, AReactivatedEffectRendersAsANewOneGivenItsState)
{
    struct Row
    {
        const char* moment;
        bool cutGlide;        // gliding controls set in one short block before the deactivation
        bool programInactive; // the factory program chosen while inactive
    };
    const Row rows[] = {{"a tail of loud blocks", false, false},
                        {"a glide cut by the deactivation", true, false},
                        {"a program chosen while inactive", false, true}};
    for (const activation_settings::Amplifier& amplifier : activation_settings::amplifiers())
        for (const Row& row : rows)
        {
            SCOPED_TRACE(std::string(amplifier.name) + ", " + row.moment);
            Processor* played = make(kRate, kFrames);
            ASSERT_EQ(played->setActive(true), kResultOk);
            ProductBlock block(kFrames);
            play(played, block, kFrames, 0.8f, activation_settings::everyEffectOn(amplifier));
            for (int b = 1; b < kLoudBlocks; ++b)
                play(played, block, kFrames, 0.8f, {});
            if (row.cutGlide)
                play(played, block, 32, 0.8f, activation_settings::glidesAway());
            ASSERT_EQ(played->setActive(false), kResultOk);
            if (row.programInactive)
            {
                ASSERT_EQ(played->setParamNormalized(Vrel2VST3::kParamFactoryPresets, 0.0),
                          kResultOk);
            }
            const std::vector<uint8_t> state = stateOf(played);
            ASSERT_EQ(played->setActive(true), kResultOk);
            const std::vector<float> reactivated = renderAfterActivation(played);
            expectSameBits(reactivated, renderAfterActivation(freshWith(state)));
            closeAll();
        }
}

} // namespace
