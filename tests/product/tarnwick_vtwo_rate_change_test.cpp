// A preparation after audio has run, at a new sample rate or the same one: nothing of the earlier
// audio sounds afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/memory_use.h"
#include "tarnwick_vtwo_probe.h"

namespace
{

std::unique_ptr<CTarnwickVTwo> everyStageOn(int rate)
{
    auto effect = std::make_unique<CTarnwickVTwo>();
    effect->initialize();
    CTarnwickVTwo& fx = *effect;
    for (uint32_t* on :
         {&fx.m_uDistOffOn, &fx.m_uEQ5OffOn, &fx.m_uPhaserOffOn, &fx.m_uFlangerOffOn,
          &fx.m_uChorusOffOn, &fx.m_uVibratoOffOn, &fx.m_uTDOffOn, &fx.m_uReverbOffOn,
          &fx.m_uCompressorOffOn, &fx.m_uTremoloOffOn, &fx.m_uDelayOffOn})
        *on = 1;
    fx.m_fTDDelaymSec = 30.0f;
    fx.sampleRate = rate;
    fx.prepareForProcessing();
    return effect;
}

std::vector<float> render(CTarnwickVTwo& fx, const std::vector<double>& input)
{
    std::vector<float> out;
    for (size_t n = 0; n < input.size(); ++n)
    {
        const float in[2] = {float(input[n]), float(-0.5 * input[n])};
        float frame[2] = {};
        fx.processFrame(in, frame, 2, 2);
        out.insert(out.end(), frame, frame + 2);
    }
    return out;
}

TEST(TarnwickVTwoRateChange, AudioBeforeARateChangeLeavesNothingBehind)
{
    const std::vector<double> noise = probeNoise(4096, 0.5);
    for (uint32_t fullEco : {0u, 1u})
    {
        SCOPED_TRACE(fullEco);
        auto fresh = everyStageOn(44100);
        auto used = everyStageOn(44100);
        fresh->m_ufulleco = used->m_ufulleco = fullEco;
        render(*used, noise);
        used->sampleRate = 96000;
        used->prepareForProcessing();
        render(*used, noise);
        used->sampleRate = 44100;
        used->prepareForProcessing();
        EXPECT_EQ(render(*used, noise), render(*fresh, noise));
    }
}

TEST(TarnwickVTwoRateChange, AudioBeforeAPreparationAtTheSameRateLeavesNothingBehind)
{
    const std::vector<double> noise = probeNoise(2048, 0.5);
    auto fresh = everyStageOn(48000);
    auto used = everyStageOn(48000);
    render(*used, noise);
    used->prepareForProcessing();
    EXPECT_EQ(render(*used, noise), render(*fresh, noise));
}

// Preparing for another rate than the framework's renews every object; what the old ones held
// goes back to the system, and every line is sized for the new rate: one instance stays within
// 20 MB resident at 48 kHz.
TEST(TarnwickVTwoRateChange, AnInstancePreparedAt48kHzStaysWithin20MBResident)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator keeps freed memory in quarantine";
#endif
    constexpr long long kBudget = 20LL * 1024 * 1024;
    const long long before = residentBytes();
    auto effect = std::make_unique<CTarnwickVTwo>();
    effect->initialize();
    effect->sampleRate = 48000;
    effect->prepareForProcessing();
    effect->prepareForProcessing(); // a host sets up, then activates
    EXPECT_LE(residentBytes() - before, kBudget);
}

// The renewal for a new rate builds the new objects in the memory of the old ones: preparing at
// 48 kHz adds no more resident memory than its lines' longer two seconds.
TEST(TarnwickVTwoRateChange, ARenewalTakesTheMemoryOfTheObjectsItReplaces)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator keeps freed memory in quarantine";
#endif
    // Two stereo lines of 16 bytes a sample, six modulated and two multi-tap lines of 8, each of
    // two seconds; the reverbs' rings grow by a few pages.
    constexpr long long kLinesGrowth = 2LL * (48000 - 44100) * (2 * 16 + 8 * 8);
    constexpr long long kSlack = 512 * 1024; // the rings, and code run for the first time
    auto effect = std::make_unique<CTarnwickVTwo>();
    effect->initialize();
    effect->sampleRate = 48000;
    const long long before = residentBytes();
    effect->prepareForProcessing();
    EXPECT_LE(residentBytes() - before, kLinesGrowth + kSlack);
}

} // namespace
