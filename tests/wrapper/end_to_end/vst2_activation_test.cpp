// The product's VST 2.4 entry suspended and resumed (effMainsChanged 0, then 1), as an offline
// host does between the tracks it applies the effect to: the resumed effect renders as a new
// instance given the chunk the host would save at that moment (taken while suspended), set up
// at the same rate and block size and resumed.
#include "tests/common/activation_settings.h"
#include "tests/common/vst2_host_values.h"
#include "vst2_bridge/vst2_abi.h"
#include "vst2_module_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using namespace Tarnwick::Vst2;
using activation_settings::expectSameBits;
using activation_settings::Setting;

constexpr int32_t kFrames = 512; // at 48 kHz
constexpr int kLoudBlocks = 24;
constexpr int kBlocksAfter = 12;
constexpr int kSilentBlocksAfter = 2; // then a quiet sine

class Vst2Activation : public vst2_module::Vst2ModuleTest
{
protected:
    void SetUp() override { loadProduct(); }

    AEffect* open()
    {
        AEffect* effect = Vst2ModuleTest::open(main);
        EXPECT_NE(effect, nullptr);
        return effect;
    }

    static void mains(AEffect* e, bool on)
    {
        e->dispatcher(e, effMainsChanged, 0, on ? 1 : 0, nullptr, 0.0f);
    }

    static void setByName(AEffect* e, const std::vector<Setting>& settings)
    {
        for (const Setting& setting : settings)
        {
            int32_t index = 0;
            while (index < e->numParams && vst2_host_values::labelOf(e, index) != setting.name)
                ++index;
            ASSERT_LT(index, e->numParams) << setting.name;
            e->setParameter(e, index, static_cast<float>(setting.value));
        }
    }

    // One block of loud noise, `frames` long.
    void playLoud(AEffect* e, int32_t frames)
    {
        std::vector<float> left(static_cast<size_t>(frames)), right(left), outL(left), outR(left);
        for (size_t i = 0; i < left.size(); ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            left[i] = 0.8f * (static_cast<float>(seed) / 2147483648.0f - 1.0f);
            right[i] = -0.5f * left[i];
        }
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        e->processReplacing(e, inputs, outputs, frames);
    }

    // The blocks after a resume: the switches before the first, silence, then a quiet sine.
    static std::vector<float> renderAfterResume(AEffect* e)
    {
        setByName(e, activation_settings::effectSwitches());
        std::vector<float> in(kFrames), outL(in), outR(in), out;
        for (int b = 0; b < kBlocksAfter; ++b)
        {
            for (int32_t i = 0; i < kFrames; ++i)
                in[size_t(i)] = b < kSilentBlocksAfter
                                    ? 0.0f
                                    : float(0.05 * std::sin(1382.3 * (b * kFrames + i) / 48000.0));
            float* inputs[2] = {in.data(), in.data()};
            float* outputs[2] = {outL.data(), outR.data()};
            e->processReplacing(e, inputs, outputs, kFrames);
            out.insert(out.end(), outL.begin(), outL.end());
            out.insert(out.end(), outR.begin(), outR.end());
        }
        return out;
    }

    uint32_t seed = 7;
};

// The effect has one program, which choosing again changes nothing: values a host sets while
// suspended stand for what a program would set then.
TEST_F(Vst2Activation, AResumedEffectRendersAsANewOneGivenItsChunk)
{
    // Values of every field type and taper, the bypass and a joystick axis, with the gliding
    // controls; the bypass was on before the suspend.
    std::vector<Setting> everyKind = activation_settings::glidesAway();
    everyKind.insert(everyKind.end(), {{"Width", 0.9},        // float
                                       {"Delay", 0.3},        // float, tapered
                                       {"IntSeedL", 0.37},    // int
                                       {"AmpModel", 0.7},     // list
                                       {"Tone Type", 0.4},    // list
                                       {"NormalBright", 1.0}, // two items
                                       {"Brightness", 0.8},   // double, tapered
                                       {"VectorJoystick X", 0.8},
                                       {"Bypass", 0.0}});
    struct Row
    {
        const char* moment;
        std::vector<Setting> beforeSuspend; // set before one short block and the suspend
        std::vector<Setting> whileSuspended;
    };
    const Row rows[] = {{"a tail of loud blocks", {}, {}},
                        {"a glide cut by the suspend", activation_settings::glidesAway(), {}},
                        {"values set while suspended", {}, activation_settings::glidesAway()},
                        {"values of every kind set while suspended", {{"Bypass", 1.0}}, everyKind}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.moment);
        AEffect* played = open();
        ASSERT_NE(played, nullptr);
        vst2_host_values::resume(played, kFrames);
        setByName(played, activation_settings::everyEffectOn());
        for (int b = 0; b < kLoudBlocks; ++b)
            playLoud(played, kFrames);
        if (!row.beforeSuspend.empty())
        {
            setByName(played, row.beforeSuspend);
            playLoud(played, 32);
        }
        mains(played, false);
        setByName(played, row.whileSuspended);
        const std::vector<unsigned char> chunk = vst2_host_values::chunkOf(played);
        ASSERT_FALSE(chunk.empty());
        mains(played, true);
        const std::vector<float> resumed = renderAfterResume(played);

        AEffect* fresh = open();
        ASSERT_NE(fresh, nullptr);
        ASSERT_EQ(fresh->dispatcher(fresh, effSetChunk, 0, static_cast<intptr_t>(chunk.size()),
                                    const_cast<unsigned char*>(chunk.data()), 0.0f),
                  1);
        vst2_host_values::resume(fresh, kFrames);
        expectSameBits(resumed, renderAfterResume(fresh));
        // What the render cannot tell (the product does not sound its joystick) the chunk does.
        EXPECT_EQ(vst2_host_values::chunkOf(played), vst2_host_values::chunkOf(fresh));
    }
}

// The test effect, whose meters 1 and 2 show the last MIDI controller message it was given.
class Vst2TestEffectActivation : public Vst2Activation
{
protected:
    void SetUp() override { load(TEST_MODULE); }
};

// A MIDI controller is an action, not part of the state: set while suspended, it reaches the
// effect with the first block after the resume, as before.
TEST_F(Vst2TestEffectActivation, AControllerSetWhileSuspendedReachesTheFirstBlock)
{
    AEffect* effect = open();
    ASSERT_NE(effect, nullptr);
    vst2_host_values::setRateAndBlockSize(effect, kFrames);
    setByName(effect, {{"MIDI Vol", 0.5}});
    mains(effect, true);
    vst2_host_values::runBlocks(effect, 1, kFrames);
    const auto meter = [effect](const std::string& name)
    {
        for (int32_t i = 0; i < effect->numParams; ++i)
            if (vst2_host_values::labelOf(effect, i) == name)
                return effect->getParameter(effect, i);
        ADD_FAILURE() << "no " << name;
        return -1.0f;
    };
    EXPECT_EQ(meter("Meter 1"), 7.0f / 128.0f);  // the volume controller
    EXPECT_EQ(meter("Meter 2"), 63.0f / 128.0f); // 0.5 of 127
}

} // namespace
