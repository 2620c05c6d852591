// Sample-rate changes within one instance of the real bundle (the offline host's --rates), and
// the time-based stages keeping their durations in seconds at every rate.
#include "product_run.h"

#include <gtest/gtest.h>

namespace
{

using namespace end_to_end;

// Every stage on, both delays short enough to echo within the render. No smoothed control:
// the settings go to every render, and one already at its value does not glide.
const Args kEverythingOn = {"--set-plain", "Dist Off/On=1",
                            "--set-plain", "EQ5 OffOn=1",
                            "--set-plain", "Phaser OffOn=1",
                            "--set-plain", "Flanger OffOn=1",
                            "--set-plain", "ChorusOffOn=1",
                            "--set-plain", "Vibrato OffOn=1",
                            "--set-plain", "TD OffOn=1",
                            "--set-plain", "TD Delay mSec=30",
                            "--set-plain", "Reverb Off/ON=1",
                            "--set-plain", "Compressor Off/On=1",
                            "--set-plain", "Ratio=4",
                            "--set-plain", "Threshold=-30",
                            "--set-plain", "SC Filter Off/On=1",
                            "--set-plain", "TremoloOffOn=1",
                            "--set-plain", "DelayOffOn=1",
                            "--set-plain", "Delay=20",
                            "--set-plain", "Width=0.4"};

class ProductRates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!productBuilt())
            GTEST_SKIP() << "the product bundle is not built";
    }

    // One offline-host run; the WAV files of a --rates run are read in order.
    static std::vector<Audio> renderRates(const std::string& name, Args args, size_t passes)
    {
        const std::string wav = scratchPath(name + ".wav");
        args.insert(args.begin(), {"render", PRODUCT_BUNDLE});
        args.insert(args.end(), {"--out", wav});
        const HostRun run = runHost(args);
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<Audio> audio;
        if (passes == 0)
            audio.push_back(readWav(wav));
        for (size_t p = 1; p <= passes; ++p)
        {
            const std::string stem = wav.substr(0, wav.size() - 4);
            audio.push_back(readWav(stem + "." + std::to_string(p) + ".wav"));
        }
        return audio;
    }
};

TEST_F(ProductRates, ARateRoundTripRendersAsFreshInstancesDo)
{
    for (const char* engine : {"FullEco=0", "FullEco=1"})
    {
        SCOPED_TRACE(engine);
        Args settings = kEverythingOn;
        settings.insert(settings.end(), {"--set-plain", engine, "--signal", "pluck", "--frames",
                                         "6000", "--block", "256"});
        Args roundTrip = settings;
        roundTrip.insert(roundTrip.end(), {"--rates", "44100,96000,44100"});
        const std::vector<Audio> passes = renderRates("round", roundTrip, 3);
        ASSERT_EQ(passes.size(), 3u);

        for (const char* rate : {"44100", "96000"})
        {
            Args fresh = settings;
            fresh.insert(fresh.end(), {"--rate", rate});
            const Audio single = renderRates(std::string("fresh") + rate, fresh, 0)[0];
            ASSERT_EQ(single.size(), 2u);
            ASSERT_TRUE(finiteAndBounded(single, 64.0f));
            EXPECT_GT(energy(single), 1e-3);
            if (rate[0] == '4')
            {
                EXPECT_EQ(passes[0], single);
                EXPECT_EQ(passes[2], single); // nothing of the 96 kHz render is left
            }
            else
                EXPECT_EQ(passes[1], single);
        }
    }
}

TEST_F(ProductRates, TremoloPeriodIsAFifthOfASecondAtEveryRate)
{
    // "Effects" with only the tremolo: a constant input comes out as 0.5 times its gain.
    const std::vector<Audio> passes = renderRates(
        "tremolo",
        {"--signal", "dc", "--length", "0.5", "--set-plain", "Power=2", "--set-plain",
         "TremoloOffOn=1", "--set-plain", "ModDepth=100", "--rates", "44100,48000,96000"},
        3);
    const size_t rates[] = {44100, 48000, 96000};
    for (size_t p = 0; p < 3; ++p)
    {
        SCOPED_TRACE(rates[p]);
        ASSERT_EQ(passes[p].size(), 2u);
        const std::vector<float>& out = passes[p][0];
        ASSERT_EQ(out.size(), rates[p] / 2);
        const size_t period = rates[p] / 5;
        double halfPeriodChange = 0.0;
        for (size_t i = 0; i + period < out.size(); ++i)
        {
            ASSERT_NEAR(out[i + period], out[i], 1e-3) << i;
            halfPeriodChange =
                std::max(halfPeriodChange, double(std::fabs(out[i + period / 2] - out[i])));
        }
        EXPECT_GT(halfPeriodChange, 0.4); // full depth swings the 0.5 input between 0 and 0.5
    }
}

// Where the impulse response of the reverb alone has fallen 40 dB below its peak, in seconds.
double reverbDecaySeconds(const std::vector<float>& out, double rate)
{
    float peak = 0.0f;
    for (float x : out)
        peak = std::max(peak, std::fabs(x));
    size_t last = 0;
    for (size_t i = 0; i < out.size(); ++i)
        if (std::fabs(out[i]) > 0.01f * peak)
            last = i;
    return last / rate;
}

TEST_F(ProductRates, ReverbDecaysInTheSameTimeAtEveryRate)
{
    const std::vector<Audio> passes = renderRates(
        "reverb",
        {"--signal", "impulse", "--length", "1", "--set-plain", "Power=2", "--set-plain",
         "Reverb Off/ON=1", "--set-plain", "Rev Wet Level=1", "--rates", "44100,96000"},
        2);
    ASSERT_EQ(passes.size(), 2u);
    const double at44 = reverbDecaySeconds(passes[0][0], 44100.0);
    const double at96 = reverbDecaySeconds(passes[1][0], 96000.0);
    EXPECT_GT(at44, 0.1);
    EXPECT_LT(at44, 0.9);
    EXPECT_NEAR(at96, at44, 0.05 * at44);
}

} // namespace
