// How the engines carry frames through their stage sequence, written once per engine as a
// template over one of these: one frame in registers, or a chunk of frames stage by stage.
#pragma once

namespace AmpEngineFrames
{

// Frames in flight in processFrames: each stage runs over all of them before the next.
constexpr unsigned kChunkFrames = 64;

// The settings a model's stage sequence reads, constant over a run of frames.
struct ModelSettings
{
    unsigned ampModel;
    unsigned cabSwitch;
    float paPush;
    float overdrive;
    float trim;
    unsigned vintageMod;
    unsigned delayOn;
    float volume;
};

// One frame in flight, carried from stage to stage in registers.
template <class Sample>
struct OneFrame
{
    Sample x;

    template <class Step>
    void apply(Step step)
    {
        x = step(x);
    }
};

// A chunk of frames in flight: each stage runs over all of them before the next, so the core
// overlaps consecutive frames instead of waiting out one frame's whole chain.
template <class Sample>
struct FrameChunk
{
    Sample* x;
    unsigned n;

    template <class Step>
    void apply(Step step)
    {
        for (unsigned i = 0; i < n; ++i)
            x[i] = step(x[i]);
    }
};

} // namespace AmpEngineFrames
