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

using namespace AmpEngineModels;
using namespace AmpEngineSetup;

CAmpEngine::CAmpEngine(int sampleRate) : sampleRate(sampleRate)
{
    std::copy(std::begin(kBaseGain), std::end(kBaseGain), baseGain);
    std::copy(std::begin(kModelOutputGain), std::end(kModelOutputGain), modelOutputGain);
    dcBlocker = std::make_unique<CDCBlockerStereo>();
    makeShapers(lowGainShapers);
    makeShapers(midGainShapers);
    makeShapers(highGainShapers);
    makeShapers(ultraGainShapers);
    makeShapers(powerAmpShapers);
    cabinet = std::make_unique<CCabinetSim>(sampleRate);
    toneStack = std::make_unique<CToneStack>(0.5, 0.5, 0.5, sampleRate);
    brightFilter = std::make_unique<CBrightFilter>(sampleRate);
    for (auto& filter : filterD)
        filter = std::make_unique<CCircuitFilterD>(sampleRate);
    for (auto& filter : filterC)
        filter = std::make_unique<CCircuitFilterC>(sampleRate);
    delay = std::make_unique<CStereoDelay>(std::max(sampleRate, kDelayCapacityRate), 0.0, 0.0, 0.0);
    delay->setSampleRate(sampleRate);
    std::copy(std::begin(kBaseGain), std::end(kBaseGain), stageGain);
    linkStages();
    bindHeldDesigns();
}

// Each holder's re-design, bound once: holding and applying then name only the holder.
void CAmpEngine::bindHeldDesigns()
{
    held.input.bind([this](const InputDesign& d) { designInputFilters(d); });
    held.bright.bind([this](const BrightDesign& d) { designBrightFilter(d); });
    held.tone.bind([this](const ToneDesign& d) { designToneStack(d); });
    for (int i = 0; i < 2; ++i)
        held.interStage[i].bind([this, i](const CircuitDesign& d) { designInterStage(i, d); });
    held.bindOutputs(cabinet, delay);
}

CAmpEngine::~CAmpEngine() = default;

void CAmpEngine::linkStages()
{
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
    held.apply();
    if (!isValidRate(sampleRate))
        return;
    this->sampleRate = sampleRate;
    paPushRoot = std::sqrt(paPush);
    dcBlocker->reset(kDcBlockerHz, sampleRate);
    selectStageCurves<2>(lowGainShapers);
    selectStageCurves<2>(midGainShapers);
    selectStageCurves<2>(highGainShapers);
    selectStageCurves<2>(ultraGainShapers);
    designInputFilters({sampleRate, kResetInputFilterType, width, seedL, seedR});
    flatten(*filterD[0], sampleRate);
    flatten(*filterD[1], sampleRate);
    designBrightFilter({sampleRate, kResetBrightType, 1.0, gain});
    flatten(*brightFilter, sampleRate);
    designToneStack({sampleRate, toneStackType, {treble, mids, bass, slopeShift}});
    flatten(*toneStack, sampleRate);
    for (int i = 0; i < 2; ++i)
    {
        designInterStage(i, {sampleRate, kResetInterStageCircuit[i]});
        flatten(*filterC[i], sampleRate);
    }
    for (auto& shaper : powerAmpShapers)
        shaper->reset();
    resetCabinet(AmpEngineModels::resetCabinet(ampModel));
    delay->setSampleRate(sampleRate);
    delay->reset();
    setStageGains({LG1, LG2, MG1, MG2, MG3, HG1, HG2, HG3, XG1, XG2, XG3, XG4});
}

