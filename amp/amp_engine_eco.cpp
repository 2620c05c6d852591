#include "amp/amp_engine_eco.h"

#include <algorithm>
#include <cmath>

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

using namespace AmpEngineModels;
using namespace AmpEngineSetup;

CAmpEngineEco::CAmpEngineEco(int sampleRate) : sampleRate(sampleRate)
{
    std::copy(std::begin(kBaseGain), std::end(kBaseGain), baseGain);
    std::copy(std::begin(kModelOutputGain), std::end(kModelOutputGain), modelOutputGain);
    dcBlocker = std::make_unique<CDCBlocker>();
    makeShapers(lowGainShapers);
    makeShapers(midGainShapers);
    makeShapers(highGainShapers);
    makeShapers(ultraGainShapers);
    powerAmpShaper = std::make_unique<CPowerAmpShaper>();
    cabinet = std::make_unique<CCabinetSim>(sampleRate);
    toneStackA = std::make_unique<CToneStackIIR>(0.5, 0.5, 0.5, sampleRate);
    toneStackB = std::make_unique<CToneStackIIR>(0.5, 0.5, 0.5, sampleRate);
    brightFilter = std::make_unique<CBrightFilterIIR>(sampleRate);
    filterE = std::make_unique<CCircuitFilterE>(sampleRate);
    for (auto& filter : filterF)
        filter = std::make_unique<CCircuitFilterF>(sampleRate);
    delay = std::make_unique<CStereoDelay>(std::max(sampleRate, kDelayCapacityRate), 0.0, 0.0, 0.0);
    delay->setSampleRate(sampleRate);
    std::copy(std::begin(kBaseGain), std::end(kBaseGain), stageGain);
    linkStages();
}

CAmpEngineEco::~CAmpEngineEco() = default;

void CAmpEngineEco::linkStages()
{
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
    if (!isValidRate(sampleRate))
        return;
    this->sampleRate = sampleRate;
    paPushRoot = std::sqrt(paPush);
    dcBlocker->reset(kDcBlockerHz, sampleRate);
    selectStageCurves<1>(lowGainShapers);
    selectStageCurves<1>(midGainShapers);
    selectStageCurves<1>(highGainShapers);
    selectStageCurves<1>(ultraGainShapers);
    designInputFilter(kResetInputFilterType);
    flatten(*filterE, sampleRate);
    brightFilter->design(kResetBrightType, 1.0, gain, sampleRate);
    designToneStacks(toneStackTypeA, toneStackTypeB, treble, mids, bass, slopeShift);
    for (int i = 0; i < 2; ++i)
    {
        designInterStage(i, kResetInterStageCircuit[i]);
        flatten(*filterF[i], sampleRate);
    }
    powerAmpShaper->reset();
    resetCabinet(AmpEngineModels::resetCabinet(ampModel));
    delay->setSampleRate(sampleRate);
    delay->reset();
    setStageGains({LG1, LG2, MG1, MG2, MG3, HG1, HG2, HG3, XG1, XG2, XG3, XG4});
}

void CAmpEngineEco::prepare(int sampleRate, float paPush, unsigned ampModel, float gain,
                            float treble, float mids, float bass, float slopeShift,
                            int toneStackTypeA, int toneStackTypeB, float LG1, float LG2, float MG1,
                            float MG2, float MG3, float HG1, float HG2, float HG3, float XG1,
                            float XG2, float XG3, float XG4, unsigned normalBright,
                            double brightness, unsigned cab, float delayMs, float feedbackPct,
                            float wetPct)
{
    if (!isValidRate(sampleRate))
        return;
    this->sampleRate = sampleRate;
    paPushRoot = std::sqrt(paPush);
    dcBlocker->reset(kDcBlockerHz, sampleRate);
    designToneStacks(toneStackTypeA, toneStackTypeB, treble, mids, bass, slopeShift);
    designModel(ampModel, normalBright, brightness, gain);
    if (isModel(ampModel))
    {
        flatten(*filterE, sampleRate);
        for (int i = 0; i < kLayouts[ampModel].stageCount - 2; ++i)
            flatten(*filterF[i], sampleRate);
    }
    powerAmpShaper->loadCurve();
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
    if (!isValidRate(sampleRate))
        return;
    this->sampleRate = sampleRate;
    const bool model = isModel(ampModel);
    switch (controlID)
    {
        case kIdGain:
        case kIdBrightness:
        case kIdNormalBright:
            if (model)
                brightFilter->design(brightType(ampModel, normalBright), brightness, gain,
                                     sampleRate);
            return;
        case kIdBass:
        case kIdMids:
        case kIdTreble:
        case kIdSlopeShift:
        case kIdToneSlope:
            designToneStacks(toneStackTypeA, toneStackTypeB, treble, mids, bass, slopeShift);
            return;
        case kIdPaPush:
            paPushRoot = std::sqrt(paPush);
            return;
        case kIdCab:
            cabinet->selectCabinet(cab, sampleRate);
            return;
        case kIdWidth:
        case kIdIntSeedL:
        case kIdIntSeedR:
            // The input filter takes no width or seed: the same design again.
            if (model)
                designInputFilter(kLayouts[ampModel].inputFilterType);
            return;
        case kIdDelay:
        case kIdFeedback:
        case kIdWetLevel:
        case kIdDelayOffOn:
            delay->setParameters(delayMs, feedbackPct, wetPct);
            return;
        case kIdAmpModel:
            designModel(ampModel, normalBright, brightness, gain);
            return;
        default:
            break;
    }
    if (controlID >= kIdFirstStageGain && controlID <= kIdLastStageGain)
    {
        const StageGainControls controls = {LG1, LG2, MG1, MG2, MG3, HG1,
                                            HG2, HG3, XG1, XG2, XG3, XG4};
        setStageGain(controlID - kIdFirstStageGain, baseGain, controls, stageGain);
    }
}

