// The process road end to end: the offline host renders through the audible test bundle
// (output = input x Brightness, meter 0 = |output|, notes leave marks at their frames).
#include "host_run.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

using namespace end_to_end;

// Every expected sample in this file is kDc times the Brightness in force for that frame; for
// example, 0.5 × 0.8 gives 0.4.
constexpr float kDc = 0.5f; // the "dc" test signal

// Each channel holds `value` over frames [from, to).
void expectSpan(const std::vector<std::vector<float>>& audio, size_t from, size_t to, float value)
{
    // The caller must keep `to` within every channel's length, because nothing here checks it. A
    // failed ASSERT returns from this helper only, not from the test, so the calling test goes on
    // to its later checks.
    for (size_t c = 0; c < audio.size(); ++c)
        for (size_t i = from; i < to; ++i)
            ASSERT_FLOAT_EQ(audio[c][i], value) << "channel " << c << " frame " << i;
}

// With 512-frame blocks, the points at frames 0 and 100 both fall in block 0, and only the later
// one (0.8) applies from frame 0. So frames 0–511 are 0.5 × 0.8 = 0.4. The point at 600 lies in
// block 1, so 0.4 applies from frame 512, not 600, giving 0.5 × 0.4 = 0.2.
TEST(OfflineRender, OnlyTheLastPointOfABlockIsAppliedBeforeItsFirstFrame)
{
    const std::string wav = scratchPath("out.wav");
    const HostRun run = render({"--signal", "dc", "--frames", "1024", "--block", "512", "--auto",
                                "Brightness@0=0.2", "--auto", "Brightness@100=0.8", "--auto",
                                "Brightness@600=0.4", "--out", wav});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto audio = readWav(wav);
    ASSERT_EQ(audio.size(), 2u);
    ASSERT_EQ(audio[0].size(), 1024u);
    expectSpan(audio, 0, 512, kDc * 0.8f);
    expectSpan(audio, 512, 1024, kDc * 0.4f);
}

