// The per-frame chain: power modes, levels and meters, and each stage's wiring, checked against
// the same objects driven directly.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "tarnwick_vtwo_probe.h"

namespace
{

constexpr int kRate = 44100;

std::unique_ptr<CTarnwickVTwo> preparedEffect(uint32_t power)
{
    auto effect = std::make_unique<CTarnwickVTwo>();
    effect->initialize();
    effect->m_uPower = power;
    effect->sampleRate = kRate;
    effect->prepareForProcessing();
    return effect;
}

struct StereoFrame
{
    float left, right;
};

StereoFrame run(CTarnwickVTwo& effect, float left, float right, uint32_t inputs = 2,
                uint32_t outputs = 2)
{
    const float in[2] = {left, right};
    float out[2] = {-7.0f, -7.0f};
    EXPECT_TRUE(effect.processFrame(in, out, inputs, outputs));
    return {out[0], out[1]};
}

TEST(TarnwickVTwoChain, BypassCopiesEverySampleAndAdvancesNothing)
{
    // A second bypassed effect that never runs is the reference. If bypass advanced any stage, the
    // fingerprints compared at the end would differ.
    auto effect = preparedEffect(CTarnwickVTwo::kPowerBypass);
    auto twin = preparedEffect(CTarnwickVTwo::kPowerBypass);
    // These stages are switched on to show that bypass ignores them.
    effect->m_uDistOffOn = effect->m_uReverbOffOn = effect->m_uTremoloOffOn = 1;
    const std::vector<double> noise = probeNoise(2048, 0.9);
    for (double x : noise)
    {
        const StereoFrame out = run(*effect, float(x), float(-x) * 0.5f);
        ASSERT_EQ(out.left, float(x));
        ASSERT_EQ(out.right, float(-x) * 0.5f);
    }
    // After a bypassed run, the input and output meters agree, and both hold the magnitude of the
    // last left sample.
    EXPECT_EQ(effect->m_fMeterValueINL, effect->m_fMeterValueOUTL);
    EXPECT_EQ(effect->m_fMeterValueOUTL, std::fabs(float(noise.back())));
    // One input with two outputs: the right output repeats the left input instead of keeping the
    // -7 fill.
    const StereoFrame mono = run(*effect, 0.25f, 0.0f, 1, 2);
    EXPECT_EQ(mono.left, 0.25f);
    EXPECT_EQ(mono.right, 0.25f); // one input feeds both outputs
    EXPECT_EQ(CTarnwickVTwoProbe(*effect).fingerprint(noise),
              CTarnwickVTwoProbe(*twin).fingerprint(noise));
}

TEST(TarnwickVTwoChain, MuteIsSilentAndKeepsTheCompMeter)
{
    auto effect = preparedEffect(CTarnwickVTwo::kPowerMute);
    // The meter is preset so the check below can tell whether mute wrote it. Mute must zero the
    // level meters but leave this value alone.
    effect->m_fMeterComp = 0.5f;
    const StereoFrame out = run(*effect, 0.7f, -0.3f);
    EXPECT_EQ(out.left, 0.0f);
    EXPECT_EQ(out.right, 0.0f);
    EXPECT_EQ(effect->m_fMeterValueINL, 0.0f);
    EXPECT_EQ(effect->m_fMeterValueOUTR, 0.0f);
    EXPECT_EQ(effect->m_fMeterComp, 0.5f);
}

TEST(TarnwickVTwoChain, EffectsWithEveryStageOffIsTheInputTimesTheLevels)
{
    const struct
    {
        uint32_t stereoMono, inputs, outputs;
        // Left is 0.5 × 2 = 1.0 in every row. For right, stereo gives -0.25 × 3 = -0.75 and mono
        // gives 0.5 × 3 = 1.5, so mono feeds the left input to the right level. With one input,
        // right matches the left result, 1.0.
        float expectedRight; // for the input (0.5, -0.25) and levels 2 and 3
    } rows[] = {{CTarnwickVTwo::kStereo, 2, 2, -0.75f},
                {CTarnwickVTwo::kMono, 2, 2, 1.5f},
                {CTarnwickVTwo::kStereo, 1, 2, 1.0f}};
    for (const auto& row : rows)
    {
        auto effect = preparedEffect(CTarnwickVTwo::kPowerEffects);
        effect->m_uStereoMono = row.stereoMono;
        effect->m_fCabVolL = 2.0f;
        effect->m_fCabVolR = 3.0f;
        const StereoFrame out = run(*effect, 0.5f, -0.25f, row.inputs, row.outputs);
        EXPECT_EQ(out.left, 1.0f);
        EXPECT_EQ(out.right, row.expectedRight) << row.stereoMono << row.inputs;
    }
}

TEST(TarnwickVTwoChain, InputMetersShowTrimTimesOnePointFourAndEveryMeterStaysInRange)
{
    auto effect = preparedEffect(CTarnwickVTwo::kPowerEffects);
    run(*effect, 0.5f, -0.25f);
    // With the default trim, 0.5 × 1.4 = 0.7. The right meter shows -0.25 × 1.4 as the magnitude
    // 0.35.
    EXPECT_FLOAT_EQ(effect->m_fMeterValueINL, 0.7f);
    EXPECT_FLOAT_EQ(effect->m_fMeterValueINR, 0.35f); // a magnitude
    // The output meter holds the magnitude of the right output, which is 0.25 here.
    EXPECT_EQ(effect->m_fMeterValueOUTR, 0.25f);
    // An input of ±3 would read 4.2 before limiting. Both meters stop at 1.0.
    run(*effect, 3.0f, -3.0f);
    EXPECT_EQ(effect->m_fMeterValueINL, 1.0f);
    EXPECT_EQ(effect->m_fMeterValueOUTR, 1.0f);

    // A gate on silence reports -96 dB: the meter would read far below 0.
    effect->m_uCompressorOffOn = 1;
    effect->m_uProcessorType = 3;
    effect->m_fThreshold = -10.0f;
    effect->m_fRatio = 20.0f;
    // Preparation runs again so the dynamics objects take the new type, threshold and ratio.
    // Setting the fields alone would not reach them.
    effect->prepareForProcessing();
    // 4096 silent frames give the detector time to fall to its floor before the meter range is
    // checked.
    for (int i = 0; i < 4096; ++i)
        run(*effect, 0.0f, 0.0f);
    EXPECT_GE(effect->m_fMeterComp, 0.0f);
    EXPECT_LE(effect->m_fMeterComp, 1.0f);
}

TEST(TarnwickVTwoChain, TremoloGainRunsBetweenOneMinusDepthAndOne)
{
    for (float depth : {0.0f, 25.0f, 100.0f})
    {
        auto effect = preparedEffect(CTarnwickVTwo::kPowerEffects);
        effect->m_uTremoloOffOn = 1;
        effect->m_fModDepth = depth;
        // The reference is a separate 5 Hz unipolar LFO at the same rate. Its output drives the
        // expected gain frame by frame.
        CWaveTableLfo reference;
        reference.sampleRate = kRate;
        reference.rateHz = 5.0f;
        reference.unipolar = 1;
        reference.reset();
        const float d = depth * 0.01f;
        // 44100 / 5 = 8820 frames is one full period. The extra 10 frames carry the comparison
        // past the wrap of the phase.
        for (int i = 0; i < kRate / 5 + 10; ++i)
        {
            float m = 0.0f, q = 0.0f;
            reference.process(&m, &q);
            // Depth 0 gives g = 1 (no change), and depth 100 gives g = m. The exact comparison
            // below needs the effect to compute this same float expression.
            const float g = d * m + (1.0f - d);
            ASSERT_EQ(run(*effect, 1.0f, 1.0f).left, g) << depth << " at " << i;
        }
    }
    auto defaults = preparedEffect(CTarnwickVTwo::kPowerEffects);
    defaults->m_uTremoloOffOn = 1;
    // 0.25 × 0.5 + 0.75 = 0.875.
    EXPECT_EQ(run(*defaults, 1.0f, 1.0f).left, 0.875f); // depth 25 %, unipolar sine at 0.5
}

TEST(TarnwickVTwoChain, DelayAndReverbStagesMixAsSpecified)
{
    auto effect = preparedEffect(CTarnwickVTwo::kPowerEffects);
    effect->m_uTDOffOn = 1;
    effect->m_fTDGain = 0.5f;
    effect->m_uReverbOffOn = 1;
    // The reference chain uses the effect's own defaults: the tapped delay, then the 0.5 stage
    // gain, then a reverb built from the same design.
    CMultiTapDelay td(kRate, effect->m_fTDDelaymSec, effect->m_fTDFeedback_pct,
                      effect->m_fTDWet_pct);
    const auto a = effect->reverbDesign(false, kRate, effect->m_fRevTime);
    CReverb reverb(kRate, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11]);
    const float w = effect->m_fRevWetLevel;
    const double G = effect->m_fRevGain;
    double energy = 0.0;
    for (double x : probeNoise(3 * kRate, 0.5))
    {
        td.process(float(x));
        const double delayed = td.getOutput() * 0.5f;
        reverb.process(delayed);
        // With wet level w, dry and wet are summed and divided by 1 + 2w before the gain G. For
        // example, w = 0.5 divides by 2.
        const double y = G / (1.0 + 2.0 * w) * (delayed + float(reverb.getOutput()) * w);
        const float out = run(*effect, float(x), float(x)).left;
        ASSERT_NEAR(out, float(y), 1e-6);
        energy += y * y;
    }
    // The summed energy shows the comparison was not made on silence.
    EXPECT_GT(energy, 0.0);
    auto first = preparedEffect(CTarnwickVTwo::kPowerEffects);
    first->m_uReverbOffOn = 1;
    // Reverb alone, first frame of a unit input. The reverb already answers at frame 0, so the
    // output is not just the dry path.
    EXPECT_NEAR(run(*first, 1.0f, 1.0f).left, 0.6218, 1e-4); // the all-passes answer at once
}

