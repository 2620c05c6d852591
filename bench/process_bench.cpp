// ns per stereo frame of the whole process call through the Processor carrying the product
// effect at 48 kHz, with the controls at rest (nothing automated, nothing gliding).
#include <benchmark/benchmark.h>

#include "vst3_hosting/parameter_changes.h"
#include "wrapper/processor.h"

#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <cstdint>
#include <vector>

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using Vrel2VST3::Processor;

// A host's side of one stereo process call, made once and reused for every block.
class HostSide
{
public:
    explicit HostSide(int32 frames) : inL(frames), inR(frames), outL(frames), outR(frames)
    {
        uint32_t seed = 1;
        for (int32 i = 0; i < frames; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            inL[i] = 0.25f * (static_cast<float>(seed) / 2147483648.0f - 1.0f);
            inR[i] = -inL[i];
        }
        ins[0] = inL.data();
        ins[1] = inR.data();
        outs[0] = outL.data();
        outs[1] = outR.data();
        in.numChannels = out.numChannels = 2;
        in.channelBuffers32 = ins;
        out.channelBuffers32 = outs;
        context.sampleRate = 48000.0;
        context.tempo = 120.0;
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        data.inputParameterChanges = &inChanges;
        data.outputParameterChanges = &outChanges;
        data.processContext = &context;
    }

    ProcessData& next()
    {
        inChanges.clear();
        outChanges.clear();
        in.silenceFlags = out.silenceFlags = 0;
        context.projectTimeSamples += data.numSamples;
        return data;
    }

private:
    std::vector<float> inL, inR, outL, outR;
    float* ins[2] = {};
    float* outs[2] = {};
    AudioBusBuffers in{}, out{};
    Tarnwick::Hosting::ParameterChanges inChanges{8, 1};
    Tarnwick::Hosting::ParameterChanges outChanges{16, 1};
    ProcessContext context{};
    ProcessData data{};
};

void BM_ProcessIdle(benchmark::State& state)
{
    const auto frames = static_cast<int32>(state.range(0));
    HostApplication hostApplication;
    auto* processor = new Processor();
    processor->initialize(&hostApplication);
    ProcessSetup setup{kRealtime, kSample32, frames, 48000.0};
    processor->setupProcessing(setup);
    processor->setActive(true);
    processor->setProcessing(true);
    HostSide host(frames);
    for (auto _ : state)
        benchmark::DoNotOptimize(processor->process(host.next()));
    state.counters["per_frame"] = benchmark::Counter(
        frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    processor->setProcessing(false);
    processor->setActive(false);
    processor->terminate();
    processor->release();
}
BENCHMARK(BM_ProcessIdle)->Arg(32)->Arg(256)->Arg(1024);

} // namespace
