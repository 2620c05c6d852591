// One minute of loud noise through the whole chain with every gain, feedback and level control at
// its maximum, every stage on and the highest-gain model: finite and bounded throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "product/tarnwick_vtwo.h"

namespace
{

constexpr int kRate = 44100;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSeconds = 30; // the sanitizers run the chain several times slower
#else
constexpr int kSeconds = 60;
#endif
constexpr int kWindowSeconds = 6;

// Controls that scale the signal or feed it back.
const char* const kGainsFeedbacksAndLevels[] = {"Trim",
                                                "Overdrive",
                                                "Gain",
                                                "Volume",
                                                "PA Push",
                                                "CabVolL",
                                                "CabVolR",
                                                "Feedback",
                                                "WetLevel",
                                                "ModDepth",
                                                "Ch Wet Dry Mix",
                                                "Det Gain",
                                                "OutputGain",
                                                "LG1",
                                                "LG2",
                                                "MG1",
                                                "MG2",
                                                "MG3",
                                                "HG1",
                                                "HG2",
                                                "HG3",
                                                "XG1",
                                                "XG2",
                                                "XG3",
                                                "XG4",
                                                "Dist Gain",
                                                "Dist Volume",
                                                "Phaser Intensity",
                                                "Phaser Wet/Dry",
                                                "63",
                                                "216",
                                                "750",
                                                "2600",
                                                "9000",
                                                "EQ5 Gain",
                                                "Flanger Feedback",
                                                "Chorus Feedback",
                                                "TD Gain",
                                                "TD Feedback",
                                                "TD Wet",
                                                "Reverb Time",
                                                "Rev Wet Level",
                                                "Rev Gain"};

const char* const kStageSwitches[] = {"Dist Off/On",   "EQ5 OffOn",     "Phaser OffOn",
                                      "Flanger OffOn", "ChorusOffOn",   "Vibrato OffOn",
                                      "TD OffOn",      "Reverb Off/ON", "Compressor Off/On",
                                      "TremoloOffOn",  "DelayOffOn",    "SC Filter Off/On"};

int indexOf(const CTarnwickVTwo& fx, const char* name)
{
    for (int i = 0; i < fx.controlCount; ++i)
        if (fx.controlTable[i] && std::strcmp(fx.controlTable[i]->displayName, name) == 0)
            return i;
    ADD_FAILURE() << "no control " << name;
    return 0;
}

TEST(TarnwickVTwoStability, AMinuteOfNoiseAtEveryMaximumStaysFiniteAndBounded)
{
    auto effect = std::make_unique<CTarnwickVTwo>();
    CTarnwickVTwo& fx = *effect;
    fx.initialize();
    fx.sampleRate = kRate;
    fx.prepareForProcessing();
    for (const char* name : kGainsFeedbacksAndLevels)
        fx.setControlNormalized(uint32_t(indexOf(fx, name)), 1.0f, true);
    for (const char* name : kStageSwitches)
        fx.setControlValue(uint32_t(indexOf(fx, name)), 1.0f);
    fx.setControlValue(uint32_t(indexOf(fx, "AmpModel")), 3.0f);
    fx.setControlValue(uint32_t(indexOf(fx, "Width")), 0.65f);
    ASSERT_EQ(fx.m_fTDFeedback_pct, 100.0f);
    ASSERT_EQ(fx.m_fXG4, 1.0f);
    ASSERT_EQ(fx.m_uAmpModel, 3u);

    std::mt19937 generator(3);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> peaks(kSeconds / kWindowSeconds, 0.0f);
    for (int n = 0; n < kSeconds * kRate; ++n)
    {
        const float in[2] = {uniform(generator), uniform(generator)};
        float out[2] = {};
        fx.processFrame(in, out, 2, 2);
        ASSERT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1])) << "frame " << n;
        float& peak = peaks[size_t(n / (kWindowSeconds * kRate))];
        peak = std::max({peak, std::fabs(out[0]), std::fabs(out[1])});
    }
    std::string trace = "peaks per " + std::to_string(kWindowSeconds) + " s:";
    for (float peak : peaks)
        trace += " " + std::to_string(peak);
    SCOPED_TRACE(trace);
    EXPECT_GT(peaks.front(), 0.0f);
    // The largest gains multiply by design (about 1.5e4 at the peak, flat over the minute); a
    // runaway would pass these within seconds.
    EXPECT_LT(peaks.back(), 1e5f);
    EXPECT_LT(peaks.back(), 2.0f * peaks[peaks.size() / 2]);
}

} // namespace
