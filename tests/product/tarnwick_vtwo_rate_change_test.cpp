// A new sample rate after audio has run: nothing of the earlier audio sounds afterwards, and the
// same rate again keeps the running state.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

TEST(TarnwickVTwoRateChange, TheSameRateAgainKeepsTheEnginesRunningState)
{
    const std::vector<double> noise = probeNoise(2048, 0.5);
    auto fresh = everyStageOn(48000);
    auto used = everyStageOn(48000);
    render(*used, noise);
    used->prepareForProcessing();
    EXPECT_NE(render(*used, noise), render(*fresh, noise));
}

} // namespace
