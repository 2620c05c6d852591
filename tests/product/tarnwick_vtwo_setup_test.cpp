// Construction, initialisation and preparation of the effect's objects: each owned object is
// compared with one built directly from the figures the effect should have given it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "tarnwick_vtwo_probe.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{

using Step = std::function<double(double)>;
constexpr size_t kResponseLength = 12000;  // past the longest reverb comb at 96 kHz
constexpr double kDesignTolerance = 1e-12; // figures written out to 16 digits
// The three host rates the preparation tests loop over.
const int kRates[] = {44100, 48000, 96000};

// Feeds count samples of probeNoise at amplitude 0.5 through step; the comparisons rely on two
// calls giving the same noise, so each side of a comparison sees identical input.
std::vector<double> respond(const Step& step, size_t count = kResponseLength)
{
    std::vector<double> out;
    for (double x : probeNoise(count, 0.5))
        out.push_back(step(x));
    return out;
}

// Both objects give the same response to the same noise, within tolerance.
void expectSameResponse(const Step& product, const Step& reference, double tolerance = 0.0,
                        size_t count = kResponseLength)
{
    // Both responses are taken in full before comparing, so the two objects run the same count of
    // samples. A tolerance of 0 demands exact equality; the first sample past it ends the check
    // with one failure, before the energy check is reached.
    const std::vector<double> a = respond(product, count);
    const std::vector<double> b = respond(reference, count);
    double energy = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        energy += b[i] * b[i];
        if (std::fabs(a[i] - b[i]) > tolerance)
        {
            ADD_FAILURE() << "sample " << i << ": " << a[i] << " vs " << b[i];
            return;
        }
    }
    // Guards against two silent objects agreeing trivially, such as the uninitialised equaliser,
    // whose every output is zero.
    EXPECT_GT(energy, 0.0) << "the reference is silent: the comparison proves nothing";
}

// The reverb arguments by the published formulas, written out again.
std::array<double, 12> expectedReverb(bool right, int rate, double reverbTime)
{
    // Comb delays in ms; line k gets combMs[k] times its side's samples per ms as its delay, and a
    // gain set by the reverb time.
    const double combMs[4] = {26.83, 36.38, 39.83, 40.49};
    // Samples per ms, and half again as many: 44.1 and 66.15 at 44100.
    const double plain = rate * 0.001;
    const double longer = rate * 0.0015;
    std::array<double, 12> args{};
    for (int k = 0; k < 4; ++k)
    {
        // Left uses plain on even combs and longer on odd ones, right the reverse: at 44100 left
        // comb 0 is 26.83 * 44.1 = 1183.2 samples, right comb 0 is 26.83 * 66.15 = 1774.8.
        const bool usesPlain = (k % 2 == 0) != right;
        args[size_t(2 * k)] = combMs[k] * (usesPlain ? plain : longer);
        // Negative gain -10^(-0.003 * ms / time); for comb 0 with reverb time 0.5 that is
        // -10^(-0.16098) = -0.69027, the figure checked by ReverbFiguresAtTheFrameworkRate.
        args[size_t(2 * k + 1)] = -std::pow(10.0, -0.003 * combMs[k] / reverbTime);
    }
    // The two remaining lines take 2.5 ms and 3 ms with the scales swapped between sides: at 44100
    // left has 110.25 and 198.45 samples, right 165.375 and 132.3, both with gain -10^(-0.222) =
    // -0.59979.
    args[8] = 2.5 * (right ? longer : plain);
    args[9] = -std::pow(10.0, -4.44 * 0.05);
    args[10] = 3.0 * (right ? plain : longer);
    args[11] = args[9];
    return args;
}

// Passes the twelve figures in array order after the rate: a delay, then a gain, for each of the
// six lines.
std::unique_ptr<CReverb> referenceReverb(int rate, const std::array<double, 12>& a)
{
    return std::make_unique<CReverb>(rate, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8],
                                     a[9], a[10], a[11]);
}

// Each Step runs one sample and reads the output through the comma operator; it captures the
// object by reference, so the object must outlive the Step.
Step reverbStep(CReverb& r)
{
    return [&r](double x)
    {
        return r.process(x), r.getOutput();
    };
}

Step eqStep(CGraphicEQ5& eq)
{
    return [&eq](double x)
    {
        return eq.process(x), eq.getOutput();
    };
}

Step modulatedDelayStep(CModulatedDelay& d)
{
    return [&d](double x)
    {
        return d.process(x), d.getOutput();
    };
}

