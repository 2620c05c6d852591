// Generated input for renders without an input file.
#pragma once

#include "tools/offline_host/audio_file.h"

#include <string>

namespace offline_host
{

// "pluck": a strummed chord of six plucked strings (E2 A2 D3 G3 B3 E4), one every 60 ms;
// "sine": a 440 Hz burst at -6 dBFS over the first half, silence after;
// "impulse": one full-scale sample at frame 0; "dc": 0.5 throughout; "silence": zeros.
// Every channel carries the same signal. False for an unknown name.
bool generateTestSignal(const std::string& name, double sampleRate, size_t frames, int channels,
                        AudioBuffer& audio);

} // namespace offline_host
