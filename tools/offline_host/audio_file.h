// WAV input and output of the offline host (libsndfile), as planar float channels.
#pragma once

#include <string>
#include <vector>

namespace offline_host
{

struct AudioBuffer
{
    double sampleRate = 44100.0;
    std::vector<std::vector<float>> channels; // every channel has frames () samples

    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// False with a reason in `error` when the file cannot be read.
bool readAudioFile(const std::string& path, AudioBuffer& audio, std::string& error);
// Writes 32-bit float WAV, so the plug-in's output reaches the file unchanged.
bool writeAudioFile(const std::string& path, const AudioBuffer& audio, std::string& error);

} // namespace offline_host