Step phaserStep(CPhaser& p)
{
    return [&p](double x)
    {
        return p.process(x), p.getOutput();
    };
}

// effect is declared before probe, so it is built first and the probe binds to a live object; each
// Effect owns a fresh CTarnwickVTwo.
struct Effect
{
    std::unique_ptr<CTarnwickVTwo> effect = std::make_unique<CTarnwickVTwo>();
    CTarnwickVTwoProbe probe{*effect};

    // Sets the rate before every preparation and expects prepareForProcessing to report success.
    void prepare(int rate)
    {
        effect->sampleRate = rate;
        EXPECT_TRUE(effect->prepareForProcessing());
    }
    void initializeAndPrepare(int rate)
    {
        EXPECT_TRUE(effect->initialize());
        prepare(rate);
    }
};

// ---- Construction ----

TEST(TarnwickVTwoConstruction, BuildsEveryObjectForTheFrameworkRate)
{
    // Only the constructor has run here: every object is already built for 44100, each modulated
    // delay holding 88200 samples, two seconds at that rate.
    Effect e;
    const double* levels = e.probe.stageLevels();
    EXPECT_EQ(levels[0], 0.7);
    EXPECT_EQ(levels[1], 0.7);
    EXPECT_EQ(levels[2], 0.8);
    for (bool right : {false, true})
    {
        EXPECT_EQ(e.probe.eq(right).channel(), right ? 1 : 0);
        EXPECT_EQ(e.probe.flanger(right).getMode(), CModulatedDelay::kFlanger);
        EXPECT_EQ(e.probe.chorus(right).getMode(), CModulatedDelay::kChorus);
        EXPECT_EQ(e.probe.vibrato(right).getMode(), CModulatedDelay::kVibrato);
        for (CModulatedDelay* d :
             {&e.probe.flanger(right), &e.probe.chorus(right), &e.probe.vibrato(right)})
        {
            EXPECT_EQ(d->getDelay().getBufferLength(), 88200);
            EXPECT_EQ(d->getSampleRate(), 44100);
        }
        EXPECT_EQ(e.probe.phaser(right).getSampleRate(), 44100);
        EXPECT_EQ(e.probe.td(right).getSampleRate(), 44100);
    }
    // A rate from the start: a tremolo rate change before the first preparation divides by it.
    EXPECT_EQ(e.probe.tremolo().sampleRate, 44100);
}

// The economy engine sums its two tone stacks with equal weight: as built, and as built again
// when a new rate renews the objects.
TEST(TarnwickVTwoConstruction, EconomyToneStacksWeighEquallyAfterEveryBuild)
{
    // The pass with rate 0 checks the object as constructed, before any initialise or prepare;
    // each later pass initialises and prepares at its rate, the last returning to 44100.
    Effect e;
    for (int rate : {0, 48000, 96000, 44100})
    {
        SCOPED_TRACE(rate);
        if (rate != 0)
            e.initializeAndPrepare(rate);
        EXPECT_EQ(e.probe.ampEngineEco().toneMixA, 1.0);
        EXPECT_EQ(e.probe.ampEngineEco().toneMixB, 1.0);
    }
}

TEST(TarnwickVTwoConstruction, ReverbsGetTheDecibelGainsAt44Point1SamplesPerMs)
{
    Effect e;
    e.effect->sampleRate = 96000; // the constructor's factor is fixed; prove it on a fresh one
    const std::array<double, 12> a = {
        26.83 * 44.1, 0.7079457843841379, 36.38 * 44.1, 0.6309573444801932,
        39.83 * 44.1, 0.6025595860743577, 40.49 * 44.1, 0.5956621435290105,
        110.25,       0.5997910762555093, 132.3,        0.5997910762555093};
    for (bool right : {false, true})
    {
        // A new reference per side, since running a response advances an object's state.
        auto reference = referenceReverb(44100, a);
        expectSameResponse(reverbStep(e.probe.reverb(right)), reverbStep(*reference),
                           kDesignTolerance);
    }
}

TEST(TarnwickVTwoConstruction, EqualiserPassesNothingBeforeInitialisation)
{
    Effect e;
    // All 1024 outputs must be exactly zero, not merely small.
    for (double y : respond(eqStep(e.probe.eq(false)), 1024))
        ASSERT_EQ(y, 0.0);
}

// ---- Initialisation ----

