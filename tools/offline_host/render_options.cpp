/*
 * Parses the arguments of the `render` command into a RenderOptions and supplies its usage text
 * and the per-rate output file names. parseRenderOptions walks the arguments once, hands each
 * option's value to a small parser that checks its form and range, and appends repeatable options
 * in command-line order. Checks that involve more than one option run only after every argument is
 * read, so their order on the command line does not matter.
 */
#include "tools/offline_host/render_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace offline_host
{

namespace
{

bool parseInteger(const std::string& text, int64_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 accepts decimal, hex ("0x90") and octal ("010"); checking that end reaches the
    // terminator rejects trailing text such as "12abc".
    const long long v = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != 0)
        return false;
    value = v;
    return true;
}

bool parseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // errno catches overflow, and isfinite rejects "inf" and "nan", which strtod would otherwise
    // accept.
    return errno == 0 && *end == 0 && std::isfinite(value);
}

// "P=V", split at the last '=' so titles may hold one.
bool parseSetting(const std::string& text, bool plain, ParameterSetting& setting)
{
    // Splitting at the last '=' lets a title hold '=': "Mix=Dry=0.5" gives parameter "Mix=Dry" and
    // value 0.5. A leading '=' (eq 0) would leave an empty parameter, so it is refused.
    const size_t eq = text.rfind('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    setting.parameter = text.substr(0, eq);
    setting.plain = plain;
    return parseNumber(text.substr(eq + 1), setting.value);
}

// "P@F=V".
bool parseAutomation(const std::string& text, AutomationPoint& point)
{
    const size_t eq = text.rfind('=');
    // Searching back from the '=' takes the last '@' before it, so titles may hold '@'. For
    // "Gain@480=0.25" this gives parameter "Gain", frame 480 and value 0.25. If eq is npos the
    // search covers the whole string, but the check below fails anyway.
    const size_t at = text.rfind('@', eq);
    if (eq == std::string::npos || at == std::string::npos || at == 0)
        return false;
    point.parameter = text.substr(0, at);
    return parseInteger(text.substr(at + 1, eq - at - 1), point.frame) && point.frame >= 0 &&
           parseNumber(text.substr(eq + 1), point.value);
}

// "F:S:D1[:D2]".
bool parseMidi(const std::string& text, MidiMessage& message)
{
    int64_t fields[4] = {0, 0, 0, 0};
    size_t count = 0;
    size_t begin = 0;
    for (;;)
    {
        const size_t colon = text.find(':', begin);
        // The count check runs before a fifth field is parsed, so more than four fields fail. When
        // no colon is left, substr takes the rest of the text.
        if (count == 4 || !parseInteger(text.substr(begin, colon - begin), fields[count]))
            return false;
        ++count;
        if (colon == std::string::npos)
            break;
        begin = colon + 1;
    }
    // Status must be a channel message from 0x80 to 0xEF; system messages are refused.
    // "0:0x90:60:100" gives frame 0, status 0x90, data1 60 and data2 100. With three fields, data2
    // stays 0.
    if (count < 3 || fields[0] < 0 || fields[1] < 0x80 || fields[1] > 0xEF)
        return false;
    for (size_t i = 2; i < count; ++i)
        if (fields[i] < 0 || fields[i] > 127)
            return false;
    message.frame = fields[0];
    message.status = static_cast<uint8_t>(fields[1]);
    message.data1 = static_cast<uint8_t>(fields[2]);
    message.data2 = static_cast<uint8_t>(fields[3]);
    return true;
}

bool parseRate(const std::string& text, double& rate)
{
    // Accepts rates from 1000 to 1536000 Hz inclusive.
    return parseNumber(text, rate) && rate >= 1000 && rate <= 1536000;
}

// "R1,R2,...".
bool parseRates(const std::string& text, std::vector<double>& rates)
{
    // Cleared first, so a later --rates replaces the earlier list instead of extending it.
    rates.clear();
    size_t begin = 0;
    for (;;)
    {
        const size_t comma = text.find(',', begin);
        double rate = 0.0;
        // An empty item, as in "44100,,48000" or a trailing comma, fails here because parseNumber
        // refuses empty text.
        if (!parseRate(text.substr(begin, comma - begin), rate))
            return false;
        rates.push_back(rate);
        if (comma == std::string::npos)
            return true;
        begin = comma + 1;
    }
}

// Options that exclude each other, checked once all are read.
bool checkCombination(const RenderOptions& options, std::string& error)
{
    // With no --rates given, nothing can conflict.
    if (options.sampleRates.empty())
        return true;
    // A positive sampleRate means --rate set one, since parseRate accepts nothing below 1000.
    if (options.sampleRate > 0)
        error = "--rate and --rates exclude each other";
    else if (!options.inputPath.empty())
        error = "--rates renders a generated signal: an input file has one rate";
    return error.empty();
}

} // namespace

std::string ratePassPath(const std::string& outputPath, size_t pass)
{
    // Inserts ".N" (pass + 1) before the extension: pass 0 of "out/a.wav" gives "out/a.1.wav". A
    // dot in a directory name, or at the start of the file name, is not an extension, so
    // "out/.wav" gives "out/.wav.1" and "a" gives "a.1".
    const size_t slash = outputPath.rfind('/');
    size_t dot = outputPath.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1))
        dot = outputPath.size();
    return outputPath.substr(0, dot) + "." + std::to_string(pass + 1) + outputPath.substr(dot);
}

