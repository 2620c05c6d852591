/*
 * Fills one mono buffer with the named test signal, then copies it into every channel of the
 * AudioBuffer. The pluck case sums six voices from addPluck, each starting one strum step after
 * the last. All six draw their noise from one seed chain, so the chord is identical on every run.
 * An unknown name returns false before the audio buffer is touched.
 */
#include "tools/offline_host/test_signal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace offline_host
{

namespace
{

constexpr double kPi = 3.14159265358979323846;

// A plucked string by the delay-line-and-averaging method: a burst of noise circulating
// through a one-period delay whose two-point average takes the highs off a little each pass.
void addPluck(std::vector<float>& out, double sampleRate, double frequency, size_t start,
              float level, uint32_t& seed)
{
    // At 44100 Hz and 82.41 Hz this gives lround(535.1) = 535 samples; below 2 there is no
    // neighbour to average, so the string is skipped.
    const auto period = static_cast<size_t>(std::lround(sampleRate / frequency));
    if (period < 2 || start >= out.size())
        return;
    std::vector<float> line(period);
    for (float& x : line)
    {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the seed are scaled to [-1, 1) and then to `level`.
        x = level * (static_cast<float>(seed >> 8) * (2.0f / 16777216.0f) - 1.0f);
    }
    constexpr float kDecay = 0.996f;
    size_t k = 0;
    for (size_t i = start; i < out.size(); ++i)
    {
        // Wrapping k to 0 makes `line` a ring buffer of one period.
        const size_t next = k + 1 == period ? 0 : k + 1;
        const float y = line[k];
        out[i] += y;
        // Each sample is replaced by the decayed average of itself and its successor, so high
        // partials fade faster than low ones.
        line[k] = kDecay * 0.5f * (y + line[next]);
        k = next;
    }
}

} // namespace

bool generateTestSignal(const std::string& name, double sampleRate, size_t frames, int channels,
                        AudioBuffer& audio)
{
    std::vector<float> signal(frames, 0.0f);
    if (name == "pluck")
    {
        static const double kStrings[] = {82.41, 110.0, 146.83, 196.0, 246.94, 329.63};
        uint32_t seed = 0x1234567u;
        // At 44100 Hz this is 2646 frames; a string whose start falls past the end adds nothing.
        const auto strumStep = static_cast<size_t>(0.06 * sampleRate);
        for (size_t s = 0; s < 6; ++s)
            addPluck(signal, sampleRate, kStrings[s], s * strumStep, 0.25f, seed);
    }
    else if (name == "sine")
    {
        const size_t burst = frames / 2;
        // The fade is 10 ms or half the burst, whichever is shorter, so fade-in and fade-out never
        // overlap: 1000 frames at 44100 Hz gives burst 500 and fade min(441, 250) = 250.
        const double fade = std::min(0.01 * sampleRate, burst / 2.0);
        for (size_t i = 0; i < burst; ++i)
        {
            double gain = 0.5;
            if (fade > 0 && i < fade)
                gain *= i / fade;
            else if (fade > 0 && burst - i < fade)
                gain *= (burst - i) / fade;
            signal[i] = static_cast<float>(gain * std::sin(2.0 * kPi * 440.0 * i / sampleRate));
        }
    }
    else if (name == "impulse")
    {
        if (frames > 0)
            signal[0] = 1.0f;
    }
    else if (name == "dc")
        signal.assign(frames, 0.5f);
    else if (name != "silence")
        return false;
    audio.sampleRate = sampleRate;
    // Zero channels leaves `channels` empty but still returns true.
    audio.channels.assign(static_cast<size_t>(channels), signal);
    return true;
}

} // namespace offline_host
