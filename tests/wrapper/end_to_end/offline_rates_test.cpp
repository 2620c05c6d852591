// The offline host's --rates: one instance renders once per rate, one numbered file each, with
// the rate changed between renders as a host does (test bundle: output = input x Brightness).
#include "host_run.h"

#include <gtest/gtest.h>

namespace
{

using namespace end_to_end;

// Opens only to read the header's rate; 0 when the file cannot be opened.
int wavRate(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return 0;
    sf_close(file);
    return info.samplerate;
}

TEST(OfflineRates, EachRateGetsItsOwnNumberedFileOfItsLength)
{
    const std::string wav = scratchPath("out.wav");
    // Drops ".wav" so the numbered outputs are stem.1.wav, stem.2.wav and stem.3.wav, one per rate
    // in the order given.
    const std::string stem = wav.substr(0, wav.size() - 4);
    const HostRun run = render({"--signal", "dc", "--length", "0.02", "--set", "Brightness=0.6",
                                "--rates", "44100,96000,22050", "--out", wav});
    ASSERT_EQ(run.status, 0) << run.err;
    const struct
    {
        int rate;
        size_t frames;
    } passes[] = {{44100, 882}, {96000, 1920}, {22050, 441}};
    for (size_t p = 0; p < 3; ++p)
    {
        const std::string path = stem + "." + std::to_string(p + 1) + ".wav";
        SCOPED_TRACE(path);
        EXPECT_EQ(wavRate(path), passes[p].rate);
        const auto audio = readWav(path);
        ASSERT_EQ(audio.size(), 2u);
        ASSERT_EQ(audio[0].size(), passes[p].frames);
        for (const auto& channel : audio)
            for (float x : channel)
                ASSERT_FLOAT_EQ(x, 0.5f * 0.6f); // the settings hold in every render
        EXPECT_NE(run.out.find("output: " + path), std::string::npos);
    }
    EXPECT_EQ(linesStartingWith(run.out, "rendered ").size(), 3u);
    // readBytes is empty for a missing file, so this shows no file was written under the plain
    // name.
    EXPECT_EQ(readBytes(wav).size(), 0u); // no unnumbered file
}

TEST(OfflineRates, ConflictingOrMalformedRatesAreRefused)
{
    const std::string in = scratchPath("in.wav");
    // Makes a real input file so the --in case fails on the conflict with --rates, not on a
    // missing file.
    ASSERT_EQ(render({"--signal", "dc", "--frames", "64", "--out", in}).status, 0);
    const std::vector<std::vector<std::string>> refused = {
        {"--rates", "44100,96000", "--rate", "48000"},
        {"--rates", "44100", "--in", in},
        {"--rates", "44100,,96000"},
        {"--rates", "44100,500"},
        {"--rates", "44100,nan"},
        {"--rates", ""},
    };
    for (const auto& args : refused)
    {
        // args[1] is the first flag's value, labelling which case failed.
        SCOPED_TRACE(args[1]);
        const HostRun run = render(args);
        // Each refusal exits with status 2 and writes an error prefixed "offline_host: ".
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("offline_host: "), std::string::npos);
    }
}

} // namespace
