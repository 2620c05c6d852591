/*
 * Runs a stereo amp chain that carries each frame as one complex value, left in the real part and
 * right in the imaginary part, through the stage layout of the ampModel each call names. Set-up
 * calls (construction, reset, resetBeforePrepare, prepare, onControlChanged) design the filters
 * and derive gains. processFrame and processFrames only run frames. A control change stores its
 * re-design in `held`, and the next run or set-up call applies it before doing anything else. A
 * run decides mono or stereo once, then runModel applies each stage in turn to the frames in
 * flight, reading shapers through the `stages` table. restart clears what frames wrote and leaves
 * the delay line and DC blocker to reset.
 */
#include "amp/amp_engine.h"

#include <algorithm>
#include <cmath>

#include "amp/bright_filter.h"
#include "amp/amp_engine_setup.h"
#include "amp/cabinet_sim.h"
#include "amp/circuit_filter_c.h"
#include "amp/circuit_filter_d.h"
#include "amp/tone_stack.h"
#include "dsp/dc_blocker_stereo.h"
#include "dsp/high_gain_shaper.h"
#include "dsp/low_gain_shaper.h"
#include "dsp/mid_gain_shaper.h"
#include "dsp/power_amp_shaper.h"
#include "dsp/stereo_delay.h"
#include "dsp/ultra_gain_shaper.h"

using namespace AmpEngineFrames;
using namespace AmpEngineModels;
using namespace AmpEngineSetup;

CAmpEngine::CAmpEngine(int sampleRate) : sampleRate(sampleRate)
{
    // baseGain keeps the model defaults. stageGain starts equal to them at the end of the
    // constructor, so a run before any setStageGains uses the defaults.
    std::copy(std::begin(kBaseGain), std::end(kBaseGain), baseGain);
    std::copy(std::begin(kModelOutputGain), std::end(kModelOutputGain), modelOutputGain);
    dcBlocker = std::make_unique<CDCBlockerStereo>();
    // The shaper arrays must be filled before linkStages stores raw pointers into them.
    makeShapers(lowGainShapers);
    makeShapers(midGainShapers);
    makeShapers(highGainShapers);
    makeShapers(ultraGainShapers);
    makeShapers(powerAmpShapers);
    cabinet = std::make_unique<CCabinetSim>(sampleRate);
    toneStack = std::make_unique<CToneStack>(0.5, 0.5, 0.5, sampleRate);
    brightFilter = std::make_unique<CBrightFilter>(sampleRate);
    // One input filter per channel: filterD[0] is left and filterD[1] is right.
    for (auto& filter : filterD)
        filter = std::make_unique<CCircuitFilterD>(sampleRate);
    // Unlike filterD, each filterC serves one inter-stage position for both channels: index 0 sits
    // before the third stage and index 1 before the fourth.
    for (auto& filter : filterC)
        filter = std::make_unique<CCircuitFilterC>(sampleRate);
    // Two seconds at the build rate; reset and prepare re-size it for the host's.
    delay = std::make_unique<CStereoDelay>(sampleRate, 0.0, 0.0, 0.0);
    std::copy(std::begin(kBaseGain), std::end(kBaseGain), stageGain);
    linkStages();
    // This comes last because the bound lambdas and bindOutputs reach the cabinet and delay
    // created above.
    bindHeldDesigns();
}

// Each holder's re-design, bound once: holding and applying then name only the holder.
void CAmpEngine::bindHeldDesigns()
{
    // hold only stores a design in its holder, and held.apply later calls the function bound here,
    // so no design work happens on the control path.
    held.input.bind([this](const InputDesign& d) { designInputFilters(d); });
    held.bright.bind([this](const BrightDesign& d) { designBrightFilter(d); });
    held.tone.bind([this](const ToneDesign& d) { designToneStack(d); });
    // Two holders, one per inter-stage filter. i is captured by value, so each lambda keeps its
    // own index after the loop ends.
    for (int i = 0; i < 2; ++i)
        held.interStage[i].bind([this, i](const CircuitDesign& d) { designInterStage(i, d); });
    held.bindOutputs(cabinet, delay);
}