TEST(TarnwickVTwoInitialize, ClearsTheLevelMetersAndShowsTheCompMeterNeutral)
{
    Effect e;
    CTarnwickVTwo& fx = *e.effect;
    // Meters are set non-zero first so the test sees initialize clear them.
    fx.m_fMeterValueINL = fx.m_fMeterValueOUTL = fx.m_fMeterValueINR = 0.5f;
    fx.m_fMeterValueOUTR = 0.5f;
    EXPECT_TRUE(fx.initialize());
    EXPECT_EQ(fx.m_fMeterValueINL, 0.0f);
    EXPECT_EQ(fx.m_fMeterValueOUTL, 0.0f);
    EXPECT_EQ(fx.m_fMeterValueINR, 0.0f);
    EXPECT_EQ(fx.m_fMeterValueOUTR, 0.0f);
    EXPECT_EQ(fx.m_fMeterComp, 0.84f); // no gain reduction
}

#if defined(__SSE__)
TEST(TarnwickVTwoInitialize, LeavesTheCallingThreadsFloatingPointModeAlone)
{
    constexpr unsigned int kControlBits = ~0x3Fu; // the low six bits are sticky exception flags
    // Saved so the register can be restored whatever initialize does.
    const unsigned int saved = _mm_getcsr();
    // Clears 0x8040, the flush-to-zero and denormals-are-zero bits, so that setting either one
    // inside initialize would show.
    _mm_setcsr(saved & ~0x8040u);
    const unsigned int before = _mm_getcsr() & kControlBits;
    Effect e;
    e.effect->initialize();
    const unsigned int after = _mm_getcsr() & kControlBits;
    // Restored before the expectations, so a failure does not leave the altered mode on the test
    // thread.
    _mm_setcsr(saved);
    EXPECT_EQ(after, before);
    EXPECT_EQ(after & 0x8040u, 0u); // neither flush-to-zero nor denormals-are-zero
}
#endif

TEST(TarnwickVTwoInitialize, OpensTheEqualiserBandsAtUnitGain)
{
    Effect e;
    e.effect->initialize();
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(e.probe.eqBandGains()[k], 1.0f);
    for (bool right : {false, true})
    {
        // The reference is an equaliser built at 44100 with zero decay on every band and unit band
        // gains, which is what initialize should leave.
        CGraphicEQ5 reference(0, 44100, right ? 1 : 0);
        for (int band = 0; band < 5; ++band)
            reference.setBandDecay(band, 0.0, 44100);
        reference.setBandGains(1.0, 1.0, 1.0, 1.0, 1.0);
        expectSameResponse(eqStep(e.probe.eq(right)), eqStep(reference));
    }
}

TEST(TarnwickVTwoInitialize, ResetsTheModulatedDelaysWithTheirModesLevels)
{
    Effect e;
    CTarnwickVTwo& fx = *e.effect;
    fx.m_fFlFeedback = 45.0f; // 45 / 100.1 here, 45 * 0.01 in preparation
    fx.m_fChFeedback = 30.0f; // no chorus feedback at initialisation
    fx.m_fFlDelay = 2.5f;
    fx.m_fChDelay = 7.0f;
    fx.initialize();
    for (bool right : {false, true})
    {
        const CModulatedDelay& fl = e.probe.flanger(right);
        // Exact equalities: the initialised flanger feedback is 45 * (1 / 100.1) in double, while
        // the prepared one below is 45.0f * 0.01f in float, widened.
        EXPECT_EQ(fl.getDelay().getWetMix(), 0.5);
        EXPECT_EQ(fl.getDelay().getFeedback(), 45.0 * 0.00999000999000999);
        EXPECT_EQ(fl.delayOffsetMs, 2.5);
        const CModulatedDelay& ch = e.probe.chorus(right);
        EXPECT_EQ(ch.getDelay().getFeedback(), 0.0);
        EXPECT_EQ(ch.getDelay().getWetMix(), double(fx.m_fChWetMix * 0.01f));
        EXPECT_EQ(ch.delayOffsetMs, 7.0);
        const CModulatedDelay& vi = e.probe.vibrato(right);
        EXPECT_EQ(vi.getDelay().getWetMix(), 1.0);
        EXPECT_EQ(vi.getDelay().getFeedback(), 0.0);
        EXPECT_EQ(vi.delayOffsetMs, 0.0);
        for (const CModulatedDelay* d : {&fl, &ch, &vi})
            EXPECT_EQ(d->getLfo().phase, 0.0);
    }
    fx.prepareForProcessing();
    EXPECT_EQ(e.probe.flanger(false).getDelay().getFeedback(), double(45.0f * 0.01f));
    // After preparation the formulas trade places: the chorus gets 30 / 100.1 feedback, where
    // initialize left it at 0.
    EXPECT_EQ(e.probe.chorus(false).getDelay().getFeedback(), 30.0 * 0.00999000999000999);
}