TEST(TarnwickVTwoChain, ReverbLevelsTakeEffectAtTheNextFrame)
{
    auto effect = preparedEffect(CTarnwickVTwo::kPowerEffects);
    effect->m_uReverbOffOn = 1;
    const auto a = effect->reverbDesign(false, kRate, effect->m_fRevTime);
    CReverb reverb(kRate, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11]);
    const std::vector<double> x = probeNoise(4000, 0.5);
    for (size_t i = 0; i < x.size(); ++i)
    {
        // A new gain or wet level every few frames, the same values coming back now and then.
        if (i % 7 == 0)
            effect->m_fRevGain = 0.25f * static_cast<float>(i / 7 % 5);
        if (i % 11 == 0)
            effect->m_fRevWetLevel = 0.2f * static_cast<float>(i / 11 % 4);
        const float w = effect->m_fRevWetLevel;
        const double G = effect->m_fRevGain;
        const double in = float(x[i]);
        reverb.process(in);
        const double y = G / (1.0 + 2.0 * w) * (in + float(reverb.getOutput()) * w);
        // The reference reads the levels just before this frame and applies no smoothing. An exact
        // match therefore means a change applies fully at the first frame processed after it.
        ASSERT_EQ(run(*effect, float(x[i]), float(x[i])).left, float(y)) << "frame " << i;
    }
}

