// Drives a Processor carrying the test effect through its VST3 faces, block by block, as a
// host would: fixed-capacity buffers, parameter changes and events owned by the test.
#pragma once

#include "wrapper_test_effect.h"

#include "common/processor_state_bytes.h"
#include "vst3_hosting/event_list.h"
#include "vst3_hosting/parameter_changes.h"
#include "wrapper/parameter_ids.h"
#include "wrapper/processor.h"

#include <gtest/gtest.h>
#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <cstdint>
#include <map>
#include <vector>

namespace TestEffectLayout
{
// List indexes of the test effect's records (also their host parameter IDs).
constexpr int32_t kLevel0 = 0;      // float, -12..12 dB, smoothed: the effect's gain
constexpr int32_t kLogFreq = 3;     // float, 20..20000, log taper
constexpr int32_t kVoltOctRate = 7; // float, 0.25..4, volt/octave taper
constexpr int32_t kFirstList = CWrapperTestEffect::kFloatCount;            // items OFF, ON
constexpr int32_t kAmpList = kFirstList + 2;                               // four items
constexpr int32_t kFirstInt = kFirstList + CWrapperTestEffect::kListCount; // 0..100000
constexpr int32_t kBrightness = kFirstInt + CWrapperTestEffect::kIntCount; // double, 0..1
constexpr int32_t kFirstMeter = kBrightness + 1;
constexpr size_t kStateBytes = 494;
} // namespace TestEffectLayout

// One block's worth of host data; stereo in and out.
struct HostBlock
{
    explicit HostBlock(int32_t frames = 64) : inL(frames), inR(frames), outL(frames), outR(frames)
    {
        ins[0] = inL.data();
        ins[1] = inR.data();
        outs[0] = outL.data();
        outs[1] = outR.data();
        in.numChannels = 2;
        in.channelBuffers32 = ins;
        out.numChannels = 2;
        out.channelBuffers32 = outs;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.processMode = Steinberg::Vst::kRealtime;
        data.numSamples = frames;
        data.numInputs = 1;
        data.inputs = &in;
        data.numOutputs = 1;
        data.outputs = &out;
        data.inputParameterChanges = &inChanges;
        data.outputParameterChanges = &outChanges;
        data.inputEvents = &events;
    }

    void fill(float left, float right)
    {
        std::fill(inL.begin(), inL.end(), left);
        std::fill(inR.begin(), inR.end(), right);
    }

    // Clears what a host renews for every block.
    void renew()
    {
        inChanges.clear();
        outChanges.clear();
        events.clear();
        in.silenceFlags = 0;
        out.silenceFlags = 0;
    }

    std::vector<float> inL, inR, outL, outR;
    float* ins[2] = {};
    float* outs[2] = {};
    Steinberg::Vst::AudioBusBuffers in{};
    Steinberg::Vst::AudioBusBuffers out{};
    Tarnwick::Hosting::ParameterChanges inChanges{160, 16};
    Tarnwick::Hosting::ParameterChanges outChanges{16, 4};
    Tarnwick::Hosting::EventList events{64};
    Steinberg::Vst::ProcessData data{};
};

class ProcessorFixture : public ::testing::Test
{
protected:
    using Processor = Steinberg::Vst::Vrel2VST3::Processor;

    void SetUp() override { nextTestEffectOptions() = TestEffectOptions(); }

    void TearDown() override
    {
        for (Processor* p : processors)
        {
            p->setActive(false);
            p->terminate();
            // A caught exception is a fault the host would only see as an error result.
            EXPECT_EQ(p->caughtExceptionCount(), caughtOnPurpose[p]);
            EXPECT_EQ(p->release(), 0u);
        }
        processors.clear();
        nextTestEffectOptions() = TestEffectOptions();
        EXPECT_EQ(CWrapperTestEffect::liveCount.load(), 0);
    }

    // A new initialised Processor with the given test effect; the fixture releases it.
    Processor* make(const TestEffectOptions& options = {})
    {
        nextTestEffectOptions() = options;
        auto* p = new Processor();
        EXPECT_EQ(p->initialize(host), Steinberg::kResultOk);
        processors.push_back(p);
        nextTestEffectOptions() = TestEffectOptions();
        return p;
    }

    // A Processor whose effect could not be made: every host-facing call must cope.
    Processor* makeWithoutEffect()
    {
        TestEffectOptions options;
        options.failCreation = true;
        nextTestEffectOptions() = options;
        auto* p = new Processor();
        p->initialize(host);
        processors.push_back(p);
        nextTestEffectOptions() = TestEffectOptions();
        return p;
    }

    static CWrapperTestEffect& effectOf(Processor* p)
    {
        return *static_cast<CWrapperTestEffect*>(p->getProduct());
    }

    static std::vector<uint8_t> stateOf(Processor* p) { return componentStateOf(p); }
    static Steinberg::tresult setStateOf(Processor* p, const std::vector<uint8_t>& bytes)
    {
        return setComponentStateFrom(p, bytes);
    }

    static Steinberg::tresult setComponentStateOf(Processor* p, const std::vector<uint8_t>& bytes)
    {
        Steinberg::MemoryStream stream(const_cast<uint8_t*>(bytes.data()),
                                       static_cast<Steinberg::TSize>(bytes.size()));
        return p->setComponentState(&stream);
    }

    Steinberg::Vst::HostApplication hostApplication; // not reference counted: lives with the test
    Steinberg::FUnknown* host = &hostApplication;
    std::vector<Processor*> processors;
    // Exceptions a test made a processor's effect throw, which its host entries then caught.
    std::map<const Processor*, uint32_t> caughtOnPurpose;
};