CAmpEngine::~CAmpEngine() = default;

void CAmpEngine::linkStages()
{
    // Each array holds left and right shapers in pairs: stage i uses entry 2i for left and 2i + 1
    // for right. Model 0 gets two stages from four low-gain shapers, models 1 and 2 three from
    // six, and model 3 four from eight. Stage slots a model lacks stay null from the member
    // initializer.
    for (int i = 0; i < 2; ++i)
        stages[0][i] = {{lowGainShapers[2 * i].get(), lowGainShapers[2 * i + 1].get()}};
    for (int i = 0; i < 3; ++i)
    {
        stages[1][i] = {{midGainShapers[2 * i].get(), midGainShapers[2 * i + 1].get()}};
        stages[2][i] = {{highGainShapers[2 * i].get(), highGainShapers[2 * i + 1].get()}};
    }
    for (int i = 0; i < 4; ++i)
        stages[3][i] = {{ultraGainShapers[2 * i].get(), ultraGainShapers[2 * i + 1].get()}};
}

// ---- Set-up ----

void CAmpEngine::reset(int sampleRate, float paPush, unsigned ampModel, float gain, float treble,
                       float mids, float bass, float slopeShift, int toneStackType, int seedL,
                       int seedR, float width, float LG1, float LG2, float MG1, float MG2,
                       float MG3, float HG1, float HG2, float HG3, float XG1, float XG2, float XG3,
                       float XG4)
{
    // An empty RedesignedByPrepare skips nothing, so this reset designs every filter with its
    // reset type.
    resetExcept({}, sampleRate, paPush, ampModel, gain,
                {sampleRate, toneStackType, {treble, mids, bass, slopeShift}}, seedL, seedR, width,
                {LG1, LG2, MG1, MG2, MG3, HG1, HG2, HG3, XG1, XG2, XG3, XG4});
}

void CAmpEngine::resetBeforePrepare(int sampleRate, float paPush, unsigned ampModel, float gain,
                                    float treble, float mids, float bass, float slopeShift,
                                    int toneStackType, int seedL, int seedR, float width, float LG1,
                                    float LG2, float MG1, float MG2, float MG3, float HG1,
                                    float HG2, float HG3, float XG1, float XG2, float XG3,
                                    float XG4)
{
    // The designs that redesignedByPrepare(ampModel) names are skipped here, because the prepare
    // that follows builds them again.
    resetExcept(redesignedByPrepare(ampModel), sampleRate, paPush, ampModel, gain,
                {sampleRate, toneStackType, {treble, mids, bass, slopeShift}}, seedL, seedR, width,
                {LG1, LG2, MG1, MG2, MG3, HG1, HG2, HG3, XG1, XG2, XG3, XG4});
}

// The reset, less the designs `left` names.
void CAmpEngine::resetExcept(const RedesignedByPrepare& left, int sampleRate, float paPush,
                             unsigned ampModel, float gain, const ToneDesign& tone, int seedL,
                             int seedR, float width, const StageGainControls& stageGains)
{
    // Pending control re-designs land first, even when the rate check below rejects the call. A
    // rejected rate leaves every other setting, including the member rate, as it was.
    held.apply();
    if (!isValidRate(sampleRate))
        return;
    // This is set before resetCabinet, which reads the member rate rather than an argument.
    this->sampleRate = sampleRate;
    // Derived here once so frames take no square root. runPowerAmp divides by it.
    paPushRoot = std::sqrt(paPush);
    dcBlocker->reset(kDcBlockerHz, sampleRate);
    // The template argument is 2 here and 1 in the single-channel engine, whose arrays hold one
    // shaper per stage.
    selectStageCurves<2>(lowGainShapers);
    selectStageCurves<2>(midGainShapers);
    selectStageCurves<2>(highGainShapers);
    selectStageCurves<2>(ultraGainShapers);
    // When prepare will not redesign them, the input pair and bright filter take their reset
    // types. Each design is followed by flatten at the new rate, as prepare does.
    if (!left.inputAndBright)
    {
        designInputFilters({sampleRate, kResetInputFilterType, width, seedL, seedR});
        flatten(*filterD[0], sampleRate);
        flatten(*filterD[1], sampleRate);
        designBrightFilter({sampleRate, kResetBrightType, 1.0, gain});
        flatten(*brightFilter, sampleRate);
    }
    if (!left.toneStacks)
    {
        designToneStack(tone);
        flatten(*toneStack, sampleRate);
    }
    // The loop starts at left.interStages, so only filters at or above that index take the reset
    // circuit. For example, 0 resets filterC[0] and filterC[1], 1 resets only filterC[1], and 2
    // resets neither.
    for (int i = left.interStages; i < 2; ++i)
    {
        designInterStage(i, {sampleRate, kResetInterStageCircuit[i]});
        flatten(*filterC[i], sampleRate);
    }
    // Reset here, whereas prepare calls loadCurve on the same shapers.
    for (auto& shaper : powerAmpShapers)
        shaper->reset();
    // The cabinet type comes from ampModel through AmpEngineModels::resetCabinet, not from the Cab
    // control. prepare later selects the Cab choice.
    resetCabinet(AmpEngineModels::resetCabinet(ampModel));
    // The rate goes first, so the delay is sized for the host rate before its contents are
    // cleared.
    delay->setSampleRate(sampleRate);
    delay->reset();
    setStageGains(stageGains);
}

