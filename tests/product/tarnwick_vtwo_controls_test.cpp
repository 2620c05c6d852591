// Control reactions: after a change, the objects are in the state a fresh preparation with the
// same control values gives (with the listed, designed exceptions), and each reaction touches
// only its own setting.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "tarnwick_vtwo_probe.h"

namespace
{

// The rate is 48 kHz here. Only the tremolo test uses its own 44100, set directly.
constexpr int kRate = 48000;

// One control set to a value away from its default.
struct Change
{
    // Exactly one of the two member pointers is set. set() writes through that pointer, and list
    // items round-trip through the float value.
    int32_t id;
    float CTarnwickVTwo::*floatControl;
    uint32_t CTarnwickVTwo::*listControl;
    float value;

    void set(CTarnwickVTwo& effect) const
    {
        if (floatControl)
            effect.*floatControl = value;
        else
            effect.*listControl = uint32_t(value);
    }
};

Change floatChange(int32_t id, float CTarnwickVTwo::*control, float value)
{
    return {id, control, nullptr, value};
}

// The item is stored as a float and converted back in set(). This is exact for the small item
// numbers used here.
Change listChange(int32_t id, uint32_t CTarnwickVTwo::*control, uint32_t item)
{
    return {id, nullptr, control, float(item)};
}

std::unique_ptr<CTarnwickVTwo> initialized()
{
    auto effect = std::make_unique<CTarnwickVTwo>();
    effect->initialize();
    return effect;
}

void prepare(CTarnwickVTwo& effect)
{
    effect.sampleRate = kRate;
    effect.prepareForProcessing();
}

// A compressor that works on the probe's signal, so its controls show in a fingerprint.
void workingCompressor(CTarnwickVTwo& effect)
{
    effect.m_fThreshold = -30.0f;
    effect.m_fRatio = 4.0f;
}

// Every control with a reaction of its own, at a value away from its default.
const std::vector<Change>& reactiveChanges()
{
    // The vector is static so the parameter list and the name generator see the same objects. Each
    // id appears once, so the test names are unique.
    static const std::vector<Change> changes = {
        floatChange(39, &CTarnwickVTwo::m_fModRate, 7.5f),
        listChange(101, &CTarnwickVTwo::m_uLFO_Waveform, 3),
        floatChange(110, &CTarnwickVTwo::m_fChorusRate_Hz, 1.1f),
        floatChange(111, &CTarnwickVTwo::m_fChorusDepth, 13.0f),
        listChange(113, &CTarnwickVTwo::m_uChLFOType, 1),
        listChange(114, &CTarnwickVTwo::m_uChWideModeOFFON, 1),
        floatChange(119, &CTarnwickVTwo::m_fChDelay, 3.0f),
        floatChange(189, &CTarnwickVTwo::m_fChFeedback, -50.0f),
        floatChange(180, &CTarnwickVTwo::m_fFlModRate, 1.5f),
        floatChange(181, &CTarnwickVTwo::m_fFlDepth, 80.0f),
        listChange(182, &CTarnwickVTwo::m_uFlLFOType, 1),
        listChange(183, &CTarnwickVTwo::m_uFlWideModeOFFON, 1),
        floatChange(185, &CTarnwickVTwo::m_fFlDelay, 4.0f),
        floatChange(190, &CTarnwickVTwo::m_fViModRate, 5.0f),
        floatChange(191, &CTarnwickVTwo::m_fViDepth, 40.0f),
        listChange(192, &CTarnwickVTwo::m_uViLFOType, 1),
        listChange(193, &CTarnwickVTwo::m_uViWideModeOFFON, 1),
        floatChange(160, &CTarnwickVTwo::m_fPhModRate, 2.0f),
        floatChange(161, &CTarnwickVTwo::m_fPhModDepth, 70.0f),
        listChange(162, &CTarnwickVTwo::m_uPhLFOWaveform, 1),
        listChange(163, &CTarnwickVTwo::m_uPhWideModeOFFON, 1),
        floatChange(164, &CTarnwickVTwo::m_fPhFeedback, 80.0f),
        floatChange(166, &CTarnwickVTwo::m_fPhaserWetDry, 40.0f),
        floatChange(167, &CTarnwickVTwo::m_fLowerFreqMultiplier, 2.0f),
        floatChange(168, &CTarnwickVTwo::m_fUpperFreqMultiplier, 0.5f),
        floatChange(169, &CTarnwickVTwo::m_fPhSpread, 0.0f),
        floatChange(201, &CTarnwickVTwo::m_fTDDelaymSec, 100.0f),
        floatChange(202, &CTarnwickVTwo::m_fTDFeedback_pct, 60.0f),
        floatChange(203, &CTarnwickVTwo::m_fTDWet_pct, 80.0f),
        floatChange(211, &CTarnwickVTwo::m_fRevTime, 1.5f),
        floatChange(120, &CTarnwickVTwo::m_fInputGain_dB, 6.0f),
        floatChange(121, &CTarnwickVTwo::m_fThreshold, -20.0f),
        floatChange(122, &CTarnwickVTwo::m_fAttack_mSec, 5.0f),
        floatChange(123, &CTarnwickVTwo::m_fRelease_mSec, 200.0f),
        floatChange(124, &CTarnwickVTwo::m_fRatio, 10.0f),
        floatChange(125, &CTarnwickVTwo::m_fOutputGain_dB, 20.0f),
        floatChange(126, &CTarnwickVTwo::m_fKneeWidth, 20.0f),
        listChange(127, &CTarnwickVTwo::m_uProcessorType, 2),
        listChange(128, &CTarnwickVTwo::m_uTimeConstant, 1),
        floatChange(142, &CTarnwickVTwo::m_fDistGain, 0.9f),
        floatChange(143, &CTarnwickVTwo::m_fDistTone, 0.2f),
        floatChange(144, &CTarnwickVTwo::m_fDistVolume, 1.5f),
        floatChange(146, &CTarnwickVTwo::m_fDistSlopeShift, 2.0f),
        listChange(147, &CTarnwickVTwo::m_uToneType, 1),
        floatChange(150, &CTarnwickVTwo::m_fCriticalFreq_Hz, 300.0f),
        floatChange(151, &CTarnwickVTwo::m_fQ, 3.0f),
        floatChange(170, &CTarnwickVTwo::m_fVolX01dB, 6.0f),
        floatChange(172, &CTarnwickVTwo::m_fVolX03dB, -12.0f),
        floatChange(174, &CTarnwickVTwo::m_fVolX05dB, 12.0f),
    };
    return changes;
}

class TarnwickVTwoReaction : public ::testing::TestWithParam<Change>
{
};

TEST_P(TarnwickVTwoReaction, LeavesTheStateAFreshPreparationGives)
{
    const Change& change = GetParam();
    // Both effects get the working compressor before preparation, so a compressor control's change
    // shows in the fingerprint.
    const auto preparedWithCompressor = []
    {
        auto effect = initialized();
        workingCompressor(*effect);
        prepare(*effect);
        return effect;
    };
    // Untouched keeps the defaults. Reacted is prepared, then changed and told through
    // onControlChanged. Fresh is changed before its first preparation.
    auto untouched = preparedWithCompressor();
    auto reacted = preparedWithCompressor();
    change.set(*reacted);
    EXPECT_TRUE(reacted->onControlChanged(change.id));
    auto fresh = initialized();
    workingCompressor(*fresh);
    change.set(*fresh);
    prepare(*fresh);

    const std::vector<double> noise = probeNoise(8192, 0.5);
    const std::vector<double> reactedPrint = CTarnwickVTwoProbe(*reacted).fingerprint(noise);
    const std::vector<double> freshPrint = CTarnwickVTwoProbe(*fresh).fingerprint(noise);
    // For ids 120 and 125, a relative tolerance of 1e-12 absorbs the rounding gap left by the two
    // decibel conversions.
    if (change.id == 120 || change.id == 125)
    {
        // The reaction converts decibels with x 0.05, the processor's preparation with / 20.
        ASSERT_EQ(reactedPrint.size(), freshPrint.size());
        for (size_t i = 0; i < freshPrint.size(); ++i)
            ASSERT_NEAR(reactedPrint[i], freshPrint[i], 1e-12 * (1.0 + std::fabs(freshPrint[i])));
    }
    else
    {
        EXPECT_EQ(reactedPrint, freshPrint);
    }
    // Without this check, a reaction that does nothing would pass whenever the control itself had
    // no effect on the output.
    EXPECT_NE(reactedPrint, CTarnwickVTwoProbe(*untouched).fingerprint(noise))
        << "the change did nothing";
}

// Tests are named from the control id, for example Control39.
INSTANTIATE_TEST_SUITE_P(EveryReactiveControl, TarnwickVTwoReaction,
                         ::testing::ValuesIn(reactiveChanges()),
                         [](const ::testing::TestParamInfo<Change>& info)
                         { return "Control" + std::to_string(info.param.id); });

// Preparation scales these two percentages by 0.01, the reactions by 1/100.1: kept as designed.
TEST(TarnwickVTwoControls, FlangerFeedbackAndChorusWetDifferFromPreparationByDesign)
{
    auto effect = initialized();
    prepare(*effect);
    CTarnwickVTwoProbe probe(*effect);
    effect->m_fFlFeedback = -90.0f;
    effect->onControlChanged(184);
    effect->m_fChWetMix = 25.0f;
    effect->onControlChanged(112);
    for (bool right : {false, true})
    {
        // -90 / 100.1 = -0.8991008991… and 25 / 100.1 = 0.24975…, both set on the left and right
        // objects alike.
        EXPECT_EQ(probe.flanger(right).getDelay().getFeedback(), -0.8991008991008991);
        EXPECT_EQ(probe.chorus(right).getDelay().getWetMix(), 0.24975024975024976);
    }
    effect->m_fChWetMix = 75.0f;
    effect->onControlChanged(112);
    // 75 / 100.1 = 0.7492507…
    EXPECT_EQ(probe.chorus(false).getDelay().getWetMix(), 0.7492507492507493);
    prepare(*effect);
    // After preparation, the float product -90 × 0.01 widens to -0.8999999761581421.
    EXPECT_EQ(probe.flanger(true).getDelay().getFeedback(), -0.8999999761581421);
    EXPECT_EQ(probe.chorus(true).getDelay().getWetMix(), double(75.0f * 0.01f));
}

TEST(TarnwickVTwoControls, ControlsWithoutAReactionChangeNoObject)
{
    const std::vector<double> noise = probeNoise(8192, 0.5);
    auto reference = initialized();
    prepare(*reference);
    auto effect = initialized();
    prepare(*effect);
    // Every listed id, including -1 and 1000, must report success. The fingerprint then proves no
    // object changed.
    for (int32_t id : {0,   1,   2,   3,   8,   18,  20,  21,  22,  23,  24,  25,  27,  28,
                       29,  33,  38,  50,  51,  52,  100, 104, 115, 145, 152, 153, 154, 155,
                       165, 175, 176, 177, 186, 194, 200, 204, 212, 213, 214, -1,  1000})
        EXPECT_TRUE(effect->onControlChanged(id)) << id;
    EXPECT_EQ(CTarnwickVTwoProbe(*effect).fingerprint(noise),
              CTarnwickVTwoProbe(*reference).fingerprint(noise));
}

TEST(TarnwickVTwoControls, TremoloRateKeepsThePhaseAndWaveformIsTakenAsIs)
{
    auto effect = initialized();
    effect->sampleRate = 44100;
    effect->prepareForProcessing();
    CTarnwickVTwoProbe probe(*effect);
    CWaveTableLfo& lfo = probe.tremolo();
    float y = 0.0f, q = 0.0f;
    for (int i = 0; i < 100; ++i)
        lfo.process(&y, &q);
    // The phase is taken after 100 steps, so a reset by the reaction would show as a different
    // value.
    const float phase = lfo.phase;
    effect->m_fModRate = 5.0f;
    effect->onControlChanged(39);
    EXPECT_EQ(lfo.phase, phase);
    // This value equals 5 × 1024 / 44100, rounded to float.
    EXPECT_EQ(double(lfo.increment), 0.1160997748374939);
    for (uint32_t waveform : {0u, 1u, 2u, 3u})
    {
        effect->m_uLFO_Waveform = waveform;
        effect->onControlChanged(101);
        EXPECT_EQ(lfo.waveform, int32_t(waveform));
    }
}

TEST(TarnwickVTwoControls, TremoloRateBeforeAnyPreparationUsesTheFrameworkRate)
{
    auto effect = std::make_unique<CTarnwickVTwo>(); // not even initialised
    effect->m_fModRate = 5.0f;
    effect->onControlChanged(39);
    CTarnwickVTwoProbe probe(*effect);
    // Without initialize or prepare, the reaction gives the same increment as at 44100.
    EXPECT_EQ(double(probe.tremolo().increment), 0.1160997748374939);
}

TEST(TarnwickVTwoControls, ReverbTimeKeepsTheTailAndTDWetKeepsTheEchoes)
{
    auto effect = initialized();
    prepare(*effect);
    CTarnwickVTwoProbe probe(*effect);
    CReverb& reverb = probe.reverb(false);
    // An impulse is followed by 4000 silent samples, so the reverb holds a tail before its time
    // changes.
    reverb.process(1.0);
    for (int i = 0; i < 4000; ++i)
        reverb.process(0.0);
    effect->m_fRevTime = 2.0f;
    effect->onControlChanged(211);
    double tail = 0.0;
    for (int i = 0; i < 4000; ++i)
        tail += std::fabs((reverb.process(0.0), reverb.getOutput()));
    EXPECT_GT(tail, 0.0);

    CMultiTapDelay& td = probe.td(false);
    td.process(1.0);
    effect->m_fTDWet_pct = 100.0f;
    effect->onControlChanged(203);
    double echoes = 0.0;
    for (int i = 0; i < 2 * kRate; ++i)
        echoes += std::fabs((td.process(0.0), td.getOutput()));
    EXPECT_GT(echoes, 0.0);

    // A new impulse goes in before the feedback change. The ASSERT below then shows that change
    // clears even this fresh echo for two seconds.
    td.process(1.0);
    effect->m_fTDFeedback_pct = 30.0f;
    effect->onControlChanged(202); // a new design empties the line
    for (int i = 0; i < 2 * kRate; ++i)
        ASSERT_EQ((td.process(0.0), td.getOutput()), 0.0) << i;
}

TEST(TarnwickVTwoControls, DynamicsGainsAndEqualiserBandFigures)
{
    auto effect = initialized();
    prepare(*effect);
    CTarnwickVTwoProbe probe(*effect);
    effect->m_fInputGain_dB = 0.0f;
    effect->onControlChanged(120);
    effect->m_fOutputGain_dB = 20.0f;
    effect->onControlChanged(125);
    for (bool right : {false, true})
    {
        // 0 dB gives exactly 1.0 and 20 dB gives exactly 10.0, on both channels.
        EXPECT_EQ(probe.dynamics(right).inputGain, 1.0);
        EXPECT_EQ(probe.dynamics(right).outputGain, 10.0);
    }
    effect->m_fVolX04dB = -12.0f;
    effect->onControlChanged(173);
    // -12 dB gives 10^(-12/20) = 0.25118864 as a float.
    EXPECT_EQ(probe.eqBandGains()[3], 0.25118864f);
    effect->m_fVolX01dB = 6.0f;
    effect->onControlChanged(170);
    // +6 dB gives 10^(6/20) = 1.9952624.
    EXPECT_EQ(probe.eqBandGains()[0], 1.9952624f);
    EXPECT_EQ(probe.eqBandGains()[3], 0.25118864f); // the others stay
    effect->m_uToneType = 7;
    effect->onControlChanged(147);
    // Item 7 is past the end of the list. The reaction stores 4 instead.
    EXPECT_EQ(probe.distToneType(), 4);
}

} // namespace

