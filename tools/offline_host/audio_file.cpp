/*
 * Moves WAV audio between libsndfile's interleaved frames and AudioBuffer's planar channels,
 * kChunkFrames frames at a time. Both functions open through the SndFile guard, so every early
 * return closes the file, and both report failure as text in error.
 */
#include "tools/offline_host/audio_file.h"

#include <sndfile.h>

#include <algorithm>

namespace offline_host
{

namespace
{

// Closes the file on every way out.
struct SndFile
{
    SNDFILE* file = nullptr;
    ~SndFile()
    {
        if (file)
            sf_close(file);
    }
};

constexpr sf_count_t kChunkFrames = 4096;

} // namespace

bool readAudioFile(const std::string& path, AudioBuffer& audio, std::string& error)
{
    SF_INFO info{};
    SndFile in;
    in.file = sf_open(path.c_str(), SFM_READ, &info);
    if (!in.file)
    {
        // With a null handle sf_strerror reports the error of the failed open.
        error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    // A header with no channels or no rate is refused before any buffer is sized from it.
    if (info.channels < 1 || info.samplerate < 1)
    {
        error = path + ": no audio channels";
        return false;
    }
    const auto channelCount = static_cast<size_t>(info.channels);
    audio.sampleRate = info.samplerate;
    // Replaces any earlier contents, so a reused buffer holds only this file.
    audio.channels.assign(channelCount, {});
    std::vector<float> interleaved(static_cast<size_t>(kChunkFrames) * channelCount);
    for (;;)
    {
        // sf_readf_float returns the number of whole frames read and 0 at end of file, so a short
        // last chunk is copied and the next call ends the loop.
        const sf_count_t got = sf_readf_float(in.file, interleaved.data(), kChunkFrames);
        if (got <= 0)
            break;
        for (sf_count_t i = 0; i < got; ++i)
            for (size_t c = 0; c < channelCount; ++c)
                audio.channels[c].push_back(interleaved[static_cast<size_t>(i) * channelCount + c]);
    }
    // A zero read means either end of file or a read error; sf_error tells the two apart.
    if (sf_error(in.file) != SF_ERR_NO_ERROR)
    {
        error = path + ": " + sf_strerror(in.file);
        return false;
    }
    return true;
}

bool writeAudioFile(const std::string& path, const AudioBuffer& audio, std::string& error)
{
    if (audio.channels.empty())
    {
        error = "no channels to write";
        return false;
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(audio.sampleRate);
    info.channels = static_cast<int>(audio.channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SndFile out;
    out.file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!out.file)
    {
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    const size_t channelCount = audio.channels.size();
    // Relies on every channel holding frames() samples, as AudioBuffer requires; 10000 frames go
    // out as chunks of 4096, 4096 and 1808.
    const size_t frames = audio.frames();
    std::vector<float> interleaved(static_cast<size_t>(kChunkFrames) * channelCount);
    for (size_t done = 0; done < frames;)
    {
        const size_t n = std::min(frames - done, static_cast<size_t>(kChunkFrames));
        for (size_t i = 0; i < n; ++i)
            for (size_t c = 0; c < channelCount; ++c)
                interleaved[i * channelCount + c] = audio.channels[c][done + i];
        // A short write is a failure and is not retried.
        if (sf_writef_float(out.file, interleaved.data(), static_cast<sf_count_t>(n)) !=
            static_cast<sf_count_t>(n))
        {
            error = path + ": " + sf_strerror(out.file);
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace offline_host