TEST(TarnwickVTwoInitialize, ClipStagesStayOnTheFirstCurveUntilPreparation)
{
    Effect e;
    e.effect->initialize();
    for (int stage = 0; stage < 3; ++stage)
    {
        // CDistClipStage(101) without selectCurve is on its first curve; both sides get the input
        // scaled by 3, and 512 samples are compared exactly.
        CDistClipStage reference(101);
        CDistClipStage& clip = e.probe.clip(stage, true);
        expectSameResponse(
            [&](double x) { return clip.process(3.0 * x), clip.getOutput(); },
            [&](double x) { return reference.process(3.0 * x), reference.getOutput(); }, 0.0, 512);
    }
}

TEST(TarnwickVTwoInitialize, SideChainFiltersUseTheirOwnQ)
{
    Effect e;
    e.effect->m_fQ = 2.0f;
    e.effect->initialize();
    for (bool right : {false, true})
    {
        // The reference filter is at 1000 Hz and 44100 with Q 2, matching m_fQ, and the band-pass
        // outputs are compared.
        CStateVariableFilter reference(1000.0, 44100.0, 2.0);
        CStateVariableFilter& svf = e.probe.sideChain(right);
        expectSameResponse([&](double x) { return svf.process(x), svf.getBandPassOutput(); },
                           [&](double x)
                           { return reference.process(x), reference.getBandPassOutput(); });
    }
}

TEST(TarnwickVTwoInitialize, ReverbsGetThePreparedFiguresAtTheFrameworkRate)
{
    Effect e;
    e.effect->initialize();
    for (bool right : {false, true})
    {
        // initialize already gives the reverbs the preparation figures for 44100 with reverb time
        // 0.5, unlike the constructor's.
        auto reference = referenceReverb(44100, expectedReverb(right, 44100, 0.5));
        expectSameResponse(reverbStep(e.probe.reverb(right)), reverbStep(*reference),
                           kDesignTolerance);
    }
}

TEST(TarnwickVTwoSetup, ToneTypeSelectsThePedalCircuitInBothSteps)
{
    // Tone types 0 and 7 both map to circuit 4, the others to 17, 10 and 11; distToneTypeFor gives
    // the mapping, and initialize applies it to both tone filters.
    const struct
    {
        uint32_t toneType;
        int32_t circuit;
    } rows[] = {{0, 4}, {1, 17}, {2, 10}, {3, 11}, {7, 4}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.toneType);
        EXPECT_EQ(CTarnwickVTwo::distToneTypeFor(row.toneType), row.circuit);
        Effect e;
        e.effect->m_uToneType = row.toneType;
        e.effect->initialize();
        EXPECT_EQ(e.probe.distToneType(), row.circuit);
        EXPECT_EQ(e.probe.tone(false).getType(), row.circuit);
        EXPECT_EQ(e.probe.tone(true).getType(), row.circuit);
        // Preparation reads m_uToneType again, so setting it to 0 before prepare brings the right
        // filter back to circuit 4.
        e.effect->m_uToneType = 0;
        e.prepare(48000);
        EXPECT_EQ(e.probe.tone(true).getType(), 4);
    }
}

// ---- Preparation ----

TEST(TarnwickVTwoPrepare, ReverbFiguresAtTheFrameworkRate)
{
    Effect e;
    // reverbDesign returns the twelve figures traced in expectedReverb: comb 0 gain is -10^(-0.003
    // * 26.83 / 0.5) = -0.69027, and a time of 0.25 or 2.0 gives -0.47647 or -0.91150.
    const std::array<double, 12> left = e.effect->reverbDesign(false, 44100, 0.5f);
    EXPECT_DOUBLE_EQ(left[0], 26.83 * 44.1);
    EXPECT_DOUBLE_EQ(left[1], -0.6902715912898277);
    EXPECT_DOUBLE_EQ(left[3], -0.6049507228527126);
    EXPECT_DOUBLE_EQ(left[5], -0.5767930250810664);
    EXPECT_DOUBLE_EQ(left[7], -0.5715575948173628);
    EXPECT_DOUBLE_EQ(left[2], 36.38 * 66.15);
    EXPECT_DOUBLE_EQ(left[8], 110.25);
    EXPECT_DOUBLE_EQ(left[10], 198.45);
    EXPECT_DOUBLE_EQ(left[9], -0.5997910762555093);
    EXPECT_DOUBLE_EQ(left[11], -0.5997910762555093);
    const std::array<double, 12> right = e.effect->reverbDesign(true, 44100, 0.5f);
    EXPECT_DOUBLE_EQ(right[0], 26.83 * 66.15);
    EXPECT_DOUBLE_EQ(right[2], 36.38 * 44.1);
    EXPECT_DOUBLE_EQ(right[8], 165.375);
    EXPECT_DOUBLE_EQ(right[10], 132.3);
    EXPECT_DOUBLE_EQ(e.effect->reverbDesign(false, 44100, 0.25f)[1], -0.476474869741791);
    EXPECT_DOUBLE_EQ(e.effect->reverbDesign(false, 44100, 2.0f)[1], -0.9114964887227022);
    // At 48000 the plain scale is 48 samples per ms.
    EXPECT_DOUBLE_EQ(e.effect->reverbDesign(false, 48000, 0.5f)[0], 26.83 * 48.0);
}