void CAmpEngine::restart()
{
    // Mono until the next beginRun decides again. outputIsMono false matches the zeroed output.
    stereo = 0;
    input = output = Stereo();
    outputIsMono = false;
    std::fill(std::begin(frames), std::end(frames), Stereo());
    restartShapers(lowGainShapers);
    restartShapers(midGainShapers);
    restartShapers(highGainShapers);
    restartShapers(ultraGainShapers);
    restartShapers(powerAmpShapers);
    for (auto& filter : filterD)
        filter->restart();
    for (auto& filter : filterC)
        filter->restart();
    brightFilter->restart();
    toneStack->restart();
    // The DC blocker and delay are not touched here, because reset clears them.
    cabinet->restart();
}

void CAmpEngine::prepare(int sampleRate, float paPush, unsigned ampModel, float gain, float treble,
                         float mids, float bass, float slopeShift, int toneStackType, int seedL,
                         int seedR, float width, float LG1, float LG2, float MG1, float MG2,
                         float MG3, float HG1, float HG2, float HG3, float XG1, float XG2,
                         float XG3, float XG4, unsigned normalBright, double brightness,
                         unsigned cab, float delayMs, float feedbackPct, float wetPct)
{
    // As in resetExcept, held re-designs land before the rate check can return.
    held.apply();
    if (!isValidRate(sampleRate))
        return;
    // This must be set before designModel, which reads the member rate. The flatten calls below
    // pass the argument, which has the same value.
    this->sampleRate = sampleRate;
    paPushRoot = std::sqrt(paPush);
    dcBlocker->reset(kDcBlockerHz, sampleRate);
    // The tone stack is designed for any ampModel, even one isModel rejects. The model's other
    // filters are designed only for a known model.
    designToneStack({sampleRate, toneStackType, {treble, mids, bass, slopeShift}});
    flatten(*toneStack, sampleRate);
    designModel(ampModel, normalBright, brightness, gain, width, seedL, seedR);
    if (isModel(ampModel))
    {
        flatten(*filterD[0], sampleRate);
        flatten(*filterD[1], sampleRate);
        flatten(*brightFilter, sampleRate);
        // Same bound as designModel's loop, so only the inter-stage filters this model uses are
        // flattened.
        for (int i = 0; i < kLayouts[ampModel].stageCount - 2; ++i)
            flatten(*filterC[i], sampleRate);
    }
    for (auto& shaper : powerAmpShapers)
        shaper->loadCurve();
    // Unlike reset, which picks the cabinet from ampModel, prepare takes the Cab control.
    cabinet->selectCabinet(cab, sampleRate);
    delay->setSampleRate(sampleRate);
    delay->setParameters(delayMs, feedbackPct, wetPct);
    setStageGains({LG1, LG2, MG1, MG2, MG3, HG1, HG2, HG3, XG1, XG2, XG3, XG4});
}

