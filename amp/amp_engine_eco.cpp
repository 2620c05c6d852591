/*
 * Runs the same amp models as a single-channel chain. Each frame takes only in[0], passes one
 * shaper per stage and IIR filters only, and writes the one result to both outputs with their own
 * cabinet volumes. Set-up calls design the filters and derive stage gains, while control changes
 * are stored in `held` and applied at the next run or set-up call. The tone section feeds one
 * input to two IIR tone stacks and mixes their outputs through toneMix. The cabinet and delay work
 * on a pair built from the mono sample, of which only the left half is kept. channelMode, fullEco
 * and numIn are accepted and ignored.
 */
#include "amp/amp_engine_eco.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "amp/bright_filter_iir.h"
#include "amp/amp_engine_setup.h"
#include "amp/cabinet_sim.h"
#include "amp/circuit_filter_e.h"
#include "amp/circuit_filter_f.h"
#include "amp/tone_stack_iir.h"
#include "dsp/dc_blocker.h"
#include "dsp/high_gain_shaper.h"
#include "dsp/low_gain_shaper.h"
#include "dsp/mid_gain_shaper.h"
#include "dsp/power_amp_shaper.h"
#include "dsp/stereo_delay.h"
#include "dsp/ultra_gain_shaper.h"

using namespace AmpEngineFrames;
using namespace AmpEngineModels;
using namespace AmpEngineSetup;

CAmpEngineEco::CAmpEngineEco(int sampleRate) : sampleRate(sampleRate)
{
    // baseGain keeps the model defaults, and stageGain starts equal to them, so a run before any
    // setStageGains uses the defaults.
    std::copy(std::begin(kBaseGain), std::end(kBaseGain), baseGain);
    std::copy(std::begin(kModelOutputGain), std::end(kModelOutputGain), modelOutputGain);
    dcBlocker = std::make_unique<CDCBlocker>();
    makeShapers(lowGainShapers);
    makeShapers(midGainShapers);
    makeShapers(highGainShapers);
    makeShapers(ultraGainShapers);
    // A single power-amp shaper, since there is one channel.
    powerAmpShaper = std::make_unique<CPowerAmpShaper>();
    cabinet = std::make_unique<CCabinetSim>(sampleRate);
    // Both tone stacks take the same controls at every design. Only their types differ.
    toneStackA = std::make_unique<CToneStackIIR>(0.5, 0.5, 0.5, sampleRate);
    toneStackB = std::make_unique<CToneStackIIR>(0.5, 0.5, 0.5, sampleRate);
    brightFilter = std::make_unique<CBrightFilterIIR>(sampleRate);
    // One input filter. Each filterF serves one inter-stage position, before the third or fourth
    // stage.
    filterE = std::make_unique<CCircuitFilterE>(sampleRate);
    for (auto& filter : filterF)
        filter = std::make_unique<CCircuitFilterF>(sampleRate);
    // Two seconds at the build rate; reset and prepare re-size it for the host's.
    delay = std::make_unique<CStereoDelay>(sampleRate, 0.0, 0.0, 0.0);
    std::copy(std::begin(kBaseGain), std::end(kBaseGain), stageGain);
    linkStages();
    // This comes last because the bound lambdas and bindOutputs reach the cabinet and delay
    // created above.
    bindHeldDesigns();
}

// Each holder's re-design, bound once: holding and applying then name only the holder.
void CAmpEngineEco::bindHeldDesigns()
{
    held.input.bind([this](const CircuitDesign& d) { designInputFilter(d); });
    held.bright.bind([this](const BrightDesign& d) { designBrightFilter(d); });
    held.tone.bind([this](const ToneDesign& d) { designToneStacks(d); });
    for (int i = 0; i < 2; ++i)
        held.interStage[i].bind([this, i](const CircuitDesign& d) { designInterStage(i, d); });
    held.bindOutputs(cabinet, delay);
}

CAmpEngineEco::~CAmpEngineEco() = default;

void CAmpEngineEco::linkStages()
{
    // One shaper per stage: stage i of a model is entry i of its array. Model 0 links two low-gain
    // shapers, models 1 and 2 three each, and model 3 four.
    for (int i = 0; i < 2; ++i)
        stages[0][i] = lowGainShapers[i].get();
    for (int i = 0; i < 3; ++i)
    {
        stages[1][i] = midGainShapers[i].get();
        stages[2][i] = highGainShapers[i].get();
    }
    for (int i = 0; i < 4; ++i)
        stages[3][i] = ultraGainShapers[i].get();
}

