// The VST 2.4 bridge when an allocation fails inside a host's call: the call answers a failure
// instead of throwing, and the next ordinary call works. Its own executable: it replaces the
// global allocation functions.
#include "vst2_bridge/vst2_wrapper.h"

#include "common/failing_allocation.h"
#include "wrapper_test_effect.h"

#include "vst2_bridge/one_class_factory.h"
#include "wrapper/processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Tarnwick::Vst2;

// An odd size that nothing else asks for: the processor's own allocation while armed.
constexpr std::size_t kProbeBytes = 77773;
constexpr float kInput = 0.5f;
constexpr float kBefore = 3.0f; // what the host's outputs held

// A processor whose process and setParamNormalized allocate kProbeBytes while armed, as an
// effect that allocates in the wrong place would, and let the failure through.
class AllocatingProcessor : public Vrel2VST3::Processor
{
public:
    explicit AllocatingProcessor(bool& armed) : armed(armed) {}

    tresult PLUGIN_API process(ProcessData& data) SMTG_OVERRIDE
    {
        allocate();
        return Processor::process(data);
    }
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) SMTG_OVERRIDE
    {
        allocate();
        return Processor::setParamNormalized(id, value);
    }
    // The processor's own activation is not the bridge's: it may allocate under a failing heap.
    tresult PLUGIN_API setActive(TBool state) SMTG_OVERRIDE
    {
        const bool failing = tFailEvery;
        tFailEvery = false;
        const tresult result = Processor::setActive(state);
        tFailEvery = failing;
        return result;
    }

private:
    void allocate()
    {
        if (armed)
            probe.reset(new char[kProbeBytes]);
        probe.reset();
    }
    bool& armed;
    std::unique_ptr<char[]> probe;
};

const FUID kClass(0x5A17E101, 0x5A17E102, 0x5A17E103, 0x5A17E104);

FUnknown* createProcessor(void* armed)
{
    return static_cast<IAudioProcessor*>(new AllocatingProcessor(*static_cast<bool*>(armed)));
}

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

class Vst2BridgeAllocation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        factory = oneClassFactory(kClass, "Allocating", &createProcessor, &armed);
        effect = Vst2Wrapper::create(factory, kClass.toTUID(), 0x724D3D39, &hostCallback);
        ASSERT_NE(effect, nullptr);
        dispatch(effSetSampleRate, 0, nullptr, 48000.0f);
    }
    void TearDown() override
    {
        if (effect)
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }

    intptr_t dispatch(int32_t opcode, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, 0, value, ptr, opt);
    }

    // One stereo block of kInput over outputs that held kBefore; the outputs after it.
    std::vector<float> process(bool accumulate, int32_t frames)
    {
        std::vector<float> in(static_cast<size_t>(frames), kInput);
        std::vector<float> left(in.size(), kBefore), right(in.size(), kBefore);
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data(), right.data()};
        if (accumulate)
            effect->process(effect, inputs, outputs, frames);
        else
            effect->processReplacing(effect, inputs, outputs, frames);
        EXPECT_EQ(left, right);
        return left;
    }

    // Runs `call` with kProbeBytes failing; false when an exception came out of it.
    template <typename Call>
    bool withFailingProbe(Call&& call, std::size_t bytes = kProbeBytes)
    {
        FailingAllocation failing(bytes);
        armed = true;
        bool threw = false;
        try
        {
            call();
        }
        catch (...)
        {
            threw = true;
        }
        armed = false;
        EXPECT_TRUE(failing.failed()) << "the allocation was not asked for";
        return !threw;
    }

    bool armed = false;
    IPtr<CPluginFactory> factory;
    AEffect* effect = nullptr;
};

// The bridge's own buffers: resuming with a block size whose buffers cannot be made.
TEST_F(Vst2BridgeAllocation, AResumeThatCannotAllocateAnswersZeroAndLeavesTheEffectSuspended)
{
    struct Row
    {
        const char* buffer;
        int32_t block; // each larger than the last: the buffers grow again
        std::size_t bytes;
    };
    const Row rows[] = {{"silence", 12289, 12289 * sizeof(float)},
                        {"scratch", 12301, 2 * 12301 * sizeof(float)}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.buffer);
        ASSERT_EQ(dispatch(effSetBlockSize, row.block), 1);
        intptr_t answer = -1;
        {
            FailingAllocation failing(row.bytes);
            EXPECT_NO_THROW(answer = dispatch(effMainsChanged, 1));
            EXPECT_TRUE(failing.failed());
        }
        EXPECT_EQ(answer, 0);
        for (float y : process(false, 64)) // still suspended: silence
            ASSERT_EQ(y, 0.0f);
        dispatch(effMainsChanged, 1);
        for (float y : process(false, 64))
            ASSERT_FLOAT_EQ(y, kInput);
        dispatch(effMainsChanged, 0);
    }
}

