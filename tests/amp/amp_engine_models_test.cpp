// The per-model set-up of both engines against chains assembled here, stage by stage, from the
// stage objects and the model table written out again below.
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "amp/bright_filter.h"
#include "amp/bright_filter_iir.h"
#include "amp/cabinet_sim.h"
#include "amp/circuit_filter_c.h"
#include "amp/circuit_filter_d.h"
#include "amp/circuit_filter_e.h"
#include "amp/circuit_filter_f.h"
#include "amp/tone_stack.h"
#include "amp/tone_stack_iir.h"
#include "amp_engine_fixture.h"
#include "dsp/dc_blocker.h"
#include "dsp/dc_blocker_stereo.h"
#include "dsp/high_gain_shaper.h"
#include "dsp/low_gain_shaper.h"
#include "dsp/mid_gain_shaper.h"
#include "dsp/power_amp_shaper.h"
#include "dsp/stereo_delay.h"
#include "dsp/ultra_gain_shaper.h"

using namespace amp_engine_test;

namespace
{

using Shaper = CTableShaper<TransferCurves::kPoints>;

// What each model selects: stage count, index of its first stage gain, the input filter type,
// the inter-stage circuits (-1: none), the bright types for "Normal" and "Bright", output factor.
struct ModelRow
{
    int stages;
    // Index into stageGains and kBase of the model's first stage; stage i reads firstGain + i,
    // e.g. model 2 reads gains 5, 6 and 7.
    int firstGain;
    int inputType;
    // circuit[i] is the filter placed before stage i + 2, so only the first stages − 2 entries are
    // read.
    int circuit[2];
    int brightNormal;
    int brightBright;
    // Multiplies the final output together with the volume control.
    double outputFactor;
};

// The gain ranges 0–1, 2–4, 5–7 and 8–11 do not overlap and together cover all 12 stage gain
// controls exactly once.
const ModelRow kModels[4] = {
    {2, 0, 0, {-1, -1}, 1, 0, 4.0},
    {3, 2, 1, {0, -1}, 1, 0, 1.5},
    {3, 5, 2, {1, -1}, 3, 2, 1.5},
    {4, 8, 3, {1, 2}, 5, 4, 1.0},
};
// Base gain for each stage gain control; the effective gain is this base times the control value.
const float kBase[12] = {0.75f, 4, 1, 4, 6, 1.35f, 4, 6, 1.15f, 8, 8, 8};
// Shaper curve for each stage position; the fourth stage reuses curve 0.
const int kCurveOfStage[4] = {0, 1, 2, 0};

// Computed in double. The expected defaults below imply, for example, 0.75 × 1.33 = 0.9975 for k =
// 0 and 1.15 × 0.7 = 0.805 for k = 8.
double effectiveGain(const Controls& c, int k)
{
    return double(kBase[k]) * double(c.stageGains[k]);
}

TEST(AmpEngineStageGains, DefaultsGiveTheStatedEffectiveGains)
{
    const Controls c;
    const float expected[12] = {0.9975f, 5.32f, 1, 4, 6, 1.35f, 4, 6, 0.805f, 5.6f, 6.4f, 7.2f};
    for (int k = 0; k < 12; ++k)
        EXPECT_FLOAT_EQ(float(effectiveGain(c, k)), expected[k]) << "stage gain " << k;
}

// The stage shapers of one model, one object per stage and channel, curves selected.
struct ModelShapers
{
    // Curves are selected for all four shaper families, although at() only ever returns the family
    // of this model.
    explicit ModelShapers(unsigned model) : model(model)
    {
        for (int s = 0; s < 4; ++s)
            for (int ch = 0; ch < 2; ++ch)
            {
                lg[s][ch].selectCurve(kCurveOfStage[s]);
                mg[s][ch].selectCurve(kCurveOfStage[s]);
                hg[s][ch].selectCurve(kCurveOfStage[s]);
                ug[s][ch].selectCurve(kCurveOfStage[s]);
            }
    }
    // Any model above 2 falls through to the ultra gain shapers; the chains index kModels by
    // ampModel, so only 0 to 3 are valid there.
    Shaper& at(int stage, int ch)
    {
        switch (model)
        {
            case 0:
                return lg[stage][ch];
            case 1:
                return mg[stage][ch];
            case 2:
                return hg[stage][ch];
            default:
                return ug[stage][ch];
        }
    }
    unsigned model;
    CLowGainShaper lg[4][2];
    CMidGainShaper mg[4][2];
    CHighGainShaper hg[4][2];
    CUltraGainShaper ug[4][2];
};

template <class Filter>
void flat(Filter& f, int rate)
{
    // Zero decay and unit impulse gain, then updateImpulse rebuilds the impulse, so this must run
    // after each design call.
    f.setDecayRate(0.0, rate);
    f.irGain = 1.0;
    f.updateImpulse();
}

// The full engine's frame for one model, channel mode 2, convolution forms.
class FullChain
{
public:
    explicit FullChain(const Controls& c)
        : c_(c)
        , row_(kModels[c.ampModel])
        , shapers_(c.ampModel)
        , cabinet_(c.sampleRate)
        , tone_(0.5, 0.5, 0.5, c.sampleRate)
        , bright_(c.sampleRate)
        , d_{CCircuitFilterD(c.sampleRate), CCircuitFilterD(c.sampleRate)}
        , filterC_{CCircuitFilterC(c.sampleRate), CCircuitFilterC(c.sampleRate)}
        , delay_(c.sampleRate, c.delayMs, c.feedbackPct, c.wetPct)
    {
        const int fs = c.sampleRate;
        dc_.reset(5.0, fs);
        // The left and right input filters share the type and width and differ only in seed, which
        // is passed negated.
        d_[0].design(row_.inputType, fs, c.width, -c.seedL);
        d_[1].design(row_.inputType, fs, c.width, -c.seedR);
        flat(d_[0], fs);
        flat(d_[1], fs);
        // A normalBright of 0 picks the Normal type and any other value picks the Bright type,
        // e.g. model 2 set to Bright gets type 2.
        const int brightType = c.normalBright == 0 ? row_.brightNormal : row_.brightBright;
        bright_.design(brightType, c.brightness, c.gain, fs);
        flat(bright_, fs);
        tone_.design(c.toneStackType, c.treble, c.mids, c.bass, c.slopeShift, fs);
        flat(tone_, fs);
        // Slots marked −1 are left undesigned and are never run, because the frame loop only
        // reaches stages − 2 filters.
        for (int i = 0; i < 2; ++i)
            if (row_.circuit[i] >= 0)
            {
                filterC_[i].design(row_.circuit[i], fs);
                flat(filterC_[i], fs);
            }
        cabinet_.selectCabinet(c.cab, fs);
        cabinet_.setDecayRates(0, 0, 0, fs);
        cabinet_.gain1 = cabinet_.gain2 = cabinet_.gain3 = 1.0;
        // The three cabinet gains are set first, because mixTables combines them.
        cabinet_.mixTables();
    }

