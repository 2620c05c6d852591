// The amplifier engines in the chain: which one runs, what reaches them, the levels around them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "tarnwick_vtwo_probe.h"

namespace
{

constexpr int kRate = 44100;
constexpr int kFrames = 4096;

std::unique_ptr<CTarnwickVTwo> preparedEffect(const std::function<void(CTarnwickVTwo&)>& setUp)
{
    auto effect = std::make_unique<CTarnwickVTwo>();
    effect->initialize();
    setUp(*effect);
    effect->sampleRate = kRate;
    effect->prepareForProcessing();
    return effect;
}

// Renders a guitar-like tone (left) and an unrelated one (right) through the effect.
std::vector<float> render(CTarnwickVTwo& effect, uint32_t channels = 2, float rightScale = 1.0f)
{
    std::vector<float> out;
    for (int n = 0; n < kFrames; ++n)
    {
        const float in[2] = {float(0.3 * std::sin(2.0 * M_PI * 196.0 * n / kRate)),
                             rightScale * float(0.2 * std::sin(2.0 * M_PI * 523.0 * n / kRate))};
        float frame[2] = {};
        effect.processFrame(in, frame, channels, channels);
        out.push_back(frame[0]);
        out.push_back(channels == 2 ? frame[1] : 0.0f);
    }
    return out;
}

TEST(TarnwickVTwoEngine, OnModeRunsTheSelectedEngineAndEffectsModePassesItOver)
{
    auto full = preparedEffect([](CTarnwickVTwo&) {});
    auto eco = preparedEffect([](CTarnwickVTwo& e) { e.m_ufulleco = CTarnwickVTwo::kEco; });
    auto effects =
        preparedEffect([](CTarnwickVTwo& e) { e.m_uPower = CTarnwickVTwo::kPowerEffects; });
    const std::vector<float> fullOut = render(*full);
    const std::vector<float> ecoOut = render(*eco);
    const std::vector<float> effectsOut = render(*effects);
    EXPECT_NE(fullOut, ecoOut);
    EXPECT_NE(fullOut, effectsOut);
    double energy = 0.0;
    for (float y : fullOut)
    {
        ASSERT_TRUE(std::isfinite(y));
        energy += double(y) * y;
    }
    EXPECT_GT(energy, 1e-6);
}

TEST(TarnwickVTwoEngine, MonoModeNeverHearsTheSecondInput)
{
    for (uint32_t leftRight : {0u, 1u})
    {
        auto a = preparedEffect(
            [&](CTarnwickVTwo& e)
            {
                e.m_uStereoMono = CTarnwickVTwo::kMono;
                e.m_uLeftRight = leftRight;
            });
        auto b = preparedEffect(
            [&](CTarnwickVTwo& e)
            {
                e.m_uStereoMono = CTarnwickVTwo::kMono;
                e.m_uLeftRight = leftRight;
            });
        EXPECT_EQ(render(*a, 2, 1.0f), render(*b, 2, -3.0f)) << leftRight;
    }
}

TEST(TarnwickVTwoEngine, EconomyEngineInStereoFollowsTheLeftInput)
{
    auto a = preparedEffect([](CTarnwickVTwo& e) { e.m_ufulleco = CTarnwickVTwo::kEco; });
    auto b = preparedEffect([](CTarnwickVTwo& e) { e.m_ufulleco = CTarnwickVTwo::kEco; });
    EXPECT_EQ(render(*a, 2, 1.0f), render(*b, 2, 0.0f));
}

// The engines apply the levels and the chain applies them again: level 2 gives 4 times.
TEST(TarnwickVTwoEngine, LevelsApplyTwiceOnTheEnginePath)
{
    auto unit = preparedEffect([](CTarnwickVTwo&) {});
    auto doubled = preparedEffect([](CTarnwickVTwo& e) { e.m_fCabVolL = e.m_fCabVolR = 2.0f; });
    const std::vector<float> a = render(*unit);
    const std::vector<float> b = render(*doubled);
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(b[i], 4.0f * a[i], 1e-6f * (1.0f + std::fabs(b[i]))) << i;
}

TEST(TarnwickVTwoEngine, TheIdleEngineStandsStill)
{
    auto switched = preparedEffect([](CTarnwickVTwo& e) { e.m_ufulleco = CTarnwickVTwo::kEco; });
    render(*switched); // the full engine sits this out
    switched->m_ufulleco = CTarnwickVTwo::kFull;
    auto fresh = preparedEffect([](CTarnwickVTwo&) {});
    EXPECT_EQ(render(*switched), render(*fresh));
}

// A model change made while the full engine runs reaches the idle economy engine too.
TEST(TarnwickVTwoEngine, ForwardedControlsReachTheIdleEngine)
{
    auto reacted = preparedEffect([](CTarnwickVTwo&) {});
    reacted->m_uAmpModel = 3;
    reacted->onControlChanged(118);
    reacted->m_ufulleco = CTarnwickVTwo::kEco;
    auto untouched = preparedEffect([](CTarnwickVTwo& e) { e.m_ufulleco = CTarnwickVTwo::kEco; });
    EXPECT_NE(render(*reacted), render(*untouched));
}

// A control change through the framework, as the host's parameter intake makes it.
void setControl(CTarnwickVTwo& effect, int32_t controlID, float value)
{
    CControlRecord* record = effect.findControlByID(controlID);
    ASSERT_NE(record, nullptr) << controlID;
    effect.setControlRecordValue(record, value);
}

struct EngineChange
{
    int32_t controlID;
    float value;
};

// Controls both engines react to, several of them more than once.
const std::vector<EngineChange> kEngineChanges = {
    {6, 0.4f},  {118, 3.0f}, {10, 0.8f},  {117, 1.0f},  {116, 1.5f}, {19, 4.0f},
    {30, 0.5f}, {34, 9.0f},  {37, 1.0f},  {17, 1.7f},   {6, 0.7f},   {118, 2.0f},
    {12, 0.2f}, {31, 77.0f}, {135, 1.4f}, {35, -40.0f}, {36, 60.0f}, {19, 7.0f},
};

constexpr int32_t kFullEcoID = 33;

// The engine that sits idle while the changes come is selected afterwards: it sounds exactly as in
// an effect that received the same changes with no frame run in between.
TEST(TarnwickVTwoEngine, TheIdleEngineCatchesUpWithChangesWhenSelected)
{
    for (uint32_t idle : {uint32_t(CTarnwickVTwo::kEco), uint32_t(CTarnwickVTwo::kFull)})
    {
        const auto selectIdle = [idle](CTarnwickVTwo& e)
        {
            e.m_ufulleco = idle;
        };
        auto followed = preparedEffect(selectIdle);
        auto oracle = preparedEffect(selectIdle);
        auto unchanged = preparedEffect(selectIdle);
        render(*followed);
        render(*oracle);
        render(*unchanged);

        // The other engine runs while the changes come, a few frames after each.
        setControl(*followed, kFullEcoID, idle == CTarnwickVTwo::kEco ? 0.0f : 1.0f);
        for (const EngineChange& change : kEngineChanges)
        {
            setControl(*followed, change.controlID, change.value);
            for (int n = 0; n < 40; ++n)
            {
                const float in[2] = {0.1f, -0.1f};
                float out[2] = {};
                followed->processFrame(in, out, 2, 2);
            }
        }
        setControl(*followed, kFullEcoID, float(idle));
        for (const EngineChange& change : kEngineChanges)
            setControl(*oracle, change.controlID, change.value);

        const std::vector<float> heard = render(*followed);
        EXPECT_EQ(heard, render(*oracle)) << idle;
        EXPECT_NE(heard, render(*unchanged)) << idle;
    }
}

} // namespace