TEST(TarnwickVTwoPrepare, ReverbsFollowTheHostRate)
{
    for (int rate : kRates)
    {
        SCOPED_TRACE(rate);
        Effect e;
        // A reverb time other than 0.5, so the gains depend on the control.
        e.effect->m_fRevTime = 1.25f;
        e.initializeAndPrepare(rate);
        for (bool right : {false, true})
        {
            auto reference = referenceReverb(rate, expectedReverb(right, rate, 1.25));
            expectSameResponse(reverbStep(e.probe.reverb(right)), reverbStep(*reference),
                               kDesignTolerance);
        }
    }
}

TEST(TarnwickVTwoPrepare, TremoloRunsUnipolarAtTheHostRate)
{
    for (int rate : kRates)
    {
        SCOPED_TRACE(rate);
        Effect e;
        e.effect->m_uLFO_Waveform = 2;
        e.initializeAndPrepare(rate);
        // At every rate the tremolo runs at 5 Hz, unipolar, with an increment of 5 * 1024 / rate
        // per sample, 0.11609977 at 44100; the quadrature phase of 256 is a quarter of that 1024.
        const CWaveTableLfo& lfo = e.probe.tremolo();
        EXPECT_EQ(lfo.sampleRate, rate);
        EXPECT_EQ(lfo.rateHz, 5.0f);
        EXPECT_EQ(lfo.waveform, 2);
        EXPECT_EQ(lfo.unipolar, 1);
        EXPECT_EQ(lfo.bandLimited, 0);
        EXPECT_EQ(lfo.phase, 0.0f);
        EXPECT_EQ(lfo.quadraturePhase, 256.0f);
        EXPECT_FLOAT_EQ(lfo.increment, float(5.0 * 1024.0 / rate));
        if (rate == 44100)
        {
            // The exact float value at 44100, widened to double.
            EXPECT_EQ(double(lfo.increment), 0.1160997748374939);
        }
    }
}

TEST(TarnwickVTwoPrepare, ModulatedDelaysFollowTheHostRateInLineAndLfo)
{
    for (int rate : kRates)
    {
        SCOPED_TRACE(rate);
        Effect e;
        e.initializeAndPrepare(rate);
        for (bool right : {false, true})
        {
            for (CModulatedDelay* d :
                 {&e.probe.flanger(right), &e.probe.chorus(right), &e.probe.vibrato(right)})
            {
                EXPECT_EQ(d->getSampleRate(), rate);
                // Each delay line holds two seconds at the host rate, and each LFO steps 1024 *
                // rateHz / rate.
                EXPECT_EQ(d->getDelay().getBufferLength(), 2 * rate);
                EXPECT_EQ(d->getLfo().sampleRate, rate);
                EXPECT_DOUBLE_EQ(d->getLfo().increment, 1024.0 * d->getLfo().rateHz / rate);
            }
            EXPECT_EQ(e.probe.flanger(right).getDelay().getWetMix(), 0.5);
            EXPECT_EQ(e.probe.vibrato(right).getDelay().getWetMix(), 1.0);
            EXPECT_EQ(e.probe.vibrato(right).getDelay().getFeedback(), 0.0);
            EXPECT_EQ(e.probe.flanger(right).delayOffsetMs, double(e.effect->m_fFlDelay));
            EXPECT_EQ(e.probe.chorus(right).delayOffsetMs, double(e.effect->m_fChDelay));
        }
    }
}

