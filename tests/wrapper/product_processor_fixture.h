// A Processor carrying the product effect, driven in-process through its VST3 faces: set up,
// activated, fed stereo blocks with an optional side-chain bus.
#pragma once

#include "product/tarnwick_vtwo.h"
#include "common/processor_state_bytes.h"
#include "vst3_hosting/event_list.h"
#include "vst3_hosting/parameter_changes.h"
#include "wrapper/processor.h"

#include <gtest/gtest.h>
#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <cstdint>
#include <string>
#include <vector>

// One block's host data: stereo main input and output, and a stereo side-chain input that is
// passed only when `withSideChain` is set.
struct ProductBlock
{
    explicit ProductBlock(int32_t frames)
        : inL(frames)
        , inR(frames)
        , outL(frames)
        , outR(frames)
        , auxL(frames)
        , auxR(frames)
    {
        ins[0] = inL.data(), ins[1] = inR.data();
        outs[0] = outL.data(), outs[1] = outR.data();
        aux[0] = auxL.data(), aux[1] = auxR.data();
        inputs[0].numChannels = 2;
        inputs[0].channelBuffers32 = ins;
        inputs[1].numChannels = 2;
        inputs[1].channelBuffers32 = aux;
        output.numChannels = 2;
        output.channelBuffers32 = outs;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.processMode = Steinberg::Vst::kRealtime;
        data.numSamples = frames;
        data.numInputs = 1;
        data.inputs = inputs;
        data.numOutputs = 1;
        data.outputs = &output;
        data.inputParameterChanges = &inChanges;
        data.outputParameterChanges = &outChanges;
        data.inputEvents = &events;
    }

    // Clears what a host renews for every block; `frames` may be less than the capacity.
    void renew(int32_t frames, bool withSideChain = false)
    {
        inChanges.clear();
        outChanges.clear();
        events.clear();
        inputs[0].silenceFlags = inputs[1].silenceFlags = output.silenceFlags = 0;
        data.numSamples = frames;
        data.numInputs = withSideChain ? 2 : 1;
    }

    std::vector<float> inL, inR, outL, outR, auxL, auxR;
    float* ins[2] = {};
    float* outs[2] = {};
    float* aux[2] = {};
    Steinberg::Vst::AudioBusBuffers inputs[2] = {};
    Steinberg::Vst::AudioBusBuffers output{};
    Tarnwick::Hosting::ParameterChanges inChanges{160, 4};
    Tarnwick::Hosting::ParameterChanges outChanges{16, 4};
    Tarnwick::Hosting::EventList events{16};
    Steinberg::Vst::ProcessData data{};
};

class ProductProcessorFixture : public ::testing::Test
{
public:
    using Processor = Steinberg::Vst::Vrel2VST3::Processor;

    void TearDown() override
    {
        for (Processor* p : processors)
        {
            p->setActive(false);
            p->terminate();
            EXPECT_EQ(p->caughtExceptionCount(), 0u);
            EXPECT_EQ(p->release(), 0u);
        }
    }

    // An initialised Processor with the product, set up for `rate`, not yet active.
    Processor* make(double rate = 44100.0, int32_t maxBlock = 4096)
    {
        auto* p = new Processor();
        processors.push_back(p);
        EXPECT_EQ(p->initialize(&hostApplication), Steinberg::kResultOk);
        EXPECT_NE(p->getProduct(), nullptr);
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32,
                                           maxBlock, rate};
        EXPECT_EQ(p->setupProcessing(setup), Steinberg::kResultOk);
        return p;
    }

    static CTarnwickVTwo& productOf(Processor* p)
    {
        return *static_cast<CTarnwickVTwo*>(p->getProduct());
    }

    // The host parameter (list index) of the control titled `name`.
    static Steinberg::Vst::ParamID parameterNamed(Processor* p, const std::string& name)
    {
        const CTarnwickVTwo& fx = productOf(p);
        for (int32_t i = 0; i < fx.controlCount; ++i)
            if (fx.controlTable[i] && name == fx.controlTable[i]->displayName)
                return static_cast<Steinberg::Vst::ParamID>(i);
        ADD_FAILURE() << "no control " << name;
        return 0;
    }

    // Adds a change of `name` to the plain value `plain` at the block's first frame.
    static void addPlain(Processor* p, ProductBlock& block, const std::string& name, double plain)
    {
        const Steinberg::Vst::ParamID id = parameterNamed(p, name);
        block.inChanges.add(id, 0, p->plainParamToNormalized(id, plain));
    }

    static std::vector<uint8_t> stateOf(Processor* p) { return componentStateOf(p); }
    static Steinberg::tresult setStateOf(Processor* p, const std::vector<uint8_t>& bytes)
    {
        return setComponentStateFrom(p, bytes);
    }

    Steinberg::Vst::HostApplication hostApplication; // not reference counted: lives with the test
    std::vector<Processor*> processors;
};