    // Path: trim, then overdrive × first gain, input convolution, stage 0 per channel, stereo
    // bright filter, tone stack (modern), stage 1, one circuit filter before each further stage,
    // tone stack again when vintage, then finish.
    Stereo frame(float left, float right)
    {
        const double g1 = effectiveGain(c_, row_.firstGain);
        double s1[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            const double x = ch == 0 ? left : right;
            // Inputs whose magnitude is below 1e-12 are treated as exact zero before trim is
            // applied.
            const double v = std::fabs(x) < 1e-12 ? 0.0 : x * c_.trim;
            d_[ch].processConvolution((c_.overdrive * g1) * v);
            shapers_.at(0, ch).process(d_[ch].getConvolutionOutput());
            s1[ch] = shapers_.at(0, ch).getOutput();
        }
        bright_.processConvolution(Stereo(s1[0], s1[1]));
        const Stereo b = bright_.getConvolutionOutput();
        Stereo s;
        if (c_.vintageMod == 0)
        {
            tone_.processConvolution(b);
            s = stage(1, tone_.getConvolutionOutput(), effectiveGain(c_, row_.firstGain + 1));
        }
        else
        {
            // The vintage voicing skips the tone stack here, halves stage 1's gain and applies the
            // tone stack after the last stage instead, doubled.
            s = stage(1, b, effectiveGain(c_, row_.firstGain + 1) * 0.5);
        }
        // Model 0 with its two stages runs no circuit filter; model 3 runs two.
        for (int i = 2; i < row_.stages; ++i)
        {
            filterC_[i - 2].processConvolution(s);
            s = stage(i, filterC_[i - 2].getConvolutionOutput(),
                      effectiveGain(c_, row_.firstGain + i));
        }
        if (c_.vintageMod != 0)
        {
            tone_.processConvolution(s);
            s = 2.0 * tone_.getConvolutionOutput();
        }
        return finish(s);
    }

private:
    Stereo stage(int i, const Stereo& x, double gain)
    {
        // Stereo carries left in real() and right in imag().
        shapers_.at(i, 0).process(x.real() * gain);
        shapers_.at(i, 1).process(x.imag() * gain);
        return Stereo(shapers_.at(i, 0).getOutput(), shapers_.at(i, 1).getOutput());
    }