void CAmpEngine::onControlChanged(int sampleRate, int controlID, unsigned ampModel,
                                  unsigned normalBright, double brightness, float gain,
                                  float treble, float mids, float bass, float slopeShift,
                                  float paPush, unsigned cab, float delayMs, float feedbackPct,
                                  float wetPct, int toneStackType, float LG1, float LG2, float MG1,
                                  float MG2, float MG3, float HG1, float HG2, float HG3, float XG1,
                                  float XG2, float XG3, float XG4, float width, int seedL,
                                  int seedR)
{
    // An invalid rate leaves everything unchanged, the member rate included.
    if (!isValidRate(sampleRate))
        return;
    this->sampleRate = sampleRate;
    const StageGainControls stageGains{LG1, LG2, MG1, MG2, MG3, HG1, HG2, HG3, XG1, XG2, XG3, XG4};
    const ControlValues values{sampleRate, ampModel, normalBright, brightness, gain,      paPush,
                               cab,        delayMs,  feedbackPct,  wetPct,     stageGains};
    // The tone and input re-designs are passed as callbacks that store a design in `held` rather
    // than build one, so filter design waits for the next held.apply. The callbacks capture this
    // call's arguments by reference.
    reactToControl(
        controlID, values, held, paPushRoot, baseGain, stageGain,
        [&] {
            held.hold(held.tone, {sampleRate, toneStackType, {treble, mids, bass, slopeShift}});
        },
        [&] {
            // Goes through holdInputFilters, so a non-finite width is dropped before it is held.
            holdInputFilters({sampleRate, kLayouts[ampModel].inputFilterType, width, seedL, seedR});
        });
}

void CAmpEngine::setStageGains(const StageGainControls& controls)
{
    AmpEngineSetup::setStageGains(baseGain, controls, stageGain);
}

void CAmpEngine::designInputFilters(const InputDesign& d)
{
    // Both filters share type, rate and width. Each channel gets its own seed, left from seedL and
    // right from seedR, both passed negated.
    filterD[0]->design(d.type, d.sampleRate, d.width, -d.seedL);
    filterD[1]->design(d.type, d.sampleRate, d.width, -d.seedR);
}

void CAmpEngine::designBrightFilter(const BrightDesign& d)
{
    brightFilter->design(d.type, d.brightness, d.gain, d.sampleRate);
}

void CAmpEngine::designToneStack(const ToneDesign& d)
{
    const ToneControls& c = d.controls;
    toneStack->design(d.type, c.treble, c.mids, c.bass, c.slopeShift, d.sampleRate);
}

void CAmpEngine::designInterStage(int index, const CircuitDesign& d)
{
    filterC[index]->design(d.type, d.sampleRate);
}

// The model's input pair, bright network and inter-stage circuits; nothing for an unknown model.
void CAmpEngine::designModel(unsigned ampModel, unsigned normalBright, double brightness,
                             float gain, float width, int seedL, int seedR)
{
    // An unknown model keeps its previous designs, and prepare then skips flattening them as well.
    if (!isModel(ampModel))
        return;
    const ModelLayout& layout = kLayouts[ampModel];
    designInputFilters({sampleRate, layout.inputFilterType, width, seedL, seedR});
    designBrightFilter({sampleRate, brightType(ampModel, normalBright), brightness, gain});
    // Stages 0 and 1 are joined by the bright filter and tone stack, so inter-stage filters exist
    // only for stages from index 2 on. A layout of four stages designs filterC[0] and filterC[1];
    // one of two designs none.
    for (int i = 0; i < layout.stageCount - 2; ++i)
        designInterStage(i, {sampleRate, layout.interStageCircuit[i]});
}

void CAmpEngine::resetCabinet(unsigned cabinetType)
{
    AmpEngineSetup::resetCabinet(*cabinet, cabinetType, sampleRate);
}

// ---- Held re-designs ----

void CAmpEngine::holdInputFilters(const InputDesign& d)
{
    // The filters refuse a width that is not finite: that change changes nothing.
    if (!std::isfinite(d.width))
        return;
    // Stored, not designed: the next held.apply, at a run's start or in a set-up call, designs
    // both input filters.
    held.hold(held.input, d);
}