const char* renderUsage()
{
    return "usage: offline_host render <bundle.vst3 | library.so> [options]\n"
           "  --in FILE          input WAV (default: a generated signal)\n"
           "  --signal NAME      generated signal: pluck, sine, impulse, dc or silence (default "
           "pluck)\n"
           "  --length SECONDS   length of the generated signal (default 2)\n"
           "  --frames N         length in frames instead\n"
           "  --out FILE         output WAV, 32-bit float\n"
           "  --rate HZ          sample rate (default: the input file's, else 44100)\n"
           "  --rates HZ,HZ,...  render the generated signal once per rate in one instance, the\n"
           "                     rate changed between renders as a host does; --out a.wav writes\n"
           "                     a.1.wav, a.2.wav, ... in that order\n"
           "  --block N          block size in frames (default 512)\n"
           "  --mono, --stereo   channel layout (default: the input file's; stereo when "
           "generated)\n"
           "  --set P=V          set parameter P (ID or title) to normalised V before the first "
           "block\n"
           "  --set-plain P=V    the same with a plain value\n"
           "  --flush            send those settings in a flush call (no audio) before the first "
           "block\n"
           "  --auto P@F=V       automation point: parameter P to normalised V at frame F\n"
           "  --midi F:S:D1[:D2] MIDI message at frame F: notes as events, controllers, channel\n"
           "                     pressure and pitch bend through the plug-in's MIDI mapping\n"
           "  --load-state FILE  restore the component state from FILE (repeatable, in order)\n"
           "  --save-state FILE  save the component state after rendering\n"
           "  --trace            print each block's output silence flags and output parameter "
           "changes\n";
}

bool parseRenderOptions(int argc, char** argv, RenderOptions& options, std::string& error)
{
    if (argc < 1)
    {
        error = "no bundle given";
        return false;
    }
    // argv[0] here is the bundle path, so argv holds only the command's own arguments.
    options.bundlePath = argv[0];
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        const auto bad = [&](const char* what)
        {
            error = std::string("bad ") + what + " for " + option;
            return false;
        };
        // Flags without values are handled before the value check, so they may come last.
        if (option == "--mono" || option == "--stereo")
        {
            options.channels = option == "--mono" ? 1 : 2;
            continue;
        }
        if (option == "--flush" || option == "--trace")
        {
            (option == "--flush" ? options.flushSettings : options.trace) = true;
            continue;
        }
        // Every option not handled above needs a value, so an unknown flag in last place gets this
        // combined message.
        if (i + 1 >= argc)
        {
            error = "unknown option or missing value: " + option;
            return false;
        }
        const std::string value = argv[++i];
        int64_t integer = 0;
        if (option == "--in")
            options.inputPath = value;
        else if (option == "--signal")
            options.signal = value;
        else if (option == "--length")
        {
            // Allows lengths from 0 to 3600 seconds inclusive.
            if (!parseNumber(value, options.lengthSeconds) || options.lengthSeconds < 0 ||
                options.lengthSeconds > 3600)
                return bad("length");
        }
        else if (option == "--frames")
        {
            if (!parseInteger(value, options.frames) || options.frames < 0)
                return bad("frame count");
        }
        else if (option == "--out")
            options.outputPath = value;
        else if (option == "--rate")
        {
            if (!parseRate(value, options.sampleRate))
                return bad("sample rate");
        }
        else if (option == "--rates")
        {
            if (!parseRates(value, options.sampleRates))
                return bad("sample rate list");
        }
        else if (option == "--block")
        {
            // The range is checked on the 64-bit value before the narrowing cast, so the int32_t
            // always holds 1 to 65536.
            if (!parseInteger(value, integer) || integer < 1 || integer > 65536)
                return bad("block size");
            options.blockSize = static_cast<int32_t>(integer);
        }
        else if (option == "--set" || option == "--set-plain")
        {
            ParameterSetting setting;
            // --set and --set-plain share one parser and differ only in the plain flag.
            if (!parseSetting(value, option == "--set-plain", setting))
                return bad("setting");
            // Settings, automation points, MIDI messages and state files are appended in
            // command-line order. A repeated single-value option such as --out, --rate or
            // --save-state keeps its last value.
            options.settings.push_back(setting);
        }
        else if (option == "--auto")
        {
            AutomationPoint point;
            if (!parseAutomation(value, point))
                return bad("automation point");
            options.automation.push_back(point);
        }
        else if (option == "--midi")
        {
            MidiMessage message;
            if (!parseMidi(value, message))
                return bad("MIDI message");
            options.midi.push_back(message);
        }
        else if (option == "--load-state")
            options.loadStatePaths.push_back(value);
        else if (option == "--save-state")
            options.saveStatePath = value;
        else
        {
            error = "unknown option: " + option;
            return false;
        }
    }
    // Runs after every argument is read, so "--rates ... --rate ..." is refused in either order.
    return checkCombination(options, error);
}

} // namespace offline_host