TEST(TarnwickVTwoPrepare, PhasersFollowTheHostRate)
{
    for (int rate : kRates)
    {
        SCOPED_TRACE(rate);
        Effect e;
        CTarnwickVTwo& fx = *e.effect;
        fx.m_fPhFeedback = 99.0f;
        fx.m_uPhLFOWaveform = 1;
        fx.m_uPhWideModeOFFON = 1;
        e.initializeAndPrepare(rate);
        for (bool right : {false, true})
        {
            EXPECT_EQ(e.probe.phaser(right).getSampleRate(), rate);
            // Feedback 99 reaches the reference as 99 / 100.1 = 0.989010989; depth is scaled by
            // 0.01f and wet/dry divided by 100.1.
            CPhaser reference(rate, 1024);
            reference.prepare(rate, fx.m_fPhModRate, double(fx.m_fPhModDepth * 0.01f), 2,
                              right ? 1 : 0, 0.989010989010989, fx.m_fUpperFreqMultiplier,
                              fx.m_fLowerFreqMultiplier, fx.m_fPhSpread,
                              fx.m_fPhaserWetDry / 100.1);
            expectSameResponse(phaserStep(e.probe.phaser(right)), phaserStep(reference),
                               kDesignTolerance);
        }
    }
}

TEST(TarnwickVTwoPrepare, TDDelaysFollowTheHostRate)
{
    for (int rate : kRates)
    {
        SCOPED_TRACE(rate);
        Effect e;
        CTarnwickVTwo& fx = *e.effect;
        e.initializeAndPrepare(rate);
        for (bool right : {false, true})
        {
            CMultiTapDelay& td = e.probe.td(right);
            // Built straight from the effect's own delay, feedback and wet controls, so the test
            // checks that preparation passes the rate and these controls through; tap offsets must
            // match exactly, and 1.5 seconds of response are compared with no tolerance.
            CMultiTapDelay reference(rate, fx.m_fTDDelaymSec, fx.m_fTDFeedback_pct,
                                     fx.m_fTDWet_pct);
            EXPECT_EQ(td.getSampleRate(), rate);
            for (int k = 0; k < CMultiTapDelay::kTapCount; ++k)
                EXPECT_EQ(td.getTapOffset(k), reference.getTapOffset(k));
            expectSameResponse([&](double x) { return td.process(x), td.getOutput(); },
                               [&](double x)
                               { return reference.process(x), reference.getOutput(); },
                               0.0, 3 * size_t(rate) / 2);
        }
    }
}

TEST(TarnwickVTwoPrepare, EqualisersSideChainAndDynamicsFollowTheHostRate)
{
    for (int rate : kRates)
    {
        SCOPED_TRACE(rate);
        Effect e;
        CTarnwickVTwo& fx = *e.effect;
        // Bands 2 and 4 are set to +12 and -12 dB; the reference takes them as the gains
        // 10^(12/20) = 3.98107 and 10^(-12/20) = 0.25119, and the other bands as 1.
        fx.m_fVolX02dB = 12.0f;
        fx.m_fVolX04dB = -12.0f;
        fx.m_fCriticalFreq_Hz = 300.0f;
        fx.m_fQ = 4.0f;
        fx.m_fThreshold = -20.0f;
        fx.m_fRatio = 4.0f;
        e.initializeAndPrepare(rate);
        for (bool right : {false, true})
        {
            CGraphicEQ5 eq(0, rate, right ? 1 : 0);
            for (int band = 0; band < 5; ++band)
                eq.setBandDecay(band, 0.0, rate);
            eq.setBandGains(1.0, 3.981071949005127, 1.0, 0.25118863582611084, 1.0);
            expectSameResponse(eqStep(e.probe.eq(right)), eqStep(eq));

            CStateVariableFilter svf(300.0, rate, 4.0);
            CStateVariableFilter& own = e.probe.sideChain(right);
            expectSameResponse([&](double x) { return own.process(x), own.getBandPassOutput(); },
                               [&](double x) { return svf.process(x), svf.getBandPassOutput(); });

            // Threshold and ratio are the values set above; the other arguments come from the
            // effect's own controls. Both objects get the same sample as both arguments of
            // process.
            CDynamicsProcessor dyn(rate, fx.m_fInputGain_dB, -20.0, fx.m_fAttack_mSec,
                                   fx.m_fRelease_mSec, 4.0, fx.m_fOutputGain_dB, fx.m_fKneeWidth,
                                   int(fx.m_uProcessorType), int(fx.m_uTimeConstant));
            CDynamicsProcessor& own2 = e.probe.dynamics(right);
            expectSameResponse([&](double x) { return own2.process(x, x), own2.getOutput(); },
                               [&](double x) { return dyn.process(x, x), dyn.getOutput(); });
        }
    }
}