// ---- Set-up ----

void CAmpEngineEco::reset(int sampleRate, float paPush, unsigned ampModel, float gain, float treble,
                          float mids, float bass, float slopeShift, int toneStackTypeA,
                          int toneStackTypeB, float LG1, float LG2, float MG1, float MG2, float MG3,
                          float HG1, float HG2, float HG3, float XG1, float XG2, float XG3,
                          float XG4)
{
    // An empty RedesignedByPrepare skips nothing, so every filter takes its reset design.
    resetExcept({}, sampleRate, paPush, ampModel, gain,
                {sampleRate, toneStackTypeA, toneStackTypeB, {treble, mids, bass, slopeShift}},
                {LG1, LG2, MG1, MG2, MG3, HG1, HG2, HG3, XG1, XG2, XG3, XG4});
}

void CAmpEngineEco::resetBeforePrepare(int sampleRate, float paPush, unsigned ampModel, float gain,
                                       float treble, float mids, float bass, float slopeShift,
                                       int toneStackTypeA, int toneStackTypeB, float LG1, float LG2,
                                       float MG1, float MG2, float MG3, float HG1, float HG2,
                                       float HG3, float XG1, float XG2, float XG3, float XG4)
{
    // The designs the following prepare builds again are skipped here.
    resetExcept(redesignedByPrepare(ampModel), sampleRate, paPush, ampModel, gain,
                {sampleRate, toneStackTypeA, toneStackTypeB, {treble, mids, bass, slopeShift}},
                {LG1, LG2, MG1, MG2, MG3, HG1, HG2, HG3, XG1, XG2, XG3, XG4});
}

// The reset, less the designs `left` names.
void CAmpEngineEco::resetExcept(const RedesignedByPrepare& left, int sampleRate, float paPush,
                                unsigned ampModel, float gain, const ToneDesign& tones,
                                const StageGainControls& stageGains)
{
    // Pending re-designs land before the rate check can return. A rejected rate leaves every other
    // setting as it was.
    held.apply();
    if (!isValidRate(sampleRate))
        return;
    // This is set before resetCabinet, which reads the member rate.
    this->sampleRate = sampleRate;
    paPushRoot = std::sqrt(paPush);
    dcBlocker->reset(kDcBlockerHz, sampleRate);
    selectStageCurves<1>(lowGainShapers);
    selectStageCurves<1>(midGainShapers);
    selectStageCurves<1>(highGainShapers);
    selectStageCurves<1>(ultraGainShapers);
    if (!left.inputAndBright)
    {
        // The input filter takes only type and rate. It is flattened, while the IIR bright filter
        // below is not.
        designInputFilter({sampleRate, kResetInputFilterType});
        flatten(*filterE, sampleRate);
        designBrightFilter({sampleRate, kResetBrightType, 1.0, gain});
    }
    // The tone stacks are designed but not flattened, unlike the stereo engine's convolution tone
    // stack.
    if (!left.toneStacks)
        designToneStacks(tones);
    // The loop starts at left.interStages, so only filters at or above that index take the reset
    // circuit. For example, 1 resets only filterF[1].
    for (int i = left.interStages; i < 2; ++i)
    {
        designInterStage(i, {sampleRate, kResetInterStageCircuit[i]});
        flatten(*filterF[i], sampleRate);
    }
    // reset, where prepare calls loadCurve.
    powerAmpShaper->reset();
    // The cabinet type follows ampModel, not the Cab control.
    resetCabinet(AmpEngineModels::resetCabinet(ampModel));
    delay->setSampleRate(sampleRate);
    delay->reset();
    setStageGains(stageGains);
}

void CAmpEngineEco::restart()
{
    // There is no stereo flag to clear in this engine.
    input = output = 0.0;
    std::fill(std::begin(frames), std::end(frames), 0.0);
    restartShapers(lowGainShapers);
    restartShapers(midGainShapers);
    restartShapers(highGainShapers);
    restartShapers(ultraGainShapers);
    // The power-amp shaper is reset here rather than restarted, as in resetExcept.
    powerAmpShaper->reset();
    // The tone stacks and bright filter are reached through their CEconomyBiquad base.
    // clearHistory is called on each; their designs are left to reset and prepare.
    for (CEconomyBiquad* biquad : std::initializer_list<CEconomyBiquad*>{
             toneStackA.get(), toneStackB.get(), brightFilter.get()})
        biquad->clearHistory();
    filterE->restart();
    for (auto& filter : filterF)
        filter->restart();
    // The DC blocker and delay are not touched here, because reset clears them.
    cabinet->restart();
}