TEST(TarnwickVTwoChain, PedalChannelsStayApartInStereo)
{
    // Left and right pedals are designed alike: each channel of a stereo run matches a run
    // that feeds that channel's signal to both.
    auto stereo = preparedEffect(CTarnwickVTwo::kPowerEffects);
    auto leftOnly = preparedEffect(CTarnwickVTwo::kPowerEffects);
    auto rightOnly = preparedEffect(CTarnwickVTwo::kPowerEffects);
    for (CTarnwickVTwo* effect : {stereo.get(), leftOnly.get(), rightOnly.get()})
    {
        effect->m_uDistOffOn = 1;
        effect->m_fTrim = 2.0f; // drives the clipping stages past their curves' ends
    }
    // The two noise signals differ in level and in their third argument, so the channels carry
    // distinct signals.
    const std::vector<double> l = probeNoise(3000, 0.9, 3), r = probeNoise(3000, 0.2, 4);
    double difference = 0.0;
    for (size_t i = 0; i < l.size(); ++i)
    {
        const StereoFrame both = run(*stereo, float(l[i]), float(r[i]));
        ASSERT_EQ(both.left, run(*leftOnly, float(l[i]), float(l[i])).left) << i;
        ASSERT_EQ(both.right, run(*rightOnly, float(r[i]), float(r[i])).right) << i;
        difference += std::fabs(both.left - both.right);
    }
    // The summed difference shows the two channels really produced different outputs, so the
    // matches above were not trivial.
    EXPECT_GT(difference, 1.0);
}