// ---- Frames ----

void CAmpEngine::processFrame(const float* in, float* out, unsigned /*numIn*/, unsigned numOut,
                              int channelMode, unsigned fullEco, float width, unsigned ampModel,
                              unsigned cabSwitch, float paPush, float overdrive, float trim,
                              unsigned vintageMod, unsigned delayOn, float volume, float cabVolL,
                              float cabVolR)
{
    // Held designs land, and stereo is fixed, before the input is read.
    beginRun(width, channelMode);
    // With an unrecognized channelMode, input keeps the previous frame's value, which is zero
    // after restart.
    readInput(in, channelMode);
    if (isModel(ampModel))
    {
        OneFrame<Stereo> frame{input};
        const RunSettings s{
            {ampModel, cabSwitch, paPush, overdrive, trim, vintageMod, delayOn, volume},
            fullEco,
            width};
        runModel(frame, s);
        output = frame.x;
        // writeFrame uses this to copy the left value to both outputs. It stays with `output`
        // through later frames that run no model.
        outputIsMono = stereo == 0;
    }
    // Without a model, `output` is untouched and the last computed frame is written again.
    writeFrame(out, numOut, cabVolL, cabVolR);
}

void CAmpEngine::processFrames(const float* in, float* out, unsigned count, unsigned /*numIn*/,
                               unsigned numOut, int channelMode, unsigned fullEco, float width,
                               unsigned ampModel, unsigned cabSwitch, float paPush, float overdrive,
                               float trim, unsigned vintageMod, unsigned delayOn, float volume,
                               float cabVolL, float cabVolR)
{
    // An empty call returns before beginRun, so held re-designs stay pending.
    if (count == 0)
        return;
    beginRun(width, channelMode);
    const RunSettings s{{ampModel, cabSwitch, paPush, overdrive, trim, vintageMod, delayOn, volume},
                        fullEco,
                        width};
    // Frames go in chunks of at most kChunkFrames. For example, count = kChunkFrames + 3 gives two
    // calls, the second with n = 3 starting at in + 2·kChunkFrames.
    for (unsigned done = 0; done < count; done += kChunkFrames)
    {
        // done is widened to size_t before doubling, so the interleaved offset cannot wrap in
        // unsigned.
        const size_t first = 2 * size_t(done);
        runChunk(in + first, out + first, std::min(count - done, kChunkFrames), numOut, channelMode,
                 s, cabVolL, cabVolR);
    }
}

// n frames (at most kChunkFrames) through the chain, each stage over all of them in turn.
void CAmpEngine::runChunk(const float* in, float* out, unsigned n, unsigned numOut, int channelMode,
                          const RunSettings& s, float cabVolL, float cabVolR)
{
    const bool model = isModel(s.ampModel);
    // All inputs are read before any stage runs. readInput updates `input` each frame, so
    // afterwards it holds the chunk's last input, as per-frame calls would leave it.
    for (unsigned i = 0; i < n; ++i)
    {
        readInput(in + 2 * i, channelMode);
        frames[i] = input;
    }
    if (model)
    {
        // The chunk applies each stage to all n frames before the next stage starts. Each filter
        // and shaper still sees its own inputs in frame order.
        FrameChunk<Stereo> chunk{frames, n};
        runModel(chunk, s);
        outputIsMono = stereo == 0;
    }
    for (unsigned i = 0; i < n; ++i)
    {
        // writeFrame reads only the `output` member, so each frame's result passes through it.
        // Without a model, every frame repeats the previous output.
        if (model)
            output = frames[i];
        writeFrame(out + 2 * i, numOut, cabVolL, cabVolR);
    }
}

// Held re-designs land before the first frame; stereo depends only on settings of the run.
void CAmpEngine::beginRun(float width, int channelMode)
{
    held.apply();
    // Strict, in double, on the single-precision control value.
    stereo = (static_cast<double>(width) > 0.01 || channelMode == 2) ? 1 : 0;
}