TEST(TarnwickVTwoPrepare, PedalsGetTheirCurvesAndCircuitsAtTheHostRate)
{
    for (int rate : kRates)
    {
        SCOPED_TRACE(rate);
        Effect e;
        CTarnwickVTwo& fx = *e.effect;
        // Tone type 2 is circuit 10 by the table above, and 10 is what the reference tone filter
        // is given.
        fx.m_uToneType = 2;
        fx.m_fDistGain = 0.8f;
        e.initializeAndPrepare(rate);
        for (bool right : {false, true})
        {
            const int channel = right ? 1 : 0;
            for (int stage = 0; stage < 3; ++stage)
            {
                // After preparation, stage k uses curve k, selected on the reference with
                // selectCurve.
                CDistClipStage reference(101);
                reference.selectCurve(stage);
                CDistClipStage& clip = e.probe.clip(stage, right);
                expectSameResponse(
                    [&](double x) { return clip.process(3.0 * x), clip.getOutput(); },
                    [&](double x) { return reference.process(3.0 * x), reference.getOutput(); },
                    0.0, 512);
            }
            CDistToneFilter tone(0.5, rate, channel);
            tone.init(10, 0, fx.m_fDistTone, fx.m_fDistSlopeShift, rate);
            expectSameResponse([&](double x) { return e.probe.tone(right).process(x); },
                               [&](double x) { return tone.process(x); });
            CDistGainFilter gain(0.0, rate, channel);
            // The gain filter gets the distortion gain of 0.8 set above.
            gain.init(0, 0, 0, 0.8f, rate);
            expectSameResponse([&](double x) { return e.probe.gain(right).process(x); },
                               [&](double x) { return gain.process(x); });
            CStageFilterC stageC(rate, channel);
            stageC.design(0, 0, rate);
            expectSameResponse([&](double x) { return e.probe.stageC(right).process(x); },
                               [&](double x) { return stageC.process(x); });
            CStageFilterA stageA(rate, channel);
            stageA.design(0, 0, rate);
            expectSameResponse([&](double x) { return e.probe.stageA(right).process(x); },
                               [&](double x) { return stageA.process(x); });
            CStageFilterB stageB(0.0, rate, channel);
            stageB.init(0, 0, fx.m_fDistVolume, rate);
            expectSameResponse([&](double x) { return e.probe.stageB(right).process(x); },
                               [&](double x) { return stageB.process(x); });
        }
    }
}

TEST(TarnwickVTwoPrepare, FeedbackAndBandGainFiguresAtTheControlEnds)
{
    // At the control ends the flanger feedback is 90.0f * 0.01f in float, 0.8999999762 once
    // widened, and the chorus feedback is 50 / 100.1 = 0.4995005; the signs follow the control.
    const struct
    {
        float flanger, chorus;
        double flangerFactor, chorusFactor;
    } ends[] = {{90.0f, 50.0f, 0.8999999761581421, 0.4995004995004995},
                {-90.0f, -50.0f, -0.8999999761581421, -0.4995004995004995}};
    for (const auto& end : ends)
    {
        Effect e;
        e.effect->m_fFlFeedback = end.flanger;
        e.effect->m_fChFeedback = end.chorus;
        e.initializeAndPrepare(44100);
        for (bool right : {false, true})
        {
            EXPECT_EQ(e.probe.flanger(right).getDelay().getFeedback(), end.flangerFactor);
            EXPECT_EQ(e.probe.chorus(right).getDelay().getFeedback(), end.chorusFactor);
        }
    }

    // The middle band's gain is 10^(dB / 20) as a float: 12, -12, 6 and 0 dB give 3.9810719,
    // 0.2511886, 1.9952624 and 1.
    const struct
    {
        float dB;
        float gain;
    } bands[] = {{12.0f, 3.981071949005127f},
                 {-12.0f, 0.25118863582611084f},
                 {6.0f, 1.9952624f},
                 {0.0f, 1.0f}};
    for (const auto& band : bands)
    {
        Effect e;
        e.effect->m_fVolX03dB = band.dB;
        e.initializeAndPrepare(48000);
        EXPECT_EQ(e.probe.eqBandGains()[2], band.gain) << band.dB;
    }
}