TEST(TarnwickVTwoChain, TappedDelayDefaultsAnswerAnImpulseAtOnceAndAfterItsFirstTap)
{
    auto effect = preparedEffect(CTarnwickVTwo::kPowerEffects);
    effect->m_uTDOffOn = 1;
    std::vector<float> out;
    for (int n = 0; n < 700; ++n)
        out.push_back(run(*effect, n == 0 ? 1.0f : 0.0f, n == 0 ? 1.0f : 0.0f).left);
    // Frame 0 is the dry impulse at full level. The only other sample is the first echo, at frame
    // 661: 661 / 44100 ≈ 15 ms, at 0.25.
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[661], 0.25f);
    for (int n = 1; n < 661; ++n)
        ASSERT_EQ(out[n], 0.0f) << n;
}

TEST(TarnwickVTwoChain, EqualiserAddsItsLatencyAndLevel)
{
    auto effect = preparedEffect(CTarnwickVTwo::kPowerEffects);
    effect->m_uEQ5OffOn = 1;
    effect->m_fEQ5Gain = 0.5f;
    // The reference band decays are set to 0 and all band gains to 1, to compare against the
    // effect's defaults.
    CGraphicEQ5 reference(0, kRate, 0);
    for (int band = 0; band < 5; ++band)
        reference.setBandDecay(band, 0.0, kRate);
    reference.setBandGains(1, 1, 1, 1, 1);
    for (int n = 0; n < 1024; ++n)
    {
        const float x = n == 0 ? 1.0f : 0.0f;
        reference.process(x);
        // The reference output is scaled by the 0.5 stage gain and a further 2.5.
        const float expected = float(reference.getOutput() * 0.5f * 2.5);
        const float out = run(*effect, x, x).left;
        ASSERT_NEAR(out, expected, 1e-7) << n;
        // The first 127 frames must be exact zeros: this is the equaliser's latency.
        if (n < 127)
        {
            ASSERT_EQ(out, 0.0f) << n;
        }
    }
}

TEST(TarnwickVTwoChain, VibratoAtDepthZeroPassesTheSignal)
{
    auto effect = preparedEffect(CTarnwickVTwo::kPowerEffects);
    effect->m_uVibratoOffOn = 1;
    effect->m_fViDepth = 0.0f;
    // The reaction carries depth 0 into the vibrato; the field alone is not enough. The output
    // then stays within 1e-6 of the input.
    effect->onControlChanged(191);
    for (double x : probeNoise(2048, 0.5))
        ASSERT_NEAR(run(*effect, float(x), float(x)).left, float(x), 1e-6);
}

TEST(TarnwickVTwoChain, DynamicsFollowTheInternalOrTheSideChainDetector)
{
    const auto loudSine = [](int n)
    {
        return float(0.9 * std::sin(2.0 * M_PI * 440.0 * n / kRate));
    };
    const auto settle = [&](CTarnwickVTwo& effect, float aux, bool sideChain)
    {
        // The run lasts half a second. The peak is taken only from the second quarter second,
        // after the detector has settled.
        float peak = 0.0f;
        for (int n = 0; n < kRate / 2; ++n)
        {
            float auxFrame[2] = {aux * loudSine(n), aux * loudSine(n)};
            // A new aux frame is built every frame. It is handed to the effect only when a side
            // chain is wanted, so the last case gets no frame at all.
            AuxInputInfo info;
            info.kind = 1;
            info.frameValues = auxFrame;
            info.channelCount = 2;
            info.valid = true;
            if (sideChain)
                effect.setAuxInputInfo(&info);
            const float out = run(effect, loudSine(n), loudSine(n)).left;
            if (n > kRate / 4)
                peak = std::max(peak, std::fabs(out));
        }
        return peak;
    };
    const auto compressor = [](uint32_t source)
    {
        auto effect = preparedEffect(CTarnwickVTwo::kPowerEffects);
        effect->m_uCompressorOffOn = 1;
        effect->m_uSCInternal = source;
        effect->m_fThreshold = -20.0f;
        effect->m_fRatio = 4.0f;
        effect->prepareForProcessing();
        return effect;
    };
    auto internal = compressor(0);
    // The internal detector hears the 0.9 sine and brings the peak below 0.5. The meter drops
    // below its neutral reading of 0.84.
    EXPECT_LT(settle(*internal, 0.0f, false), 0.5f);
    EXPECT_LT(internal->m_fMeterComp, 0.84f);

    auto quietSideChain = compressor(1);
    // A silent side chain means no reduction: the sine keeps its 0.9 peak, and the meter stays
    // exactly at 0.84.
    EXPECT_NEAR(settle(*quietSideChain, 0.0f, true), 0.9f, 0.01f);
    EXPECT_EQ(quietSideChain->m_fMeterComp, 0.84f);

    auto loudSideChain = compressor(1);
    EXPECT_LT(settle(*loudSideChain, 1.0f, true), 0.5f);

    auto missingSideChain = compressor(1); // no frame delivered: the internal detector
    // Selecting the side chain without ever delivering a frame falls back to the internal detector
    // and still reduces.
    EXPECT_LT(settle(*missingSideChain, 0.0f, false), 0.5f);
}