// A suspend and resume after audio at the set-up already prepared allocate nothing in the bridge
// or the processor (the activation's own allocations are the processor's): with no values
// pending, and with values of every kind set while suspended, which are in force from the
// resume's first frame (the gain does not glide there).
TEST_F(Vst2BridgeAllocation, ASuspendAndResumeAtAnUnchangedSetUpAllocateNothingInTheBridge)
{
    constexpr int32_t kLevel = 0; // dB, -12..12, smoothed: the test effect's gain
    constexpr int32_t kAmpList = CWrapperTestEffect::kFloatCount + 2;
    constexpr int32_t kSeed = CWrapperTestEffect::kFloatCount + CWrapperTestEffect::kListCount;
    constexpr int32_t kBrightness = kSeed + CWrapperTestEffect::kIntCount;
    auto indexOf = [this](const char* label)
    {
        int32_t index = 0;
        for (; index < effect->numParams; ++index)
        {
            VstParameterProperties properties{};
            effect->dispatcher(effect, effGetParameterProperties, index, 0, &properties, 0.0f);
            if (std::string(properties.label) == label)
                break;
        }
        EXPECT_LT(index, effect->numParams) << label;
        return index;
    };
    const int32_t bypass = indexOf("Bypass");
    const int32_t joystickX = indexOf("VectorJoystick X");
    dispatch(effSetBlockSize, 64);
    dispatch(effMainsChanged, 1);
    float level = 0.5f; // 0 dB
    for (bool setWhileSuspended : {false, true})
    {
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE(::testing::Message()
                         << (setWhileSuspended ? "values set, " : "") << round);
            process(false, 64);
            bool allocated = false, threw = false;
            try
            {
                FailingEveryAllocation failing;
                dispatch(effMainsChanged, 0);
                if (setWhileSuspended)
                {
                    level = 0.25f * static_cast<float>(round + 1); // -6, 0, +6 dB
                    const float other = round % 2 ? 0.25f : 0.75f;
                    effect->setParameter(effect, kLevel, level);
                    effect->setParameter(effect, kAmpList, other);
                    effect->setParameter(effect, kSeed, other);
                    effect->setParameter(effect, kBrightness, other);
                    effect->setParameter(effect, joystickX, other);
                    effect->setParameter(effect, bypass, 0.0f);
                }
                dispatch(effMainsChanged, 1);
                allocated = failing.failed();
            }
            catch (...)
            {
                threw = true;
            }
            // Checked outside: a failing check allocates its message.
            EXPECT_FALSE(allocated);
            EXPECT_FALSE(threw);
            const float gain = std::pow(10.0f, (24.0f * level - 12.0f) / 20.0f);
            for (float y : process(false, 64))
                ASSERT_NEAR(y, kInput * gain, 1e-6f);
        }
    }
}

// A larger block while running: refused, and the effect runs on with its old block size.
TEST_F(Vst2BridgeAllocation, ABlockSizeThatCannotBeAllocatedWhileRunningIsRefused)
{
    dispatch(effSetBlockSize, 64);
    dispatch(effMainsChanged, 1);
    constexpr int32_t kBlock = 12323;
    intptr_t answer = -1;
    {
        FailingAllocation failing(kBlock * sizeof(float));
        EXPECT_NO_THROW(answer = dispatch(effSetBlockSize, kBlock));
        EXPECT_TRUE(failing.failed());
    }
    EXPECT_EQ(answer, 0);
    for (float y : process(false, 200))
        ASSERT_FLOAT_EQ(y, kInput);
    EXPECT_EQ(dispatch(effSetBlockSize, kBlock), 1);
    for (float y : process(false, 200))
        ASSERT_FLOAT_EQ(y, kInput);
}

TEST_F(Vst2BridgeAllocation, AProcessCallThatThrowsAnswersSilenceOrAddsNothing)
{
    dispatch(effSetBlockSize, 64);
    dispatch(effMainsChanged, 1);
    for (bool accumulate : {false, true})
    {
        SCOPED_TRACE(accumulate ? "accumulating" : "replacing");
        std::vector<float> out;
        EXPECT_TRUE(withFailingProbe([&] { out = process(accumulate, 48); }));
        for (float y : out)
            ASSERT_EQ(y, accumulate ? kBefore : 0.0f);
        for (float y : process(accumulate, 48))
            ASSERT_FLOAT_EQ(y, accumulate ? kBefore + kInput : kInput);
    }
}

// setParameter allocates nothing, suspended or resumed: with every allocation failing it still
// sets the value, which the next block takes in.
TEST_F(Vst2BridgeAllocation, ASetParameterAllocatesNothingInAnyState)
{
    constexpr int32_t kLevel = 0; // dB, -12..12: the test effect's gain
    dispatch(effSetBlockSize, 64);
    for (bool resumed : {false, true})
    {
        SCOPED_TRACE(resumed ? "resumed" : "suspended");
        dispatch(effMainsChanged, resumed ? 1 : 0);
        const float value = resumed ? 0.75f : 0.25f; // +6 dB, -6 dB
        {
            FailingEveryAllocation failing;
            EXPECT_NO_THROW(effect->setParameter(effect, kLevel, value));
            EXPECT_FALSE(failing.failed());
        }
        EXPECT_EQ(effect->getParameter(effect, kLevel), value);
        dispatch(effMainsChanged, 1);
        std::vector<float> out;
        for (int block = 0; block < 750; ++block) // a second: the level has glided there
            out = process(false, 64);
        EXPECT_NEAR(out.back(), kInput * std::pow(10.0f, (24.0f * value - 12.0f) / 20.0f), 1e-3f);
    }
}

// A dispatcher call that reaches the controller: the same answer as any refusal.
TEST_F(Vst2BridgeAllocation, ADispatcherCallThatThrowsAnswersZero)
{
    // A second program: choosing the current one would not reach the controller.
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    nextTestEffectOptions().presetNames[1] = "Second";
    effect = Vst2Wrapper::create(factory, kClass.toTUID(), 0x724D3D39, &hostCallback);
    nextTestEffectOptions() = TestEffectOptions();
    ASSERT_NE(effect, nullptr);
    intptr_t answer = -1;
    EXPECT_TRUE(withFailingProbe([&] { answer = dispatch(effSetProgram, 1); }));
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(dispatch(effGetProgram), 0);
    EXPECT_EQ(dispatch(effSetProgram, 1), 1);
    EXPECT_EQ(dispatch(effGetProgram), 1);
}

} // namespace
