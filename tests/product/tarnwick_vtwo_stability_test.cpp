// One minute of loud noise through the whole chain with every gain, feedback and level control at
// its maximum, every stage on and the highest-gain model: finite and bounded throughout. Every
// control at its maximum: the loops settle within ten seconds at every rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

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

// Every control at its maximum except Power (On is its minimum): the economy engine in mono, the
// slowest loops (a one-second echo at 99 %, the multi-tap delay at 100 %) and the largest levels.
std::unique_ptr<CTarnwickVTwo> everyControlAtItsMaximum(int rate)
{
    auto effect = std::make_unique<CTarnwickVTwo>();
    effect->initialize();
    effect->sampleRate = rate;
    effect->prepareForProcessing();
    const int power = indexOf(*effect, "Power");
    for (int i = 0; i < effect->controlCount; ++i)
        if (i != power)
            effect->setControlNormalized(uint32_t(i), 1.0f, true);
    return effect;
}

// Peak and energy of the output over each ten seconds of a minute of uniform noise in
// [-amplitude, amplitude] plus an offset on both channels, fed as a host does: runs while the
// effect takes them.
struct Windows
{
    std::vector<double> peak, energy;
};

Windows renderAMinuteOfNoise(CTarnwickVTwo& fx, int rate, float amplitude = 1.0f,
                             float offset = 0.0f)
{
    constexpr int kRun = 256;
    constexpr int kWindows = 6;
    Windows w{std::vector<double>(kWindows, 0.0), std::vector<double>(kWindows, 0.0)};
    std::mt19937 generator(2);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> in[2] = {std::vector<float>(kRun), std::vector<float>(kRun)};
    std::vector<float> out[2] = {std::vector<float>(kRun), std::vector<float>(kRun)};
    const float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    const long total = 60L * rate;
    for (long first = 0; first < total; first += kRun)
    {
        for (int i = 0; i < kRun; ++i)
            for (auto& channel : in)
                channel[size_t(i)] = offset + amplitude * uniform(generator);
        FrameRun run;
        run.inputs = inputs;
        run.outputs = outputs;
        run.channelCount = 2;
        run.frameCount = kRun;
        if (fx.processFrameRun(run) == 0)
            for (int i = 0; i < kRun; ++i)
            {
                const float frameIn[2] = {in[0][size_t(i)], in[1][size_t(i)]};
                float frameOut[2];
                fx.processFrame(frameIn, frameOut, 2, 2);
                out[0][size_t(i)] = frameOut[0];
                out[1][size_t(i)] = frameOut[1];
            }
        const size_t window = size_t(first / (10L * rate));
        for (const auto& channel : out)
            for (float y : channel)
            {
                EXPECT_TRUE(std::isfinite(y)) << "frame " << first;
                EXPECT_FALSE(y != 0.0f && std::fabs(y) < FLT_MIN) << "frame " << first;
                w.peak[window] = std::max(w.peak[window], double(std::fabs(y)));
                w.energy[window] += double(y) * y;
            }
        if (::testing::Test::HasFailure())
            break;
    }
    return w;
}

class TarnwickVTwoSettling : public ::testing::TestWithParam<int>
{
};

// Seconds 50-60 peak no higher than 1.1 times seconds 10-20. The window peaks of a steady output
// still differ by up to about 10 % between noise sequences, so the sequence is fixed; the level
// (RMS) shows the settling with little spread.
TEST_P(TarnwickVTwoSettling, EveryControlAtItsMaximumSettlesWithinTenSeconds)
{
    const int rate = GetParam();
    auto effect = everyControlAtItsMaximum(rate);
    ASSERT_EQ(effect->m_fFeedback, 99.0f);
    ASSERT_EQ(effect->m_fDelayMSec, 1000.0f);
    ASSERT_EQ(effect->m_uPower, uint32_t(CTarnwickVTwo::kPowerOn));
    const Windows w = renderAMinuteOfNoise(*effect, rate);
    SCOPED_TRACE(testing::Message() << "peaks " << w.peak[1] << " then " << w.peak[5] << ", RMS "
                                    << std::sqrt(w.energy[1] / (20.0 * rate)) << " then "
                                    << std::sqrt(w.energy[5] / (20.0 * rate)));
    EXPECT_GT(w.peak[1], 1.0);
    EXPECT_LE(w.peak[5], 1.1 * w.peak[1]);
    EXPECT_LE(w.energy[5], 1.05 * w.energy[1]);
}

INSTANTIATE_TEST_SUITE_P(HostRates, TarnwickVTwoSettling, ::testing::Values(44100, 48000, 96000),
                         [](const testing::TestParamInfo<int>& info)
                         { return std::to_string(info.param) + "Hz"; });

// The slowest loop of each block at settings short of every maximum: each used to build up for
// half a minute or more under a steady input (an offset, or loud noise into a driven engine for
// its echo, as the engine blocks offsets); bounded, each is steady after ten seconds. Below full
// scale a slow loop still builds up as its recurrence says.
struct SlowLoop
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings; // display name, plain value
    float amplitude, offset;
};

void PrintTo(const SlowLoop& loop, std::ostream* os)
{
    *os << loop.name;
}

class TarnwickVTwoSlowLoops : public ::testing::TestWithParam<SlowLoop>
{
};

TEST_P(TarnwickVTwoSlowLoops, SettleWithinTenSeconds)
{
    constexpr int kRate = 48000;
    auto effect = std::make_unique<CTarnwickVTwo>();
    CTarnwickVTwo& fx = *effect;
    fx.initialize();
    fx.sampleRate = kRate;
    fx.prepareForProcessing();
    for (const auto& [name, value] : GetParam().settings)
        fx.setControlValue(uint32_t(indexOf(fx, name)), value);
    const Windows w = renderAMinuteOfNoise(fx, kRate, GetParam().amplitude, GetParam().offset);
    SCOPED_TRACE(testing::Message() << "RMS " << std::sqrt(w.energy[1] / (20.0 * kRate)) << " then "
                                    << std::sqrt(w.energy[5] / (20.0 * kRate)));
    EXPECT_GT(w.peak[1], 0.0);
    EXPECT_LE(w.peak[5], 1.1 * w.peak[1]);
    EXPECT_NEAR(w.energy[5] / w.energy[1], 1.0, 0.02);
}

const SlowLoop kSlowLoops[] = {
    {"MultiTapJustBelowItsLimit",
     {{"Power", 2.0f}, {"TD OffOn", 1.0f}, {"TD Feedback", 61.5f}, {"TD Delay mSec", 2000.0f}},
     0.1f,
     0.05f},
    {"PhaserWithEveryStageLowest",
     {{"Power", 2.0f},
      {"Phaser OffOn", 1.0f},
      {"Phaser Intensity", 99.0f},
      {"Phaser Wet/Dry", 99.0f},
      {"Phaser Depth", 0.0f},
      {"Lower FMult", 1.0f},
      {"Phaser Spread", 0.0f}},
     0.1f,
     0.05f},
    {"DrivenFullEngineEchoAtOneSecond",
     {{"Gain", 1.0f},
      {"Trim", 4.0f},
      {"DelayOffOn", 1.0f},
      {"Delay", 1000.0f},
      {"Feedback", -99.0f},
      {"WetLevel", 99.0f}},
     1.0f,
     0.0f},
};

INSTANTIATE_TEST_SUITE_P(Settings, TarnwickVTwoSlowLoops, ::testing::ValuesIn(kSlowLoops),
                         [](const testing::TestParamInfo<SlowLoop>& info)
                         { return std::string(info.param.name); });

} // namespace