// "Comp Meter" shows the left or the right compressor's gain; in mono "Right" leaves it as it was.
TEST(TarnwickVTwoChain, CompMeterShowsTheChosenChannelAndInMonoRightWritesNothing)
{
    enum Shown
    {
        kReduced,
        kNeutral,
        kUnwritten
    };
    struct Row
    {
        uint32_t meterLR;    // 0 "Left", 1 "Right"
        uint32_t stereoMono; // 0 "Stereo", 1 "Mono"
        bool loudLeft;       // the loud input is the left one, the other is silent
        Shown shown;
    };
    const Row rows[] = {
        {0, 0, true, kReduced},  {0, 0, false, kNeutral}, {1, 0, true, kNeutral},
        {1, 0, false, kReduced}, {0, 1, true, kReduced},  {1, 1, true, kUnwritten},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << row.meterLR << " " << row.stereoMono << " " << row.loudLeft);
        auto effect = preparedEffect(CTarnwickVTwo::kPowerEffects);
        effect->m_uCompressorOffOn = 1;
        effect->m_fThreshold = -20.0f;
        effect->m_fRatio = 4.0f;
        effect->m_uMeterLR = row.meterLR;
        effect->m_uStereoMono = row.stereoMono;
        effect->prepareForProcessing();
        // The meter is preset after preparation so that kUnwritten can show that nothing wrote it
        // during the run.
        effect->m_fMeterComp = 0.5f;
        // A quarter second of the 440 Hz sine goes to the chosen input while the other input stays
        // silent.
        for (int n = 0; n < kRate / 4; ++n)
        {
            const float loud = float(0.9 * std::sin(2.0 * M_PI * 440.0 * n / kRate));
            run(*effect, row.loudLeft ? loud : 0.0f, row.loudLeft ? 0.0f : loud);
        }
        switch (row.shown)
        {
            case kReduced:
                EXPECT_LT(effect->m_fMeterComp, 0.8f);
                break;
            case kNeutral:
                EXPECT_EQ(effect->m_fMeterComp, 0.84f);
                break;
            case kUnwritten:
                EXPECT_EQ(effect->m_fMeterComp, 0.5f);
                break;
        }
    }
}

TEST(TarnwickVTwoChain, NonFiniteInputGivesFiniteOutputInEveryMode)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    // Every power mode is run, each with every stage switched on.
    for (uint32_t power : {0u, 1u, 2u, 3u})
    {
        auto effect = preparedEffect(power);
        effect->m_uDistOffOn = effect->m_uEQ5OffOn = effect->m_uPhaserOffOn = 1;
        effect->m_uFlangerOffOn = effect->m_uChorusOffOn = effect->m_uVibratoOffOn = 1;
        effect->m_uTDOffOn = effect->m_uReverbOffOn = effect->m_uCompressorOffOn = 1;
        effect->m_uTremoloOffOn = 1;
        for (int n = 0; n < 4096; ++n)
        {
            // Every seventh sample is bad, cycling through NaN, +inf and -inf by n % 3. The others
            // are 0.3.
            const float x = n % 7 == 0 ? bad[n % 3] : 0.3f;
            const StereoFrame out = run(*effect, x, -x);
            ASSERT_TRUE(std::isfinite(out.left) && std::isfinite(out.right)) << power << n;
        }
    }
}

} // namespace