namespace
{

TEST(TarnwickVTwoControls, SmoothedControlsGlideFrameByFrame)
{
    auto effect = initialized();
    prepare(*effect);
    CTarnwickVTwo& fx = *effect;
    for (int32_t id : {111, 119, 181, 185})
    {
        int index = -1;
        // The control is located by its id rather than by its table position.
        for (int i = 0; i < fx.controlCount; ++i)
            if (fx.controlTable[i]->controlID == id)
                index = i;
        ASSERT_GE(index, 0);
        float* variable = fx.controlTable[index]->floatVariable;
        const float target = fx.controlTable[index]->maxValue;
        // Normalised 1.0 asks for the control's maximum as the target.
        fx.setControlNormalized(uint32_t(index), 1.0f, false);
        const float in[2] = {0.1f, 0.1f};
        float out[2] = {};
        float previous = *variable;
        for (int n = 0; n < 100; ++n)
        {
            fx.processFrame(in, out, 2, 2);
            // For 100 frames the value must rise strictly and stay below the target. A jump
            // straight to the maximum would fail here.
            ASSERT_GT(*variable, previous) << id << " frame " << n;
            ASSERT_LT(*variable, target) << id << " frame " << n;
            previous = *variable;
        }
        // After one more second of frames, the value must sit within 0.1 % of the target.
        for (int n = 0; n < kRate; ++n)
            fx.processFrame(in, out, 2, 2);
        EXPECT_NEAR(*variable, target, 1e-3f * target) << id;
    }
}

} // namespace
