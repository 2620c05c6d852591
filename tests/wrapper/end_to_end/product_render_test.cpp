// The real bundle renders through the offline host: finite sound at every block size and
// sample rate, independent of the block size, and a saved state renders the same in a fresh
// instance.
#include "host_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace end_to_end;
using Audio = std::vector<std::vector<float>>;
using Args = std::vector<std::string>;

// Every render in this file is this many frames long; the checks below pass 4800 to expectAudible
// literally, so a change here must be made there too.
constexpr const char* kFrames = "4800";

// Drive pedal, a higher-gain model, stereo width and the time-based effects on.
const Args kEffectsOn = {"--set-plain", "AmpModel=2",      "--set-plain", "Dist Off/On=1",
                         "--set-plain", "Dist Gain=0.3",   "--set-plain", "Width=0.5",
                         "--set-plain", "ChorusOffOn=1",   "--set-plain", "DelayOffOn=1",
                         "--set-plain", "Delay=20",        "--set-plain", "Feedback=60",
                         "--set-plain", "Reverb Off/ON=1", "--set-plain", "Rev Wet Level=0.5",
                         "--set-plain", "TremoloOffOn=1",  "--set-plain", "EQ5 OffOn=1"};

class ProductRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty PRODUCT_BUNDLE means the bundle was not built, so each test is skipped instead
        // of running the host on nothing.
        if (std::string(PRODUCT_BUNDLE).empty())
            GTEST_SKIP() << "the product bundle is not built";
    }

    // Renders the plucked chord through the bundle into `name`.wav and reads it back.
    static Audio renderProduct(const std::string& name, const Args& extra)
    {
        const std::string wav = scratchPath(name + ".wav");
        // The fixed arguments come first and `extra` is appended after --out; renders that reuse a
        // name overwrite the same file, which is fine because each one is read back straight away.
        Args args = {"render", PRODUCT_BUNDLE, "--signal", "pluck", "--out", wav};
        args.insert(args.end(), extra.begin(), extra.end());
        const HostRun run = runHost(args);
        // A non-zero exit status is recorded without stopping the test, and the WAV file is still
        // read back.
        EXPECT_EQ(run.status, 0) << run.err;
        return readWav(wav);
    }
};

// Every sample finite, some sound, and no runaway level.
void expectAudible(const Audio& audio, size_t channels, size_t frames)
{
    // ASSERT_* inside this void helper returns from the helper only, so the calling test carries
    // on after a failure here.
    ASSERT_EQ(audio.size(), channels);
    float peak = 0.0f;
    for (const auto& channel : audio)
    {
        ASSERT_EQ(channel.size(), frames);
        for (size_t i = 0; i < channel.size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(channel[i])) << "frame " << i;
            peak = std::fmax(peak, std::fabs(channel[i]));
        }
    }
    // The peak must be above 1e-4 so the render is not silent, and below 16 so no stage has run
    // away.
    EXPECT_GT(peak, 1e-4f);
    EXPECT_LT(peak, 16.0f);
}

TEST_F(ProductRender, EveryBlockSizeRendersTheSameFiniteSound)
{
    Audio defaults;
    for (const Args& setting : {Args{}, kEffectsOn})
    {
        SCOPED_TRACE(setting.empty() ? "defaults" : "effects on");
        Audio reference;
        // Block 512 is rendered first and becomes the reference; the sizes 1, 32 and 4096 must
        // then match it sample for sample.
        for (const char* block : {"512", "1", "32", "4096"})
        {
            SCOPED_TRACE(std::string("block ") + block);
            Args args = setting;
            args.insert(args.end(), {"--frames", kFrames, "--block", block});
            const Audio audio = renderProduct(std::string("block") + block, args);
            expectAudible(audio, 2, 4800);
            if (reference.empty())
                reference = audio;
            else
                ASSERT_EQ(audio, reference); // the chain runs frame by frame
        }
        // Args{} runs first, so `defaults` holds the plain render, and the effects pass must come
        // out different from it.
        if (defaults.empty())
            defaults = reference;
        else
            EXPECT_NE(reference, defaults); // the settings took effect
    }
}

TEST_F(ProductRender, EveryRateAndLayoutRendersFiniteSound)
{
    for (const char* rate : {"44100", "48000", "96000"})
        for (const char* layout : {"--stereo", "--mono"})
        {
            SCOPED_TRACE(std::string(rate) + " Hz " + layout);
            Args args = kEffectsOn;
            args.insert(args.end(), {"--frames", kFrames, "--rate", rate, layout});
            // Index 2 is 's' in "--stereo" and 'm' in "--mono", so stereo expects 2 channels and
            // mono expects 1.
            expectAudible(renderProduct("rate", args), layout[2] == 's' ? 2 : 1, 4800);
        }
}

TEST_F(ProductRender, AStateSavedInOneInstanceRendersTheSameInAFreshOne)
{
    const std::string saved = scratchPath("saved.state");
    const std::string resaved = scratchPath("resaved.state");
    Args first = kEffectsOn;
    // This instance renders and then saves its state; a second host run loads that state, renders
    // and saves it again.
    first.insert(first.end(), {"--flush", "--frames", kFrames, "--save-state", saved});
    const Audio original = renderProduct("original", first);
    expectAudible(original, 2, 4800);

    const Audio restored = renderProduct(
        "restored", {"--load-state", saved, "--frames", kFrames, "--save-state", resaved});
    EXPECT_EQ(restored, original);
    // Saving the loaded state again gives back the same bytes, so a load followed by a save loses
    // nothing.
    EXPECT_EQ(readBytes(resaved), readBytes(saved));
}

TEST_F(ProductRender, AStateSavedAtAnotherRateRendersAsTheSettingsThemselves)
{
    const std::string at96 = scratchPath("96k.state");
    Args saving = kEffectsOn;
    // Only the saved state matters from this run, so 256 frames are enough and the audio is
    // ignored.
    saving.insert(saving.end(), {"--rate", "96000", "--frames", "256", "--save-state", at96});
    renderProduct("saving", saving);

    Args direct = kEffectsOn;
    direct.insert(direct.end(), {"--flush", "--rate", "44100", "--frames", kFrames});
    const Audio set = renderProduct("set", direct);
    const Audio restored =
        renderProduct("restored", {"--load-state", at96, "--rate", "44100", "--frames", kFrames});
    expectAudible(restored, 2, 4800);
    // The state restored at 44.1 kHz must render exactly as the same settings given directly, so
    // the state keeps nothing of the 96 kHz run.
    EXPECT_EQ(restored, set);
}

} // namespace