// The chain of a model from the gated input to the output before the cabinet volumes, stage by
// stage over the frames in flight.
template <class Frames>
void CAmpEngine::runModel(Frames& frames, const RunSettings& s)
{
    // No range check here: both callers run this only when isModel(s.ampModel) holds.
    const ModelLayout& layout = kLayouts[s.ampModel];
    const StageShapers* stage = stages[s.ampModel];
    // gain[k] is the k-th entry of stageGain from the layout's firstStageGain, so a model's stages
    // read consecutive gains.
    const double* gain = stageGain + layout.firstStageGain;
    const unsigned fullEco = s.fullEco;

    // The first stage's gain drives the input filter, ahead of stage 0's shaper, while later gains
    // scale the shaper's input directly.
    const double drive = s.overdrive * gain[0];
    const bool convolution = inputFilterIsConvolution(fullEco, s.width);
    frames.apply([&](const Stereo& x)
                 { return runFirstStage(stage[0], x, drive, s.trim, convolution); });
    frames.apply([&](const Stereo& x) { return runBrightFilter(x, fullEco); });
    // With vintageMod at 0, the tone stack comes before stage 1 at full gain. Otherwise stage 1
    // takes half its gain with no tone stack ahead, and the tone stack moves after the last stage
    // with its output doubled. For example, gain[1] = 4 drives stage 1 at 2.
    if (s.vintageMod == 0)
    {
        frames.apply([&](const Stereo& x)
                     { return runStage(stage[1], runToneStack(x, fullEco), gain[1]); });
    }
    else
    {
        const double halfGain = gain[1] * 0.5;
        frames.apply([&](const Stereo& x) { return runStage(stage[1], x, halfGain); });
    }
    // Stage i, for i from 2, is fed through inter-stage filter i − 2.
    for (int i = 2; i < layout.stageCount; ++i)
        frames.apply([&](const Stereo& x)
                     { return runStage(stage[i], runInterStage(i - 2, x, fullEco), gain[i]); });
    if (s.vintageMod != 0)
        frames.apply(
            [&](const Stereo& x)
            {
                const Stereo t = runToneStack(x, fullEco);
                return Stereo(2.0 * t.real(), 2.0 * t.imag());
            });
    runOutputStages(frames, s);
}

// Power amp, cabinet and delay, the volume and the model's output factor.
template <class Frames>
void CAmpEngine::runOutputStages(Frames& frames, const RunSettings& s)
{
    frames.apply([&](const Stereo& x) { return runPowerAmp(x, s.paPush); });
    // A cabSwitch of 0 runs the cabinet, and any other value bypasses it. delayOn works the other
    // way round: nonzero runs the delay.
    if (s.cabSwitch == 0)
        frames.apply(
            [this](const Stereo& x)
            {
                cabinet->process(x);
                return cabinet->getOutput();
            });
    if (s.delayOn != 0)
        frames.apply(
            [this](const Stereo& x)
            {
                delay->process(x);
                return delay->getOutput();
            });
    // Each channel is scaled by the volume, then by the model's output factor. For example, volume
    // 0.5 and factor 2 leave the level unchanged.
    const double factor = modelOutputGain[s.ampModel];
    const float volume = s.volume;
    frames.apply(
        [factor, volume](const Stereo& x)
        {
            const double left = x.real() * volume;
            const double right = x.imag() * volume;
            return Stereo(left * factor, right * factor);
        });
}

// Mode 0: left on both channels; 1: right on both; 2: both; any other mode keeps the input.
void CAmpEngine::readInput(const float* in, int channelMode)
{
    switch (channelMode)
    {
        case 0:
            input = Stereo(in[0], in[0]);
            break;
        case 1:
            input = Stereo(in[1], in[1]);
            break;
        case 2:
            input = Stereo(in[0], in[1]);
            break;
        default:
            break;
    }
}

// Non-zero fullEco runs the IIR input filters unless the random phase is wanted.
bool CAmpEngine::inputFilterIsConvolution(unsigned fullEco, float width) const
{
    // Reads `stereo`, so it is valid only after beginRun. For example, fullEco 1 with width 0.5
    // uses convolution, while fullEco 1 with channelMode 2 and width 0 runs in stereo but uses the
    // IIR path.
    return fullEco == 0 || (stereo == 1 && static_cast<double>(width) > 0.01);
}