    // The power amp is driven by x × paPush and its output divided by √paPush, e.g. a paPush of
    // 1.5 multiplies by 1.5 before and divides by about 1.2247 after.
    Stereo finish(const Stereo& pre)
    {
        dc_.process(pre);
        const Stereo d = dc_.getOutput();
        const float root = std::sqrt(c_.paPush);
        power_[0].process(d.real() * c_.paPush);
        power_[1].process(d.imag() * c_.paPush);
        Stereo p(power_[0].getOutput() / root, power_[1].getOutput() / root);
        cabinet_.process(p);
        p = cabinet_.getOutput();
        // The delay is constructed in every case but only runs when delayOn is set.
        if (c_.delayOn)
        {
            delay_.process(p);
            p = delay_.getOutput();
        }
        const double f = row_.outputFactor;
        return Stereo(p.real() * c_.volume * f, p.imag() * c_.volume * f);
    }

    Controls c_;
    ModelRow row_;
    ModelShapers shapers_;
    CDCBlockerStereo dc_;
    CPowerAmpShaper power_[2];
    CCabinetSim cabinet_;
    CToneStack tone_;
    CBrightFilter bright_;
    CCircuitFilterD d_[2];
    CCircuitFilterC filterC_[2];
    CStereoDelay delay_;
};

// The economy engine's frame for one model, with tone weights a and b.
class EcoChain
{
public:
    // A mono chain: only the left input is shaped. mixA and mixB must equal the engine's toneMixA
    // and toneMixB.
    EcoChain(const Controls& c, double mixA, double mixB)
        : c_(c)
        , row_(kModels[c.ampModel])
        , shapers_(c.ampModel)
        , mixA_(mixA)
        , mixB_(mixB)
        , cabinet_(c.sampleRate)
        , toneA_(0.5, 0.5, 0.5, c.sampleRate)
        , toneB_(0.5, 0.5, 0.5, c.sampleRate)
        , bright_(c.sampleRate)
        , e_(c.sampleRate)
        , f_{CCircuitFilterF(c.sampleRate), CCircuitFilterF(c.sampleRate)}
        , delay_(c.sampleRate, c.delayMs, c.feedbackPct, c.wetPct)
    {
        const int fs = c.sampleRate;
        dc_.reset(5.0, fs);
        // The economy input filter is designed from the type alone, without width or seeds.
        e_.design(row_.inputType, fs);
        flat(e_, fs);
        const int brightType = c.normalBright == 0 ? row_.brightNormal : row_.brightBright;
        bright_.design(brightType, c.brightness, c.gain, fs);
        // Two IIR tone stacks of types A and B that mix() blends.
        toneA_.design(c.ecoToneStackTypeA, c.treble, c.mids, c.bass, c.slopeShift, fs);
        toneB_.design(c.ecoToneStackTypeB, c.treble, c.mids, c.bass, c.slopeShift, fs);
        for (int i = 0; i < 2; ++i)
            if (row_.circuit[i] >= 0)
            {
                f_[i].design(row_.circuit[i], fs);
                flat(f_[i], fs);
            }
        cabinet_.selectCabinet(c.cab, fs);
        cabinet_.setDecayRates(0, 0, 0, fs);
        cabinet_.gain1 = cabinet_.gain2 = cabinet_.gain3 = 1.0;
        cabinet_.mixTables();
    }

    double frame(float left)
    {
        const double x = left;
        const double v = std::fabs(x) < 1e-12 ? 0.0 : x * c_.trim;
        e_.processIIR((c_.overdrive * effectiveGain(c_, row_.firstGain)) * v);
        shapers_.at(0, 0).process(e_.getIIROutput());
        bright_.process(shapers_.at(0, 0).getOutput());
        const double b = bright_.getOutput();
        const double g2 = effectiveGain(c_, row_.firstGain + 1);
        if (c_.vintageMod == 0)
            shapers_.at(1, 0).process(mix(b) * g2);
        else
            shapers_.at(1, 0).process(b * (g2 * 0.5));
        // Each further stage takes the previous shaper's output through f_[i − 2], so stage i
        // reads the shaper of stage i − 1.
        for (int i = 2; i < row_.stages; ++i)
        {
            f_[i - 2].process(shapers_.at(i - 1, 0).getOutput());
            shapers_.at(i, 0).process(f_[i - 2].getOutput() *
                                      effectiveGain(c_, row_.firstGain + i));
        }
        double pre = shapers_.at(row_.stages - 1, 0).getOutput();
        if (c_.vintageMod != 0)
            pre = 2.0 * mix(pre);
        const double y = dc_.process(pre);
        power_.process(y * c_.paPush);
        const double p = power_.getOutput() / std::sqrt(c_.paPush);
        // The mono signal feeds both cabinet channels; only the left result is returned.
        cabinet_.process(Stereo(p, p));
        Stereo out = cabinet_.getOutput();
        if (c_.delayOn)
        {
            delay_.process(out);
            out = delay_.getOutput();
        }
        return c_.volume * out.real() * row_.outputFactor;
    }

private:
    // Both stacks process the same sample. mix() runs once per frame in either voicing, so their
    // state advances exactly once per frame.
    double mix(double x)
    {
        toneA_.process(x);
        toneB_.process(x);
        return toneB_.getOutput() * mixB_ + mixA_ * toneA_.getOutput();
    }

