#pragma once

#include <cstdint>
#include <vector>

// Loads a RIFF/WAVE file into interleaved float samples: PCM 16, 24 (3- or 4-byte containers)
// and 32 bits, IEEE float 32 and 64 bits, plus the first loop of a "smpl" chunk. The file is
// untrusted: every size is checked against the file, and a refused file leaves nothing behind.
// It must carry the RIFF and WAVE tags and begin with its "fmt " chunk, state a sample rate and a
// block alignment of one sample per channel, and declare its data in whole frames; a file cut
// short keeps the whole frames it holds.
class CWaveFileReader
{
public:
    uint32_t channelCount = 0;
    uint32_t sampleRate = 0;
    uint32_t sampleCount = 0; // floats in samples, all channels together
    int32_t loopCount = 0;
    int32_t loopStart = 0; // index into samples (frame times channelCount)
    int32_t loopEnd = 0;
    int32_t loopType = 0;
    int32_t unityNote = 0;
    int32_t pitchFraction = 0;
    int32_t smpteFormat = 0;
    int32_t smpteOffset = 0;
    bool loaded = false;
    std::vector<float> samples;

    explicit CWaveFileReader(const char* path = nullptr);
    ~CWaveFileReader() = default;

    // Reads the file; also stores the result in loaded. On false every member is cleared.
    bool load(const char* path);
    // Lets the user pick a file. Linux has no platform dialog: does nothing and reports false.
    bool openWithDialog(const char* initialFolder);

private:
    void clear();
};
