// The `render` command's options, as given on the command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace offline_host
{

struct ParameterSetting
{
    std::string parameter; // an ID (decimal or 0x hex) or a title
    double value = 0.0;
    bool plain = false; // a plain value, converted by the plug-in's controller
};

struct AutomationPoint
{
    std::string parameter;
    int64_t frame = 0;
    double value = 0.0; // normalised
};

struct MidiMessage
{
    int64_t frame = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

struct RenderOptions
{
    std::string bundlePath;
    std::string inputPath; // empty: a generated signal
    std::string signal = "pluck";
    double lengthSeconds = 2.0;
    int64_t frames = -1;     // -1: from lengthSeconds
    std::string outputPath;  // empty: render without writing audio
    double sampleRate = 0.0; // 0: the input file's, else 44100
    // One instance renders the generated signal once per rate, in order, as a host that
    // changes its rate between plays; empty: one render at sampleRate.
    std::vector<double> sampleRates;
    int32_t blockSize = 512;
    int channels = 0; // 0: the input file's (stereo for a generated signal)
    std::vector<ParameterSetting> settings;
    bool flushSettings = false; // settings travel in a flush call before the first block
    std::vector<AutomationPoint> automation;
    std::vector<MidiMessage> midi;
    std::vector<std::string> loadStatePaths;
    std::string saveStatePath;
    bool trace = false;
};

// Parses the arguments after `render`; false with a reason in `error`.
bool parseRenderOptions(int argc, char** argv, RenderOptions& options, std::string& error);

// Where the render at position `pass` (0 first) of a --rates list goes: "out.wav" gives
// "out.1.wav", "out.2.wav", ...
std::string ratePassPath(const std::string& outputPath, size_t pass);

// The options' help text.
const char* renderUsage();

} // namespace offline_host