void CAmpEngine::prepare(int sampleRate, float paPush, unsigned ampModel, float gain, float treble,
                         float mids, float bass, float slopeShift, int toneStackType, int seedL,
                         int seedR, float width, float LG1, float LG2, float MG1, float MG2,
                         float MG3, float HG1, float HG2, float HG3, float XG1, float XG2,
                         float XG3, float XG4, unsigned normalBright, double brightness,
                         unsigned cab, float delayMs, float feedbackPct, float wetPct)
{
    held.apply();
    if (!isValidRate(sampleRate))
        return;
    this->sampleRate = sampleRate;
    paPushRoot = std::sqrt(paPush);
    dcBlocker->reset(kDcBlockerHz, sampleRate);
    designToneStack({sampleRate, toneStackType, {treble, mids, bass, slopeShift}});
    flatten(*toneStack, sampleRate);
    designModel(ampModel, normalBright, brightness, gain, width, seedL, seedR);
    if (isModel(ampModel))
    {
        flatten(*filterD[0], sampleRate);
        flatten(*filterD[1], sampleRate);
        flatten(*brightFilter, sampleRate);
        for (int i = 0; i < kLayouts[ampModel].stageCount - 2; ++i)
            flatten(*filterC[i], sampleRate);
    }
    for (auto& shaper : powerAmpShapers)
        shaper->loadCurve();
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
    if (!isValidRate(sampleRate))
        return;
    this->sampleRate = sampleRate;
    const bool model = isModel(ampModel);
    switch (reactionTo(controlID))
    {
        case Reaction::BrightFilter:
            if (model)
                held.hold(held.bright,
                          {sampleRate, brightType(ampModel, normalBright), brightness, gain});
            break;
        case Reaction::ToneStack:
            held.hold(held.tone, {sampleRate, toneStackType, {treble, mids, bass, slopeShift}});
            break;
        case Reaction::PaPush:
            paPushRoot = std::sqrt(paPush);
            break;
        case Reaction::Cabinet:
            held.hold(held.cabinet, {sampleRate, cab});
            break;
        case Reaction::InputFilter:
            if (model)
                holdInputFilters(
                    {sampleRate, kLayouts[ampModel].inputFilterType, width, seedL, seedR});
            break;
        case Reaction::Delay:
            held.hold(held.delay, {delayMs, feedbackPct, wetPct});
            break;
        case Reaction::Model:
            holdModel(ampModel, normalBright, brightness, gain, width, seedL, seedR);
            break;
        case Reaction::StageGain:
            setStageGainOf(controlID, baseGain,
                           {LG1, LG2, MG1, MG2, MG3, HG1, HG2, HG3, XG1, XG2, XG3, XG4}, stageGain);
            break;
        case Reaction::None:
            break;
    }
}

void CAmpEngine::setStageGains(const StageGainControls& controls)
{
    AmpEngineSetup::setStageGains(baseGain, controls, stageGain);
}

void CAmpEngine::designInputFilters(const InputDesign& d)
{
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
    if (!isModel(ampModel))
        return;
    const ModelLayout& layout = kLayouts[ampModel];
    designInputFilters({sampleRate, layout.inputFilterType, width, seedL, seedR});
    designBrightFilter({sampleRate, brightType(ampModel, normalBright), brightness, gain});
    for (int i = 0; i < layout.stageCount - 2; ++i)
        designInterStage(i, {sampleRate, layout.interStageCircuit[i]});
}

void CAmpEngine::resetCabinet(unsigned cabinetType)
{
    AmpEngineSetup::resetCabinet(*cabinet, cabinetType, sampleRate);
}

// ---- Held re-designs ----

// designModel's designs, held; they touch separate objects, so their order does not matter.
void CAmpEngine::holdModel(unsigned ampModel, unsigned normalBright, double brightness, float gain,
                           float width, int seedL, int seedR)
{
    if (!isModel(ampModel))
        return;
    const ModelLayout& layout = kLayouts[ampModel];
    holdInputFilters({sampleRate, layout.inputFilterType, width, seedL, seedR});
    held.hold(held.bright, {sampleRate, brightType(ampModel, normalBright), brightness, gain});
    for (int i = 0; i < layout.stageCount - 2; ++i)
        held.hold(held.interStage[i], {sampleRate, layout.interStageCircuit[i]});
}

void CAmpEngine::holdInputFilters(const InputDesign& d)
{
    // The filters refuse a width that is not finite: that change changes nothing.
    if (!std::isfinite(d.width))
        return;
    held.hold(held.input, d);
}

// ---- Runs of frames ----

void CAmpEngine::processFrame(const float* in, float* out, unsigned numIn, unsigned numOut,
                              int channelMode, unsigned fullEco, float width, unsigned ampModel,
                              unsigned cabSwitch, float paPush, float overdrive, float trim,
                              unsigned vintageMod, unsigned delayOn, float volume, float cabVolL,
                              float cabVolR)
{
    processFrames(in, out, 1, numIn, numOut, channelMode, fullEco, width, ampModel, cabSwitch,
                  paPush, overdrive, trim, vintageMod, delayOn, volume, cabVolL, cabVolR);
}