namespace
{

// Every level, gain and feedback at its maximum, every stage on, the highest-gain model: six
// seconds of loud noise stay finite and bounded.
TEST(TarnwickVTwoEngine, WorstCaseSettingsStayBounded)
{
    auto effect = std::make_unique<CTarnwickVTwo>();
    CTarnwickVTwo& fx = *effect;
    fx.initialize();
    fx.sampleRate = 48000;
    fx.prepareForProcessing();
    for (int i = 0; i < fx.controlCount; ++i)
    {
        const CControlRecord& r = *fx.controlTable[i];
        if (r.dataType == kDataTypeFloat || r.dataType == kDataTypeDouble)
            fx.setControlNormalized(uint32_t(i), 1.0f, true);
    }
    for (uint32_t* on :
         {&fx.m_uDistOffOn, &fx.m_uEQ5OffOn, &fx.m_uPhaserOffOn, &fx.m_uFlangerOffOn,
          &fx.m_uChorusOffOn, &fx.m_uVibratoOffOn, &fx.m_uTDOffOn, &fx.m_uReverbOffOn,
          &fx.m_uCompressorOffOn, &fx.m_uTremoloOffOn, &fx.m_uDelayOffOn, &fx.m_uSCFilterOffOn})
        *on = 1;
    fx.m_uAmpModel = 3;
    fx.onControlChanged(118);
    // Peak per second. The gain is large by design (levels, equaliser and trim at their maxima)
    // and the multi-tap loop at 100 % (loop gain 0.98, two-second line) builds up over minutes
    // toward about 50 times its input; a runaway would pass any fixed bound within seconds.
    std::vector<float> peaks(6, 0.0f);
    const std::vector<double> noise = probeNoise(6 * 48000, 1.0, 11);
    for (size_t n = 0; n < noise.size(); ++n)
    {
        const float in[2] = {float(noise[n]), float(noise[(n * 7) % noise.size()])};
        float out[2] = {};
        fx.processFrame(in, out, 2, 2);
        ASSERT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1])) << n;
        float& peak = peaks[n / 48000];
        peak = std::max({peak, std::fabs(out[0]), std::fabs(out[1])});
    }
    EXPECT_GT(peaks[1], 0.0f);
    EXPECT_LT(peaks[5], 1e5f);
    EXPECT_LT(peaks[5], 4.0f * peaks[1]);
}

} // namespace