void CAmpEngineEco::prepare(int sampleRate, float paPush, unsigned ampModel, float gain,
                            float treble, float mids, float bass, float slopeShift,
                            int toneStackTypeA, int toneStackTypeB, float LG1, float LG2, float MG1,
                            float MG2, float MG3, float HG1, float HG2, float HG3, float XG1,
                            float XG2, float XG3, float XG4, unsigned normalBright,
                            double brightness, unsigned cab, float delayMs, float feedbackPct,
                            float wetPct)
{
    held.apply();
    if (!isValidRate(sampleRate))
        return;
    // This must be set before designModel, which reads the member rate.
    this->sampleRate = sampleRate;
    paPushRoot = std::sqrt(paPush);
    dcBlocker->reset(kDcBlockerHz, sampleRate);
    // Designed for any ampModel, even one isModel rejects.
    designToneStacks(
        {sampleRate, toneStackTypeA, toneStackTypeB, {treble, mids, bass, slopeShift}});
    designModel(ampModel, normalBright, brightness, gain);
    if (isModel(ampModel))
    {
        // Only the input and inter-stage filters are flattened; the IIR bright filter is not.
        flatten(*filterE, sampleRate);
        for (int i = 0; i < kLayouts[ampModel].stageCount - 2; ++i)
            flatten(*filterF[i], sampleRate);
    }
    powerAmpShaper->loadCurve();
    // Unlike reset, prepare takes the cabinet from the Cab control.
    cabinet->selectCabinet(cab, sampleRate);
    delay->setSampleRate(sampleRate);
    delay->setParameters(delayMs, feedbackPct, wetPct);
    setStageGains({LG1, LG2, MG1, MG2, MG3, HG1, HG2, HG3, XG1, XG2, XG3, XG4});
}

void CAmpEngineEco::onControlChanged(int sampleRate, int controlID, unsigned ampModel,
                                     unsigned normalBright, double brightness, float gain,
                                     float treble, float mids, float bass, float slopeShift,
                                     float paPush, unsigned cab, float delayMs, float feedbackPct,
                                     float wetPct, int toneStackTypeA, int toneStackTypeB,
                                     float LG1, float LG2, float MG1, float MG2, float MG3,
                                     float HG1, float HG2, float HG3, float XG1, float XG2,
                                     float XG3, float XG4)
{
    // An invalid rate leaves everything unchanged, including the member rate.
    if (!isValidRate(sampleRate))
        return;
    this->sampleRate = sampleRate;
    const StageGainControls stageGains{LG1, LG2, MG1, MG2, MG3, HG1, HG2, HG3, XG1, XG2, XG3, XG4};
    const ControlValues values{sampleRate, ampModel, normalBright, brightness, gain,      paPush,
                               cab,        delayMs,  feedbackPct,  wetPct,     stageGains};
    reactToControl(
        controlID, values, held, paPushRoot, baseGain, stageGain,
        [&]
        {
            held.hold(
                held.tone,
                {sampleRate, toneStackTypeA, toneStackTypeB, {treble, mids, bass, slopeShift}});
        },
        // The input filter takes no width or seed: the model's design again.
        [&] {
            // Held directly: with no width there is nothing to check, unlike the stereo engine's
            // holdInputFilters.
            held.hold(held.input, {sampleRate, kLayouts[ampModel].inputFilterType});
        });
}

void CAmpEngineEco::setStageGains(const StageGainControls& controls)
{
    AmpEngineSetup::setStageGains(baseGain, controls, stageGain);
}

void CAmpEngineEco::designInputFilter(const CircuitDesign& d)
{
    filterE->design(d.type, d.sampleRate);
}

void CAmpEngineEco::designBrightFilter(const BrightDesign& d)
{
    brightFilter->design(d.type, d.brightness, d.gain, d.sampleRate);
}

void CAmpEngineEco::designToneStacks(const ToneDesign& d)
{
    const ToneControls& c = d.controls;
    // Both stacks get the same four controls and rate. Only the type differs.
    toneStackA->design(d.typeA, c.treble, c.mids, c.bass, c.slopeShift, d.sampleRate);
    toneStackB->design(d.typeB, c.treble, c.mids, c.bass, c.slopeShift, d.sampleRate);
}