void CAmpEngine::processFrames(const float* in, float* out, unsigned count, unsigned /*numIn*/,
                               unsigned numOut, int channelMode, unsigned fullEco, float width,
                               unsigned ampModel, unsigned cabSwitch, float paPush, float overdrive,
                               float trim, unsigned vintageMod, unsigned delayOn, float volume,
                               float cabVolL, float cabVolR)
{
    if (count == 0)
        return;
    held.apply();
    // Strict, in double, on the single-precision control value.
    stereo = (static_cast<double>(width) > 0.01 || channelMode == 2) ? 1 : 0;
    const RunSettings s{numOut,    channelMode, fullEco,    width,   ampModel, cabSwitch, paPush,
                        overdrive, trim,        vintageMod, delayOn, volume,   cabVolL,   cabVolR};
    for (unsigned done = 0; done < count; done += kChunkFrames)
    {
        const unsigned n = std::min(count - done, kChunkFrames);
        runChunk(in + 2 * size_t(done), out + 2 * size_t(done), n, s);
    }
}

// n (1 .. kChunkFrames) frames, each stage over all of them before the next stage.
void CAmpEngine::runChunk(const float* in, float* out, unsigned n, const RunSettings& s)
{
    readInputs(in, n, s.channelMode);
    if (isModel(s.ampModel))
    {
        runPreamp(s, n);
        runPowerAmp(s.paPush, n);
        if (s.cabSwitch == 0)
            runCabinet(n);
        if (s.delayOn != 0)
            runDelay(n);
    }
    writeFrames(out, n, s);
}

// Mode 0: left on both channels; 1: right on both; 2: both; any other mode keeps the input.
void CAmpEngine::readInputs(const float* in, unsigned n, int channelMode)
{
    for (unsigned i = 0; i < n; ++i)
    {
        const float* x = in + 2 * size_t(i);
        switch (channelMode)
        {
            case 0:
                input = Stereo(x[0], x[0]);
                break;
            case 1:
                input = Stereo(x[1], x[1]);
                break;
            case 2:
                input = Stereo(x[0], x[1]);
                break;
            default:
                break;
        }
        frames[i] = input;
    }
}

// Non-zero fullEco runs the IIR input filters unless the random phase is wanted.
bool CAmpEngine::inputFilterIsConvolution(unsigned fullEco, float width) const
{
    return fullEco == 0 || (stereo == 1 && static_cast<double>(width) > 0.01);
}

// Gate, trim and drive, the input filter and the stage-1 shaper of channel c (0 left, 1 right);
// in mono the left result goes to both channels.
template <class Filter>
void CAmpEngine::runInputChannel(int c, Filter filter, Shaper& shaper, double drive, float trim,
                                 unsigned n)
{
    // A complex value is laid out as its real part then its imaginary part.
    double* x = reinterpret_cast<double*>(frames) + c;
    const bool both = !stereo;
    for (unsigned i = 0; i < n; ++i)
    {
        const double v = gatedInput(x[2 * i]) * trim;
        const double y = shaper.process(filter(drive * v));
        x[2 * i] = y;
        if (both)
            x[2 * i + 1] = y;
    }
}

void CAmpEngine::runFirstStage(const ModelLayout& layout, const StageShapers& stage,
                               const RunSettings& s, unsigned n)
{
    const double drive = s.overdrive * stageGain[layout.firstStageGain];
    const bool convolution = inputFilterIsConvolution(s.fullEco, s.width);
    for (int c = 0; c < (stereo ? 2 : 1); ++c)
    {
        CCircuitFilterD& f = *filterD[c];
        if (convolution)
        {
            const auto filter = [&f](double u)
            {
                f.processConvolution(u);
                return f.getConvolutionOutput();
            };
            runInputChannel(c, filter, *stage.channel[c], drive, s.trim, n);
        }
        else
        {
            const auto filter = [&f](double u)
            {
                f.processIIR(u);
                return f.getIIROutput();
            };
            runInputChannel(c, filter, *stage.channel[c], drive, s.trim, n);
        }
    }
}

void CAmpEngine::runStage(const StageShapers& stage, double gain, unsigned n)
{
    Shaper& left = *stage.channel[0];
    Shaper& right = *stage.channel[1];
    for (unsigned i = 0; i < n; ++i)
    {
        const double l = left.process(frames[i].real() * gain);
        frames[i] = Stereo(l, stereo ? right.process(frames[i].imag() * gain) : l);
    }
}

