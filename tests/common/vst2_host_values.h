// Values a VST 2.4 host sets on every parameter a chunk carries, each away from where it is, and
// the check that an effect holds them: continuous, stepped and switch controls, the gliding ones,
// the bypass and the joystick axes.
#pragma once

#include "vst2_bridge/vst2_abi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vst2_host_values
{

using namespace Tarnwick::Vst2;

struct HostValue
{
    int32_t index;
    std::string name;
    int steps; // 0 for a continuous parameter
    float value;
};

inline std::string labelOf(AEffect* e, int32_t index)
{
    VstParameterProperties properties{};
    e->dispatcher(e, effGetParameterProperties, index, 0, &properties, 0.0f);
    return properties.label;
}

inline int stepsOf(AEffect* e, int32_t index)
{
    VstParameterProperties properties{};
    e->dispatcher(e, effGetParameterProperties, index, 0, &properties, 0.0f);
    if (!(properties.flags & kVstParameterUsesFloatStep) || !(properties.stepFloat > 0.0f))
        return 0;
    return static_cast<int>(std::lround(1.0f / properties.stepFloat));
}

// The assign buttons and the MIDI controllers are actions, not settings: no chunk carries them.
inline bool chunkCarries(AEffect* e, int32_t index)
{
    if (!e->dispatcher(e, effCanBeAutomated, index, 0, nullptr, 0.0f))
        return false; // a meter
    const std::string label = labelOf(e, index);
    for (const char* action : {"B1", "B2", "B3", "PitchBend", "All Notes Off"})
        if (label == action)
            return false;
    return label.rfind("MIDI ", 0) != 0;
}

// Round `round`'s values: a continuous parameter at 0.2 to 0.35 or 0.65 to 0.8, across from where
// it is; a stepped one at the step nearest that, as a host computes it (k times the float step).
inline std::vector<HostValue> valuesAwayFrom(AEffect* e, int round)
{
    std::vector<HostValue> values;
    for (int32_t i = 0; i < e->numParams; ++i)
    {
        if (!chunkCarries(e, i))
            continue;
        const float shift = 0.05f * static_cast<float>(round % 4);
        float value = e->getParameter(e, i) < 0.5f ? 0.8f - shift : 0.2f + shift;
        const int steps = stepsOf(e, i);
        if (steps > 0)
            value = static_cast<float>(std::lround(value * steps)) * (1.0f / steps);
        values.push_back({i, labelOf(e, i), steps, value});
    }
    return values;
}

inline void setHostValues(AEffect* e, const std::vector<HostValue>& values)
{
    for (const HostValue& v : values)
        e->setParameter(e, v.index, v.value);
}

// Set up for stereo blocks of up to `frames` at 48 kHz; `resume` also switches the effect on.
inline void setRateAndBlockSize(AEffect* e, int32_t frames)
{
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    e->dispatcher(e, effSetBlockSize, 0, frames, nullptr, 0.0f);
}

inline void resume(AEffect* e, int32_t frames)
{
    setRateAndBlockSize(e, frames);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
}

inline std::vector<unsigned char> chunkOf(AEffect* e)
{
    void* data = nullptr;
    const intptr_t size = e->dispatcher(e, effGetChunk, 0, 0, &data, 0.0f);
    if (size <= 0 || !data)
        return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

// `blocks` stereo blocks of a quiet constant input.
inline void runBlocks(AEffect* e, int blocks, int32_t frames)
{
    std::vector<float> in(static_cast<size_t>(frames), 0.1f), left(in.size()), right(in.size());
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {left.data(), right.data()};
    for (int b = 0; b < blocks; ++b)
        e->processReplacing(e, inputs, outputs, frames);
}

// The chunk of an effect that has taken the values in and played until its glides ended. The
// bypass comes last: a bypassed effect does not run, so its controls would not glide.
inline std::vector<unsigned char> playedChunk(AEffect* e, const std::vector<HostValue>& values)
{
    resume(e, 256);
    for (bool bypass : {false, true})
    {
        for (const HostValue& v : values)
            if ((v.name == "Bypass") == bypass)
                e->setParameter(e, v.index, v.value);
        runBlocks(e, bypass ? 1 : 188, 256); // a second: the gliding controls have arrived
    }
    return chunkOf(e);
}

// Every value `restored` shows is the one `reference` shows.
inline void expectSameValues(AEffect* restored, AEffect* reference,
                             const std::vector<HostValue>& values)
{
    for (const HostValue& v : values)
        EXPECT_EQ(restored->getParameter(restored, v.index),
                  reference->getParameter(reference, v.index))
            << v.name;
}

// `saved` is the chunk `expected` of an effect that played `values`: `restored` and `reference`
// take the two and show the same values (naming any that differs) before the bytes are compared.
inline void expectSameChunk(const std::vector<unsigned char>& saved,
                            const std::vector<unsigned char>& expected,
                            const std::vector<HostValue>& values, AEffect* restored,
                            AEffect* reference)
{
    for (auto [instance, bytes] : {std::pair{restored, &saved}, {reference, &expected}})
        ASSERT_EQ(instance->dispatcher(instance, effSetChunk, 0,
                                       static_cast<intptr_t>(bytes->size()),
                                       const_cast<unsigned char*>(bytes->data()), 0.0f),
                  1);
    expectSameValues(restored, reference, values);
    EXPECT_EQ(saved, expected);
}

// A host's audio thread: blocks of `frames` through processReplacing until it goes.
class AudioThread
{
public:
    AudioThread(AEffect* e, int32_t frames)
        : thread(
              [this, e, frames]
              {
                  while (!done.load(std::memory_order_acquire))
                  {
                      runBlocks(e, 1, frames);
                      blocks.fetch_add(1, std::memory_order_release);
                  }
              })
    {
    }
    ~AudioThread()
    {
        done.store(true, std::memory_order_release);
        thread.join();
    }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    // Returns once `count` more blocks have run than when it was called.
    void waitForBlocks(int count) const
    {
        const int from = blocks.load(std::memory_order_acquire);
        while (blocks.load(std::memory_order_acquire) < from + count)
            std::this_thread::yield();
    }

private:
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread thread; // last: it starts once the counters exist
};

} // namespace vst2_host_values
