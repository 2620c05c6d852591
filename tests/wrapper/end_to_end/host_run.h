// Running the built offline host on the built bundles, and reading what it wrote.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace end_to_end
{

struct HostRun
{
    int status = -1;
    std::string out;
    std::string err;
};

// A file name of this test's own, in the scratch folder (tests run in parallel).
inline std::string scratchPath(const std::string& name)
{
    mkdir(SCRATCH_DIR, 0755);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : test)
        if (c == '/')
            c = '_';
    return std::string(SCRATCH_DIR) + "/" + test + "." + name;
}

inline std::string readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::vector<unsigned char> readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file),
                                      std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

inline std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the offline host with `args`; its output and errors go through files of this test.
inline HostRun runHost(const std::vector<std::string>& args)
{
    const std::string outPath = scratchPath("stdout.txt");
    const std::string errPath = scratchPath("stderr.txt");
    std::string command = shellQuoted(OFFLINE_HOST);
    for (const std::string& arg : args)
        command += " " + shellQuoted(arg);
    command += " >" + shellQuoted(outPath) + " 2>" + shellQuoted(errPath);
    HostRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readText(outPath);
    run.err = readText(errPath);
    return run;
}

// The render command on the end-to-end test bundle.
inline HostRun render(std::vector<std::string> args)
{
    args.insert(args.begin(), {"render", TEST_BUNDLE});
    return runHost(args);
}

// Planar channels of a WAV file; empty when it cannot be read.
inline std::vector<std::vector<float>> readWav(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    std::vector<std::vector<float>> channels(static_cast<size_t>(info.channels),
                                             std::vector<float>(static_cast<size_t>(info.frames)));
    for (size_t i = 0; i < static_cast<size_t>(info.frames); ++i)
        for (size_t c = 0; c < channels.size(); ++c)
            channels[c][i] = interleaved[i * channels.size() + c];
    return channels;
}

// The lines of `text` that start with `prefix`.
inline std::vector<std::string> linesStartingWith(const std::string& text,
                                                  const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    return lines;
}

// The fields of `line` between `separator`s.
inline std::vector<std::string> fieldsOf(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    size_t begin = 0;
    for (size_t end; (end = line.find(separator, begin)) != std::string::npos; begin = end + 1)
        fields.push_back(line.substr(begin, end - begin));
    fields.push_back(line.substr(begin));
    return fields;
}

// The rows of a tab-separated table, its header line left out.
inline std::vector<std::vector<std::string>> readTable(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream stream(readText(path));
    std::string line;
    std::getline(stream, line);
    while (std::getline(stream, line))
        rows.push_back(fieldsOf(line, '\t'));
    return rows;
}

// One block of a --trace output: its header's silence flags and its output points.
struct TracedBlock
{
    unsigned long long silenceOut = 0;
    std::vector<std::string> points; // "0x00000076 offset 0 value 0.250000"
};

inline std::vector<TracedBlock> tracedBlocks(const std::string& text)
{
    std::vector<TracedBlock> blocks;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
    {
        if (line.compare(0, 6, "block ") == 0)
        {
            TracedBlock block;
            const size_t flags = line.find("silence-out ");
            if (flags != std::string::npos)
                block.silenceOut = std::strtoull(line.c_str() + flags + 12, nullptr, 16);
            blocks.push_back(block);
        }
        else if (line.compare(0, 6, "  out ") == 0 && !blocks.empty())
            blocks.back().points.push_back(line.substr(6));
    }
    return blocks;
}

} // namespace end_to_end