    Controls c_;
    ModelRow row_;
    ModelShapers shapers_;
    double mixA_, mixB_;
    CDCBlocker dc_;
    CPowerAmpShaper power_;
    CCabinetSim cabinet_;
    CToneStackIIR toneA_, toneB_;
    CBrightFilterIIR bright_;
    CCircuitFilterE e_;
    CCircuitFilterF f_[2];
    CStereoDelay delay_;
};

struct ModelCase
{
    unsigned ampModel;
    unsigned normalBright;
    unsigned vintageMod;
};

// Every stage gain control away from its default and from the others, so that a stage reading
// the wrong gain shows; the delay runs with the vintage voicing.
Controls caseControls(const ModelCase& p)
{
    Controls c;
    c.ampModel = p.ampModel;
    c.normalBright = p.normalBright;
    c.vintageMod = p.vintageMod;
    // The delay is switched on only in the vintage cases.
    c.delayOn = p.vintageMod;
    c.delayMs = 3.0f;
    c.width = 0.4f;
    c.gain = 0.3f;
    c.brightness = 1.6;
    c.cab = 4;
    c.treble = 0.7f;
    c.bass = 0.35f;
    c.trim = 1.5f;
    c.overdrive = 1.25f;
    c.paPush = 1.5f;
    c.volume = 0.6f;
    for (int k = 0; k < 12; ++k)
        c.stageGains[k] = 0.55f + 0.05f * k;
    return c;
}

class AmpEngineModels : public ::testing::TestWithParam<ModelCase>
{
protected:
    static constexpr int kFrames = 1600; // past the longest path delay, 698
};

TEST_P(AmpEngineModels, FullEngineRunsTheModelsChain)
{
    const Controls c = caseControls(GetParam());
    auto engine = std::make_unique<CAmpEngine>(c.sampleRate);
    setUpEngine(*engine, c);
    auto chain = std::make_unique<FullChain>(c);
    Noise noise(0.8f);
    for (int n = 0; n < kFrames; ++n)
    {
        const float l = noise(), r = noise();
        runFrame(*engine, c, l, r);
        // Exact equality, so the chain must repeat the engine's operations in the same order. The
        // first mismatch stops the test at that frame.
        ASSERT_EQ(engine->getOutput(), chain->frame(l, r)) << "frame " << n;
    }
}

TEST_P(AmpEngineModels, EconomyEngineRunsTheModelsChain)
{
    const Controls c = caseControls(GetParam());
    auto engine = std::make_unique<CAmpEngineEco>(c.sampleRate);
    // The weights are set before setUpEngine, and the same values are given to the EcoChain.
    engine->toneMixA = 0.25;
    engine->toneMixB = 0.625;
    setUpEngine(*engine, c);
    auto chain = std::make_unique<EcoChain>(c, 0.25, 0.625);
    Noise noise(0.8f);
    for (int n = 0; n < kFrames; ++n)
    {
        const float l = noise();
        runFrame(*engine, c, l, noise());
        // The economy engine's right output must be exactly 0.0.
        ASSERT_EQ(engine->getOutput(), Stereo(chain->frame(l), 0.0)) << "frame " << n;
    }
}

// Each model runs once Normal and once Bright, and once Modern and once Vintage, but not all four
// combinations.
INSTANTIATE_TEST_SUITE_P(EveryModelAndVoicing, AmpEngineModels,
                         ::testing::Values(ModelCase{0, 0, 0}, ModelCase{0, 1, 1},
                                           ModelCase{1, 0, 1}, ModelCase{1, 1, 0},
                                           ModelCase{2, 0, 0}, ModelCase{2, 1, 1},
                                           ModelCase{3, 0, 1}, ModelCase{3, 1, 0}),
                         [](const ::testing::TestParamInfo<ModelCase>& info)
                         {
                             const ModelCase& p = info.param;
                             return "Model" + std::to_string(p.ampModel) +
                                    (p.normalBright ? "Bright" : "Normal") +
                                    (p.vintageMod ? "Vintage" : "Modern");
                         });

} // namespace