void CAmpEngine::runBrightFilter(unsigned fullEco, unsigned n)
{
    CBrightFilter& f = *brightFilter;
    for (unsigned i = 0; i < n; ++i)
    {
        if (fullEco == 0)
        {
            f.processConvolution(frames[i]);
            frames[i] = f.getConvolutionOutput();
        }
        else
        {
            f.processIIR(frames[i]);
            frames[i] = f.getIIROutput();
        }
    }
}

// The tone stack; doubled after the last stage in the "vintage" order.
void CAmpEngine::runToneStack(unsigned fullEco, bool doubled, unsigned n)
{
    CToneStack& f = *toneStack;
    for (unsigned i = 0; i < n; ++i)
    {
        Stereo t;
        if (fullEco == 0)
        {
            f.processConvolution(frames[i]);
            t = f.getConvolutionOutput();
        }
        else
        {
            f.process(frames[i]);
            t = f.getOutput();
        }
        frames[i] = doubled ? Stereo(2.0 * t.real(), 2.0 * t.imag()) : t;
    }
}

void CAmpEngine::runInterStage(int index, unsigned fullEco, unsigned n)
{
    CCircuitFilterC& f = *filterC[index];
    for (unsigned i = 0; i < n; ++i)
    {
        if (fullEco == 0)
        {
            f.processConvolution(frames[i]);
            frames[i] = f.getConvolutionOutput();
        }
        else
        {
            f.process(frames[i]);
            frames[i] = f.getOutput();
        }
    }
}

// Stages 1 to 4 with the bright filter, the tone stack and the inter-stage filters between them.
void CAmpEngine::runPreamp(const RunSettings& s, unsigned n)
{
    const ModelLayout& layout = kLayouts[s.ampModel];
    const StageShapers* stage = stages[s.ampModel];
    const double* gain = stageGain + layout.firstStageGain;

    runFirstStage(layout, stage[0], s, n);
    runBrightFilter(s.fullEco, n);
    if (s.vintageMod == 0)
    {
        runToneStack(s.fullEco, false, n);
        runStage(stage[1], gain[1], n);
    }
    else
    {
        runStage(stage[1], gain[1] * 0.5, n);
    }
    for (int i = 2; i < layout.stageCount; ++i)
    {
        runInterStage(i - 2, s.fullEco, n);
        runStage(stage[i], gain[i], n);
    }
    if (s.vintageMod != 0)
        runToneStack(s.fullEco, true, n);
}

// DC blocker, then the power-amp shapers driven by paPush and scaled back by its square root.
void CAmpEngine::runPowerAmp(float paPush, unsigned n)
{
    CDCBlockerStereo& dc = *dcBlocker;
    CPowerAmpShaper& left = *powerAmpShapers[0];
    CPowerAmpShaper& right = *powerAmpShapers[1];
    const double root = paPushRoot;
    for (unsigned i = 0; i < n; ++i)
    {
        dc.process(frames[i]);
        const Stereo d = dc.getOutput();
        const double l = left.process(d.real() * paPush) / root;
        frames[i] = Stereo(l, stereo ? right.process(d.imag() * paPush) / root : l);
    }
}

void CAmpEngine::runCabinet(unsigned n)
{
    CCabinetSim& cab = *cabinet;
    for (unsigned i = 0; i < n; ++i)
    {
        cab.process(frames[i]);
        frames[i] = cab.getOutput();
    }
}

void CAmpEngine::runDelay(unsigned n)
{
    CStereoDelay& d = *delay;
    for (unsigned i = 0; i < n; ++i)
    {
        d.process(frames[i]);
        frames[i] = d.getOutput();
    }
}

// The model's output volume and factor, then each frame's samples; in mono both output samples
// come from the left value. Without a model the last output repeats.
void CAmpEngine::writeFrames(float* out, unsigned n, const RunSettings& s)
{
    const bool model = isModel(s.ampModel);
    const double factor = model ? modelOutputGain[s.ampModel] : 0.0;
    for (unsigned i = 0; i < n; ++i)
    {
        if (model)
        {
            const double left = frames[i].real() * s.volume;
            const double right = frames[i].imag() * s.volume;
            output = Stereo(left * factor, right * factor);
        }
        float* o = out + 2 * size_t(i);
        o[0] = outputSample(output.real(), s.cabVolL);
        if (s.numOut == 2)
            o[1] = outputSample(stereo ? output.imag() : output.real(), s.cabVolR);
    }
}