void CAmpEngineEco::designInterStage(int index, const CircuitDesign& d)
{
    filterF[index]->design(d.type, d.sampleRate);
}

// The model's input filter, bright network and inter-stage circuits; nothing for an unknown model.
void CAmpEngineEco::designModel(unsigned ampModel, unsigned normalBright, double brightness,
                                float gain)
{
    // An unknown model keeps its previous designs, and prepare then skips flattening them.
    if (!isModel(ampModel))
        return;
    const ModelLayout& layout = kLayouts[ampModel];
    designInputFilter({sampleRate, layout.inputFilterType});
    designBrightFilter({sampleRate, brightType(ampModel, normalBright), brightness, gain});
    // Inter-stage filters exist only from the third stage on: a four-stage layout designs
    // filterF[0] and filterF[1], and a two-stage one designs neither.
    for (int i = 0; i < layout.stageCount - 2; ++i)
        designInterStage(i, {sampleRate, layout.interStageCircuit[i]});
}

void CAmpEngineEco::resetCabinet(unsigned cabinetType)
{
    AmpEngineSetup::resetCabinet(*cabinet, cabinetType, sampleRate);
}

// ---- Frames ----

void CAmpEngineEco::processFrame(const float* in, float* out, unsigned /*numIn*/, unsigned numOut,
                                 int /*channelMode*/, unsigned /*fullEco*/, unsigned ampModel,
                                 unsigned cabSwitch, float paPush, float overdrive, float trim,
                                 unsigned vintageMod, unsigned delayOn, float volume, float cabVolL,
                                 float cabVolR)
{
    // Held designs land first. Only the left sample is read, whatever channelMode says.
    held.apply();
    input = in[0];
    if (isModel(ampModel))
    {
        OneFrame<double> frame{input};
        runModel(frame,
                 {ampModel, cabSwitch, paPush, overdrive, trim, vintageMod, delayOn, volume});
        // Without a model, `output` keeps the last result and writeFrame repeats it.
        output = frame.x;
    }
    writeFrame(out, numOut, cabVolL, cabVolR);
}

void CAmpEngineEco::processFrames(const float* in, float* out, unsigned count, unsigned /*numIn*/,
                                  unsigned numOut, int /*channelMode*/, unsigned /*fullEco*/,
                                  unsigned ampModel, unsigned cabSwitch, float paPush,
                                  float overdrive, float trim, unsigned vintageMod,
                                  unsigned delayOn, float volume, float cabVolL, float cabVolR)
{
    // An empty call returns before held.apply, so held re-designs stay pending.
    if (count == 0)
        return;
    held.apply();
    const RunSettings s{ampModel, cabSwitch, paPush, overdrive, trim, vintageMod, delayOn, volume};
    // Chunks of at most kChunkFrames. For example, count = kChunkFrames + 3 gives a second call
    // with n = 3 at in + 2·kChunkFrames.
    for (unsigned done = 0; done < count; done += kChunkFrames)
    {
        const size_t first = 2 * size_t(done);
        runChunk(in + first, out + first, std::min(count - done, kChunkFrames), numOut, s, cabVolL,
                 cabVolR);
    }
}

// n frames (at most kChunkFrames) through the chain, each stage over all of them in turn.
void CAmpEngineEco::runChunk(const float* in, float* out, unsigned n, unsigned numOut,
                             const RunSettings& s, float cabVolL, float cabVolR)
{
    const bool model = isModel(s.ampModel);
    for (unsigned i = 0; i < n; ++i)
        frames[i] = in[2 * i];
    // n is at least 1, because processFrames calls this only while done < count. This leaves the
    // chunk's last input, as per-frame calls would.
    input = frames[n - 1];
    if (model)
    {
        FrameChunk<double> chunk{frames, n};
        runModel(chunk, s);
    }
    for (unsigned i = 0; i < n; ++i)
    {
        if (model)
            output = frames[i];
        writeFrame(out + 2 * i, numOut, cabVolL, cabVolR);
    }
}