void CAmpEngineEco::setStageGains(const StageGainControls& controls)
{
    AmpEngineSetup::setStageGains(baseGain, controls, stageGain);
}

void CAmpEngineEco::designInputFilter(int type)
{
    filterE->design(type, sampleRate);
}

void CAmpEngineEco::designToneStacks(int typeA, int typeB, float treble, float mids, float bass,
                                     float slopeShift)
{
    toneStackA->design(typeA, treble, mids, bass, slopeShift, sampleRate);
    toneStackB->design(typeB, treble, mids, bass, slopeShift, sampleRate);
}

void CAmpEngineEco::designInterStage(int index, int circuit)
{
    filterF[index]->design(circuit, sampleRate);
}

// The model's input filter, bright network and inter-stage circuits; nothing for an unknown model.
void CAmpEngineEco::designModel(unsigned ampModel, unsigned normalBright, double brightness,
                                float gain)
{
    if (!isModel(ampModel))
        return;
    const ModelLayout& layout = kLayouts[ampModel];
    designInputFilter(layout.inputFilterType);
    brightFilter->design(brightType(ampModel, normalBright), brightness, gain, sampleRate);
    for (int i = 0; i < layout.stageCount - 2; ++i)
        designInterStage(i, layout.interStageCircuit[i]);
}

void CAmpEngineEco::resetCabinet(unsigned cabinetType)
{
    AmpEngineSetup::resetCabinet(*cabinet, cabinetType, sampleRate);
}

// ---- One frame ----

void CAmpEngineEco::processFrame(const float* in, float* out, unsigned /*numIn*/, unsigned numOut,
                                 int /*channelMode*/, unsigned /*fullEco*/, unsigned ampModel,
                                 unsigned cabSwitch, float paPush, float overdrive, float trim,
                                 unsigned vintageMod, unsigned delayOn, float volume, float cabVolL,
                                 float cabVolR)
{
    input = in[0];
    if (isModel(ampModel))
    {
        const double pre = runPreamp(ampModel, overdrive, trim, vintageMod);
        output = runCabinetAndDelay(runPowerAmp(pre, paPush), cabSwitch, delayOn, volume);
        output = output * modelOutputGain[ampModel];
    }
    out[0] = outputSample(output, cabVolL);
    if (numOut == 2)
        out[1] = outputSample(output, cabVolR);
}

// Both tone stacks on their last inputs, weighted.
double CAmpEngineEco::toneMix()
{
    return toneStackB->getOutput() * toneMixB + toneMixA * toneStackA->getOutput();
}

double CAmpEngineEco::runPreamp(unsigned ampModel, float overdrive, float trim, unsigned vintageMod)
{
    const ModelLayout& layout = kLayouts[ampModel];
    Shaper* const* stage = stages[ampModel];
    const double* gain = stageGain + layout.firstStageGain;

    const double v = gatedInput(input) * trim;
    filterE->processIIR((overdrive * gain[0]) * v);
    stage[0]->process(filterE->getIIROutput());
    brightFilter->process(stage[0]->getOutput());
    const double b = brightFilter->getOutput();
    if (vintageMod == 0)
    {
        toneStackA->process(b);
        toneStackB->process(b);
        stage[1]->process(toneMix() * gain[1]);
    }
    else
    {
        stage[1]->process(b * (gain[1] * 0.5));
    }
    for (int i = 2; i < layout.stageCount; ++i)
    {
        CCircuitFilterF& filter = *filterF[i - 2];
        filter.process(stage[i - 1]->getOutput());
        stage[i]->process(filter.getOutput() * gain[i]);
    }
    const double last = stage[layout.stageCount - 1]->getOutput();
    if (vintageMod == 0)
        return last;
    toneStackA->process(last);
    toneStackB->process(last);
    return 2.0 * toneMix();
}

double CAmpEngineEco::runPowerAmp(double pre, float paPush)
{
    const double y = dcBlocker->process(pre);
    powerAmpShaper->process(y * paPush);
    return powerAmpShaper->getOutput() / paPushRoot;
}

double CAmpEngineEco::runCabinetAndDelay(double p, unsigned cabSwitch, unsigned delayOn,
                                         float volume)
{
    Stereo c(p, p);
    if (cabSwitch == 0)
    {
        cabinet->process(c);
        c = cabinet->getOutput();
    }
    else if (delayOn == 0)
    {
        return p * volume;
    }
    if (delayOn != 0)
    {
        delay->process(c);
        c = delay->getOutput();
    }
    return volume * c.real();
}