TEST(TarnwickVTwoPrepare, WideModeReachesOnlyTheRightObjects)
{
    Effect plain, wide;
    // The one-element loop sets the four wide-mode flags on wide only.
    for (CTarnwickVTwo* fx : {wide.effect.get()})
        fx->m_uPhWideModeOFFON = fx->m_uFlWideModeOFFON = fx->m_uChWideModeOFFON =
            fx->m_uViWideModeOFFON = 1;
    plain.initializeAndPrepare(44100);
    wide.initializeAndPrepare(44100);
    const auto responses = [](CTarnwickVTwoProbe& p, bool right)
    {
        std::vector<std::vector<double>> all;
        all.push_back(respond(phaserStep(p.phaser(right)), 4096));
        for (CModulatedDelay* d : {&p.flanger(right), &p.chorus(right), &p.vibrato(right)})
            all.push_back(respond(modulatedDelayStep(*d), 4096));
        return all;
    };
    const auto plainLeft = responses(plain.probe, false);
    const auto wideLeft = responses(wide.probe, false);
    const auto plainRight = responses(plain.probe, true);
    const auto wideRight = responses(wide.probe, true);
    // Wide mode leaves every left object's response unchanged and changes every right one's; the
    // phaser and the three modulated delays are each checked both ways.
    for (size_t k = 0; k < plainLeft.size(); ++k)
    {
        EXPECT_EQ(plainLeft[k], wideLeft[k]) << k;
        EXPECT_NE(plainRight[k], wideRight[k]) << k;
    }
}

// ---- Repeated and refused preparations ----

TEST(TarnwickVTwoPrepare, PreparingTwiceEqualsPreparingOnce)
{
    const std::vector<double> noise = probeNoise(8192, 0.5);
    Effect once, twice;
    once.initializeAndPrepare(48000);
    twice.initializeAndPrepare(48000);
    twice.prepare(48000);
    // Equal fingerprints over the same noise mean the second preparation at the same rate changed
    // nothing.
    EXPECT_EQ(once.probe.fingerprint(noise), twice.probe.fingerprint(noise));
}

TEST(TarnwickVTwoPrepare, ARateRoundTripLeavesNoStaleState)
{
    const std::vector<double> noise = probeNoise(8192, 0.5);
    Effect direct, roundTrip;
    direct.initializeAndPrepare(44100);
    roundTrip.initializeAndPrepare(44100);
    // 96000, then 48000, then back to 44100 must end where a single preparation at 44100 does.
    roundTrip.prepare(96000);
    roundTrip.prepare(48000);
    roundTrip.prepare(44100);
    EXPECT_EQ(direct.probe.fingerprint(noise), roundTrip.probe.fingerprint(noise));
}

TEST(TarnwickVTwoPrepare, AnUnusableRateLeavesThePreviousPreparationStanding)
{
    const std::vector<double> noise = probeNoise(8192, 0.5);
    Effect kept, refused;
    kept.initializeAndPrepare(48000);
    refused.initializeAndPrepare(48000);
    // Zero and negative rates are refused without an error: prepareForProcessing still returns
    // true, sampleRate is put back to 48000, and the output matches the untouched twin.
    for (int rate : {0, -1, -96000})
    {
        refused.effect->sampleRate = rate;
        EXPECT_TRUE(refused.effect->prepareForProcessing());
        EXPECT_EQ(refused.effect->sampleRate, 48000);
    }
    EXPECT_EQ(kept.probe.fingerprint(noise), refused.probe.fingerprint(noise));
}

// A preparation ends a glide where it was heading; the smoother then holds there.
TEST(TarnwickVTwoPrepare, EndsAGlideAtItsTarget)
{
    Effect e;
    e.initializeAndPrepare(44100);
    CTarnwickVTwo& fx = *e.effect;
    // setControlNormalized takes a list index, so the test looks up the index of the control whose
    // controlID is 111; -1 fails the assertion.
    const int index = [&]
    {
        for (int i = 0; i < fx.controlCount; ++i)
            if (fx.controlTable[i]->controlID == 111)
                return i;
        return -1;
    }();
    ASSERT_GE(index, 0);
    fx.setControlNormalized(uint32_t(index), 1.0f, false); // glides toward the end
    // Set directly to a value off the glide; the preparation must replace it with the glide's
    // target, 100 for normalised 1.0, and smoothControls must then hold it there.
    fx.m_fChorusDepth = 42.0f;
    fx.prepareForProcessing();
    fx.smoothControls();
    EXPECT_EQ(fx.m_fChorusDepth, 100.0f);
}

} // namespace