// Inline, like the per-frame steps below: the stage loops call each once per frame.
inline void CAmpEngineEco::writeFrame(float* out, unsigned numOut, float cabVolL,
                                      float cabVolR) const
{
    // The same mono value goes to both channels, each with its own volume. Any numOut other than 2
    // writes only out[0].
    out[0] = outputSample(output, cabVolL);
    if (numOut == 2)
        out[1] = outputSample(output, cabVolR);
}

// Both tone stacks on their last inputs, weighted.
inline double CAmpEngineEco::toneMix()
{
    // Reads each stack's output for its last input, so both stacks must process the same frame
    // before this call, as the tone lambdas below do.
    return toneStackB->getOutput() * toneMixB + toneMixA * toneStackA->getOutput();
}

// The chain of a model from the gated input to the output before the cabinet volumes, stage by
// stage over the frames in flight.
template <class Frames>
void CAmpEngineEco::runModel(Frames& frames, const RunSettings& s)
{
    const ModelLayout& layout = kLayouts[s.ampModel];
    // One shaper pointer per stage. Callers run this only when isModel(s.ampModel) holds, so the
    // index is in range.
    Shaper* const* stage = stages[s.ampModel];
    const double* gain = stageGain + layout.firstStageGain;

    // The first gain drives filterE's input, ahead of stage 0's shaper. Later gains scale each
    // shaper's input directly.
    const double drive = s.overdrive * gain[0];
    frames.apply(
        [&](double x)
        {
            const double v = gatedInput(x) * s.trim;
            filterE->processIIR(drive * v);
            return stage[0]->process(filterE->getIIROutput());
        });
    frames.apply([this](double x) { return brightFilter->process(x); });
    // With vintageMod at 0, the mixed tone stacks come before stage 1 at full gain. Otherwise
    // stage 1 takes half gain, and the tone section moves after the last stage, doubled. For
    // example, gain[1] = 4 drives stage 1 at 2.
    if (s.vintageMod == 0)
    {
        frames.apply(
            [&](double b)
            {
                toneStackA->process(b);
                toneStackB->process(b);
                return stage[1]->process(toneMix() * gain[1]);
            });
    }
    else
    {
        const double halfGain = gain[1] * 0.5;
        frames.apply([&](double b) { return stage[1]->process(b * halfGain); });
    }
    for (int i = 2; i < layout.stageCount; ++i)
        frames.apply(
            [&](double x)
            {
                // Stage i, for i from 2, is fed through filterF[i − 2].
                CCircuitFilterF& filter = *filterF[i - 2];
                filter.process(x);
                return stage[i]->process(filter.getOutput() * gain[i]);
            });
    if (s.vintageMod != 0)
        frames.apply(
            [this](double last)
            {
                toneStackA->process(last);
                toneStackB->process(last);
                return 2.0 * toneMix();
            });
    runOutputStages(frames, s);
}

// Power amp, cabinet and delay, the volume and the model's output factor.
template <class Frames>
void CAmpEngineEco::runOutputStages(Frames& frames, const RunSettings& s)
{
    frames.apply([&](double pre) { return runPowerAmp(pre, s.paPush); });
    // The volume is applied inside runCabinetAndDelay, before the model's output factor.
    frames.apply([&](double p) { return runCabinetAndDelay(p, s.cabSwitch, s.delayOn, s.volume); });
    const double factor = modelOutputGain[s.ampModel];
    frames.apply([factor](double x) { return x * factor; });
}

inline double CAmpEngineEco::runPowerAmp(double pre, float paPush)
{
    const double y = dcBlocker->process(pre);
    powerAmpShaper->process(y * paPush);
    // Example: paPush 4 feeds the shaper four times the signal, and the root from the last set-up,
    // 2, scales it back.
    return powerAmpShaper->getOutput() / paPushRoot;
}

double CAmpEngineEco::runCabinetAndDelay(double p, unsigned cabSwitch, unsigned delayOn,
                                         float volume)
{
    // Both halves carry the mono sample, so the cabinet and delay receive a stereo pair.
    Stereo c(p, p);
    if (cabSwitch == 0)
    {
        cabinet->process(c);
        c = cabinet->getOutput();
    }
    else if (delayOn == 0)
    {
        // With the cabinet bypassed and the delay off, c would still be (p, p), so this returns
        // what falling through would.
        return p * volume;
    }
    if (delayOn != 0)
    {
        delay->process(c);
        c = delay->getOutput();
    }
    // Only the left half of the cabinet or delay output is kept, scaled by the volume.
    return volume * c.real();
}