// The steps below are inline: the stage loops call each once per frame.

// Gate, trim and drive, the input filter and the stage-1 shaper of each running channel.
inline CAmpEngine::Stereo CAmpEngine::runFirstStage(const StageShapers& stage, const Stereo& x,
                                                    double drive, float trim, bool convolution)
{
    const auto channel = [&](int c, double u)
    {
        // The gate sees the raw input, and trim then drive scale what enters the filter.
        const double v = gatedInput(u) * trim;
        CCircuitFilterD& filter = *filterD[c];
        double y;
        // Both paths belong to the same filter object, each read through its own output getter.
        if (convolution)
        {
            filter.processConvolution(drive * v);
            y = filter.getConvolutionOutput();
        }
        else
        {
            filter.processIIR(drive * v);
            y = filter.getIIROutput();
        }
        return stage.channel[c]->process(y);
    };
    // Scalars rather than a pair in memory: the pair would be stored by halves and read whole.
    const double left = channel(0, x.real());
    // In mono the right filter and shaper are not run, so their state stays as it was until a
    // stereo run resumes them.
    if (!stereo)
        return Stereo(left, left);
    const double right = channel(1, x.imag());
    return Stereo(left, right);
}

inline CAmpEngine::Stereo CAmpEngine::runStage(const StageShapers& stage, const Stereo& x,
                                               double gain)
{
    const double left = stage.channel[0]->process(x.real() * gain);
    // As in runFirstStage, mono leaves the right shaper idle and copies the left result.
    if (!stereo)
        return Stereo(left, left);
    return Stereo(left, stage.channel[1]->process(x.imag() * gain));
}

inline CAmpEngine::Stereo CAmpEngine::runBrightFilter(const Stereo& x, unsigned fullEco)
{
    // fullEco 0 selects the convolution path and any nonzero value the IIR one. The whole stereo
    // pair passes through even in mono.
    if (fullEco == 0)
    {
        brightFilter->processConvolution(x);
        return brightFilter->getConvolutionOutput();
    }
    brightFilter->processIIR(x);
    return brightFilter->getIIROutput();
}

inline CAmpEngine::Stereo CAmpEngine::runToneStack(const Stereo& x, unsigned fullEco)
{
    if (fullEco == 0)
    {
        toneStack->processConvolution(x);
        return toneStack->getConvolutionOutput();
    }
    toneStack->process(x);
    return toneStack->getOutput();
}

inline CAmpEngine::Stereo CAmpEngine::runInterStage(int index, const Stereo& x, unsigned fullEco)
{
    // The inter-stage filter for this position takes the stereo pair as a whole, unlike the
    // per-channel input filters.
    CCircuitFilterC& filter = *filterC[index];
    if (fullEco == 0)
    {
        filter.processConvolution(x);
        return filter.getConvolutionOutput();
    }
    filter.process(x);
    return filter.getOutput();
}

// DC blocker, then the power-amp shapers driven by paPush and scaled back by its square root.
inline CAmpEngine::Stereo CAmpEngine::runPowerAmp(const Stereo& pre, float paPush)
{
    // The DC blocker runs on both channels even in mono.
    dcBlocker->process(pre);
    const Stereo d = dcBlocker->getOutput();
    const double root = paPushRoot;
    // Example: paPush 4 feeds the shaper four times the signal, and the root from the last set-up,
    // 2, scales it back.
    const double left = powerAmpShapers[0]->process(d.real() * paPush) / root;
    if (!stereo)
        return Stereo(left, left);
    return Stereo(left, powerAmpShapers[1]->process(d.imag() * paPush) / root);
}

// Both output samples come from the left value of an output made in mono. A frame without a
// model repeats the last output as it was made, whatever this frame's stereo decision.
inline void CAmpEngine::writeFrame(float* out, unsigned numOut, float cabVolL, float cabVolR) const
{
    out[0] = outputSample(output.real(), cabVolL);
    // Any numOut other than 2 writes only out[0] and leaves out[1] as it was.
    if (numOut == 2)
        out[1] = outputSample(outputIsMono ? output.real() : output.imag(), cabVolR);
}