TEST(OfflineRender, SettingsSentInAFlushCallReachTheEffect)
{
    const std::string wav = scratchPath("out.wav");
    // The setting is sent in a flush call before any audio, so it must already be in force at
    // frame 0.
    const HostRun run = render({"--signal", "dc", "--frames", "512", "--flush", "--set",
                                "Brightness=0.6", "--out", wav, "--trace"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The trace must count exactly one change, the Brightness setting, in that flush call.
    EXPECT_NE(run.out.find("flush call with 1 parameter changes"), std::string::npos);
    // The output is 0.5 × 0.6 = 0.3, not the 0.5 × 0.25 = 0.125 that the default would give.
    expectSpan(readWav(wav), 0, 512, kDc * 0.6f); // not the default 0.25
}

TEST(OfflineRender, BypassCopiesTheInputAndWritesNoMeters)
{
    const std::string wav = scratchPath("out.wav");
    // Bypass and Brightness change in one block: both apply.
    const HostRun run =
        render({"--signal", "dc", "--frames", "1024", "--set", "Bypass=1", "--set",
                "Brightness=0.6", "--auto", "Bypass@512=0", "--trace", "--out", wav});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto audio = readWav(wav);
    // While bypassed, the output equals the input, so Brightness 0.6 has no effect yet.
    expectSpan(audio, 0, 512, kDc);
    // After Bypass@512=0, Brightness 0.6 is in force from frame 512 even though it was set during
    // the bypassed block.
    expectSpan(audio, 512, 1024, kDc * 0.6f);
    const auto blocks = tracedBlocks(run.out);
    ASSERT_EQ(blocks.size(), 2u);
    // A bypassed block gives no meter points at all; a processed block gives all five.
    EXPECT_TRUE(blocks[0].points.empty());
    EXPECT_EQ(blocks[1].points.size(), 5u);
}

// The parameter is the channel count: 1 for `--mono`, 2 for `--stereo`.
class OfflineRenderSilence : public ::testing::TestWithParam<int>
{
};

TEST_P(OfflineRenderSilence, SilentInputBlocksAreFlaggedZeroedAndUnmetered)
{
    const int channels = GetParam();
    const std::string wav = scratchPath("out.wav");
    const HostRun run = render({"--signal", "impulse", "--frames", "1536",
                                channels == 1 ? "--mono" : "--stereo", "--trace", "--out", wav});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto audio = readWav(wav);
    ASSERT_EQ(audio.size(), static_cast<size_t>(channels));
    // Frame 0 is the only non-zero output sample, scaled by the default Brightness 0.25.
    expectSpan(audio, 0, 1, 0.25f); // the impulse at the default Brightness
    expectSpan(audio, 1, 1536, 0.0f);
    const auto blocks = tracedBlocks(run.out);
    // 1536 frames make three blocks of 512. Only block 0 holds the impulse; blocks 1 and 2 are
    // silent input.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].silenceOut, 0u);
    EXPECT_EQ(blocks[0].points.size(), 5u);
    for (size_t b = 1; b < blocks.size(); ++b)
    {
        // silenceOut has one bit per channel, so a fully silent block is (1 << channels) − 1: 1
        // for mono and 3 for stereo.
        EXPECT_EQ(blocks[b].silenceOut, (1ull << channels) - 1) << "block " << b;
        EXPECT_TRUE(blocks[b].points.empty()) << "block " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, OfflineRenderSilence, ::testing::Values(1, 2));

TEST(OfflineRender, NotesArriveAtTheirOwnFrames)
{
    const std::string wav = scratchPath("out.wav");
    // Brightness=0 zeroes the dc signal, so only the note marks remain in the output.
    const HostRun run =
        render({"--signal", "dc", "--frames", "1024", "--set", "Brightness=0", "--midi",
                "10:0x90:64:100", "--midi", "10:0x90:32:100",         // two at one frame
                "--midi", "600:0x80:64:0", "--midi", "700:0x91:16:0", // off; on with velocity 0
                "--out", wav});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto audio = readWav(wav);
    ASSERT_EQ(audio.size(), 2u);
    for (size_t i = 0; i < 1024; ++i)
    {
        float expected = 0.0f;
        // Two note-ons at frame 10 add their pitches: (64 + 32) / 128 = 0.75.
        if (i == 10)
            expected = (64 + 32) / 128.0f;
        else if (i == 600)
            expected = -64 / 128.0f;
        else if (i == 700)
            expected = -16 / 128.0f;
        // Only channel 0 is checked for the marks.
        ASSERT_FLOAT_EQ(audio[0][i], expected) << "frame " << i;
    }
}

TEST(OfflineRender, MetersGiveOnePointPerBlockAtOffsetZero)
{
    // No `--out` is given: this test reads only the traced meter points.
    const HostRun run =
        render({"--signal", "dc", "--frames", "1024", "--set", "Brightness=0.5", "--trace"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto blocks = tracedBlocks(run.out);
    ASSERT_EQ(blocks.size(), 2u);
    for (const TracedBlock& block : blocks)
    {
        // Each block carries the five meters, IDs 0x76 to 0x7A, every one at offset 0.
        ASSERT_EQ(block.points.size(), 5u);
        // Meter 0 is |output| = 0.5 × 0.5 = 0.25, printed with six decimals.
        EXPECT_EQ(block.points[0], "0x00000076 offset 0 value 0.250000");
        for (unsigned m = 0; m < 5; ++m)
        {
            // The longest prefix, "0x%08X offset 0 ", takes 20 characters plus the terminator, so
            // 32 bytes is enough.
            char prefix[32];
            std::snprintf(prefix, sizeof prefix, "0x%08X offset 0 ", 0x76 + m);
            // rfind(prefix, 0) == 0 checks that the point starts with the prefix.
            EXPECT_EQ(block.points[m].rfind(prefix, 0), 0u) << block.points[m];
        }
    }
}

TEST(OfflineRender, MidiControllersFollowThePluginsMapping)
{
    static const struct
    {
        const char* message;
        const char* answer;
    } kCases[] = {
        {"0:0xB0:1:127", "controller 1 -> parameter 0x00000801"},
        {"1:0xB0:7:127", "controller 7 -> parameter 0x00000802"},
        {"2:0xB3:10:127", "controller 10 -> parameter 0x00000803"}, // any channel
        {"3:0xB0:11:127", "controller 11 -> parameter 0x00000804"},
        {"4:0xB0:64:127", "controller 64 -> parameter 0x00000805"},
        {"5:0xB0:123:0", "controller 123 -> parameter 0x00000807"},
        {"6:0xD0:127", "controller 128 -> parameter 0x00000806"},
        {"7:0xE0:0:64", "controller 129 -> parameter 0x00000800"},
        {"8:0xB0:74:127", "controller 74 -> parameter 0x00000075"}, // Brightness
        {"9:0xB0:75:127", "controller 75 -> not mapped"},
    };
    // The events sit at frames 0–9, so all ten fall inside these 64 frames.
    std::vector<std::string> args = {"--signal", "dc", "--frames", "64", "--trace"};
    for (const auto& c : kCases)
        args.insert(args.end(), {"--midi", c.message});
    const HostRun run = render(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = linesStartingWith(run.out, "midi frame ");
    // The trace must give one "midi frame " line per event, unmapped ones included, in the order
    // of kCases, since their frames rise 0 to 9.
    ASSERT_EQ(lines.size(), std::size(kCases));
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(kCases[i].answer), std::string::npos) << lines[i];
}

TEST(OfflineRender, MappedControllersReachTheEffectAtTheirBlock)
{
    const std::string wav = scratchPath("out.wav");
    // Controller 7 at frame 100 falls in block 0 and does not change Brightness. Controller 74
    // (Brightness) at frame 700 falls in block 1.
    const HostRun run = render({"--signal", "dc", "--frames", "1024", "--midi", "700:0xB0:74:127",
                                "--midi", "100:0xB0:7:127", "--trace", "--out", wav});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto audio = readWav(wav);
    expectSpan(audio, 0, 512, kDc * 0.25f);
    // Value 127 takes Brightness to 1.0 from frame 512, the start of the block holding frame 700.
    expectSpan(audio, 512, 1024, kDc * 1.0f); // Brightness from the block's start
    const auto blocks = tracedBlocks(run.out);
    ASSERT_EQ(blocks.size(), 2u);
    ASSERT_EQ(blocks[0].points.size(), 5u);
    // Meters 1 and 2 of block 0 report that block's controller event, as number / 128 and value /
    // 128: 7 / 128 = 0.0546875 and 127 / 128 = 0.9921875.
    EXPECT_EQ(blocks[0].points[1], "0x00000077 offset 0 value 0.054688"); // controller 7 / 128
    EXPECT_EQ(blocks[0].points[2], "0x00000078 offset 0 value 0.992188"); // its value 127 / 128
}

} // namespace
