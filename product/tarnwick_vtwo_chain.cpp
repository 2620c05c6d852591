// CTarnwickVTwo's per-frame signal chain: pedal, equaliser, modulation, amplifier engine, delay,
// reverb, dynamics, tremolo and output levels, and the five meters.
#include <algorithm>
#include <cmath>

#include "dsp/sample_guards.h"
#include "product/tarnwick_vtwo.h"

namespace
{

constexpr double kInputMeterScale = 1.4;
constexpr double kPedalGate = 1e-12; // smaller pedal inputs enter as exactly 0
constexpr double kEqualiserLevel = 2.5;
constexpr double kCompMeterPerDb = 0.05;
constexpr double kCompMeterRest = 0.84; // no gain reduction

// Meters reach the host as levels in 0..1.
float meterLevel(double value)
{
    const double level = std::fabs(value);
    return level <= 1.0 ? static_cast<float>(level) : 1.0f; // NaN reads as full scale
}

float admitSample(float x)
{
    return static_cast<float>(sample_guards::admitFinite(x));
}

} // namespace

bool CTarnwickVTwo::processFrame(const float* inputs, float* outputs, uint32_t inputCount,
                                 uint32_t outputCount)
{
    pollValueSources();
    smoothControls();
    if (outputs && outputCount > 0)
    {
        if (!inputs || inputCount == 0)
            silenceFrame(outputs, outputCount);
        else if (m_uPower == kPowerBypass)
            bypassFrame(inputs, outputs, inputCount, outputCount);
        else if (m_uPower == kPowerMute)
            silenceFrame(outputs, outputCount);
        else
            runSignalChain(inputs, outputs, inputCount, outputCount);
    }
    // The side-chain samples belong to this frame only: the wrapper passes them anew before
    // each frame while the side-chain bus is active.
    m_pAuxFrameValues = nullptr;
    m_bAuxValid = false;
    return true;
}

// A non-finite input sample passes as silence; every finite one unchanged.
void CTarnwickVTwo::bypassFrame(const float* inputs, float* outputs, uint32_t inputCount,
                                uint32_t outputCount)
{
    outputs[0] = admitSample(inputs[0]);
    m_fMeterValueINL = m_fMeterValueOUTL = meterLevel(outputs[0]);
    if (outputCount < 2)
        return;
    outputs[1] = admitSample(inputs[inputCount >= 2 ? 1 : 0]);
    m_fMeterValueINR = m_fMeterValueOUTR = meterLevel(outputs[1]);
}

void CTarnwickVTwo::silenceFrame(float* outputs, uint32_t outputCount)
{
    outputs[0] = 0.0f;
    m_fMeterValueINL = m_fMeterValueOUTL = 0.0f;
    if (outputCount < 2)
        return;
    outputs[1] = 0.0f;
    m_fMeterValueINR = m_fMeterValueOUTR = 0.0f;
}

void CTarnwickVTwo::runSignalChain(const float* inputs, float* outputs, uint32_t inputCount,
                                   uint32_t outputCount)
{
    // Two outputs are needed for a right branch that reaches anything: 2-in/1-out runs as mono.
    const bool stereo = inputCount == 2 && outputCount == 2 && m_uStereoMono == kStereo;
    meterInputs(inputs, inputCount);
    Branches b;
    b.left = admitSample(inputs[0]);
    b.right = stereo ? admitSample(inputs[1]) : b.left;

    if (m_uDistOffOn == 1)
        runPedal(b, stereo);
    if (m_uEQ5OffOn == 1 && m_uEQ5PrePost == 0)
        runEqualiser(b, stereo);
    runModulation(b, stereo);
    runAmpEngine(b, stereo, inputCount, outputCount);
    runDelayAndReverb(b, stereo);
    if (m_uCompressorOffOn == 1)
        runDynamics(b, stereo, inputCount, outputCount);
    if (m_uEQ5OffOn == 1 && m_uEQ5PrePost == 1)
        runEqualiser(b, stereo);
    if (m_uTremoloOffOn == 1)
    {
        const float g = calculateTremoloGain();
        b.left *= g;
        b.right = stereo ? b.right * g : b.left;
    }
    writeOutputs(b, stereo, outputs, inputCount, outputCount);
}

// Trim and the factor 1.4 reach the meters only; the branches start from the raw input.
void CTarnwickVTwo::meterInputs(const float* inputs, uint32_t inputCount)
{
    const double k = m_fTrim * kInputMeterScale;
    m_fMeterValueINL = meterLevel(static_cast<float>(inputs[0] * k));
    if (inputCount != 1)
        m_fMeterValueINR = meterLevel(static_cast<float>(inputs[1] * k));
}

// Runs step(x, right) on the left branch and, in stereo, on the right one; in mono the right
// branch takes the left result.
template <class Step>
void CTarnwickVTwo::forEachBranch(Branches& b, bool stereo, Step step)
{
    b.left = step(b.left, false);
    b.right = stereo ? step(b.right, true) : b.left;
}

void CTarnwickVTwo::runPedal(Branches& b, bool stereo)
{
    forEachBranch(b, stereo, [this](double x, bool right) { return pedalStep(x, right); });
}

double CTarnwickVTwo::pedalStep(double x, bool right)
{
    CStageFilterC& inputStage = right ? *m_pDistStageCR : *m_pDistStageCL;
    CDistClipStage& clip1 = right ? *m_pDistClip1R : *m_pDistClip1L;
    CDistGainFilter& gain = right ? *m_pDistGainR : *m_pDistGainL;
    CDistClipStage& clip2 = right ? *m_pDistClip2R : *m_pDistClip2L;
    CStageFilterA& middleStage = right ? *m_pDistStageAR : *m_pDistStageAL;
    CDistClipStage& clip3 = right ? *m_pDistClip3R : *m_pDistClip3L;
    CDistToneFilter& tone = right ? *m_pDistToneR : *m_pDistToneL;
    CStageFilterB& volumeStage = right ? *m_pDistStageBR : *m_pDistStageBL;

    const double u = std::fabs(x) >= kPedalGate ? m_fTrim * x : 0.0;
    inputStage.process(u * m_dDistStageLevel[0]);
    clip1.process(inputStage.getOutput());
    gain.process(clip1.getOutput());
    clip2.process(gain.getOutput() * m_dDistStageLevel[1]);
    middleStage.process(clip2.getOutput());
    clip3.process(middleStage.getOutput() * m_dDistStageLevel[2]);
    tone.process(clip3.getOutput());
    volumeStage.process(tone.getOutput());
    return volumeStage.getOutput();
}

void CTarnwickVTwo::runEqualiser(Branches& b, bool stereo)
{
    forEachBranch(b, stereo,
                  [this](double x, bool right)
                  {
                      CGraphicEQ5& eq = right ? *m_pEQ5R : *m_pEQ5L;
                      eq.process(x);
                      return eq.getOutput() * m_fEQ5Gain * kEqualiserLevel;
                  });
}

void CTarnwickVTwo::runModulation(Branches& b, bool stereo)
{
    if (m_uPhaserOffOn == 1)
        forEachBranch(b, stereo,
                      [this](double x, bool right)
                      {
                          CPhaser& phaser = right ? *m_pPhaserR : *m_pPhaserL;
                          phaser.process(x);
                          return phaser.getOutput();
                      });
    const auto runPair = [&](CModulatedDelay& left, CModulatedDelay& right)
    {
        forEachBranch(b, stereo,
                      [&](double x, bool isRight)
                      {
                          CModulatedDelay& d = isRight ? right : left;
                          d.process(x);
                          return d.getOutput();
                      });
    };
    if (m_uFlangerOffOn == 1)
        runPair(*m_pFlangerL, *m_pFlangerR);
    if (m_uChorusOffOn == 1)
        runPair(*m_pChorusL, *m_pChorusR);
    if (m_uVibratoOffOn == 1)
        runPair(*m_pVibratoL, *m_pVibratoR);
}

// "Effects" passes the frame over the engines; otherwise exactly one runs, the other stands
// still. In mono both input slots hold the left branch, whatever the channel mode says.
void CTarnwickVTwo::runAmpEngine(Branches& b, bool stereo, uint32_t inputCount,
                                 uint32_t outputCount)
{
    const float engineIn[2] = {static_cast<float>(b.left),
                               static_cast<float>(stereo ? b.right : b.left)};
    float engineOut[2] = {engineIn[0], engineIn[1]};
    if (m_uPower != kPowerEffects)
    {
        const int mode = channelMode(inputCount);
        if (m_ufulleco == kFull)
            m_pAmpEngine->processFrame(engineIn, engineOut, inputCount, outputCount, mode, 0,
                                       m_fWidth, m_uAmpModel, m_uCabSw, m_fPAPush, m_fOverdrive,
                                       m_fTrim, m_uVintMod, m_uDelayOffOn, m_fVolume, m_fCabVolL,
                                       m_fCabVolR);
        else
            m_pAmpEngineEco->processFrame(engineIn, engineOut, inputCount, outputCount, mode,
                                          m_ufulleco, m_uAmpModel, m_uCabSw, m_fPAPush,
                                          m_fOverdrive, m_fTrim, m_uVintMod, m_uDelayOffOn,
                                          m_fVolume, m_fCabVolL, m_fCabVolR);
    }
    b.left = engineOut[0];
    b.right = stereo ? engineOut[1] : engineOut[0];
}

int CTarnwickVTwo::channelMode(uint32_t inputCount) const
{
    if (inputCount != 2)
        return 0;
    if (m_uStereoMono == kStereo)
        return 2;
    return m_uLeftRight == kRight ? 1 : 0;
}

void CTarnwickVTwo::runDelayAndReverb(Branches& b, bool stereo)
{
    if (m_uTDOffOn == 1)
        forEachBranch(b, stereo,
                      [this](double x, bool right)
                      {
                          CMultiTapDelay& td = right ? *m_pTDDelayR : *m_pTDDelayL;
                          td.process(x);
                          return td.getOutput() * m_fTDGain;
                      });
    if (m_uReverbOffOn == 1)
        forEachBranch(b, stereo,
                      [this](double x, bool right)
                      {
                          CReverb& reverb = right ? *m_pReverbR : *m_pReverbL;
                          reverb.process(x);
                          const float wet = static_cast<float>(reverb.getOutput()) * m_fRevWetLevel;
                          const double w = m_fRevWetLevel;
                          return m_fRevGain / (1.0 + 2.0 * w) * (x + wet);
                      });
}

void CTarnwickVTwo::runDynamics(Branches& b, bool stereo, uint32_t inputCount, uint32_t outputCount)
{
    double detectL = b.left;
    double detectR = inputCount == 2 ? b.right : 0.0;
    if (m_bAuxValid && m_pAuxFrameValues && m_uSCInternal == 1)
    {
        detectL = sample_guards::admitFinite(m_pAuxFrameValues[0]);
        detectR = sample_guards::admitFinite(m_pAuxFrameValues[m_nAuxChannelCount == 2 ? 1 : 0]);
    }
    if (m_uSCFilterOffOn == 1)
    {
        detectL = (m_pSideChainFilterL->process(detectL), m_pSideChainFilterL->getBandPassOutput());
        if (stereo && outputCount == inputCount)
            detectR =
                (m_pSideChainFilterR->process(detectR), m_pSideChainFilterR->getBandPassOutput());
    }
    m_pDynamicsL->process(b.left, detectL);
    b.left = m_pDynamicsL->getOutput();
    if (stereo)
    {
        m_pDynamicsR->process(b.right, detectR);
        b.right = m_pDynamicsR->getOutput();
    }
    else
    {
        b.right = b.left;
    }
    if (m_uMeterLR == 0 || stereo)
    {
        const CDynamicsProcessor& metered = m_uMeterLR == 0 ? *m_pDynamicsL : *m_pDynamicsR;
        const double reading = metered.getGainDb() * kCompMeterPerDb + kCompMeterRest;
        m_fMeterComp = std::clamp(static_cast<float>(reading), 0.0f, 1.0f);
    }
}

float CTarnwickVTwo::calculateTremoloGain()
{
    float main = 0.0f, quadrature = 0.0f;
    m_TremoloLfo.process(&main, &quadrature);
    const float d = m_fModDepth * 0.01f;
    return d * main + (1.0f - d);
}

void CTarnwickVTwo::writeOutputs(const Branches& b, bool stereo, float* outputs,
                                 uint32_t inputCount, uint32_t outputCount)
{
    outputs[0] = static_cast<float>(b.left) * m_fCabVolL;
    m_fMeterValueOUTL = meterLevel(outputs[0]);
    if (outputCount < 2)
        return;
    if (inputCount < 2)
    {
        outputs[1] = outputs[0];
        return;
    }
    outputs[1] = m_fCabVolR * static_cast<float>(stereo ? b.right : b.left);
    m_fMeterValueOUTR = meterLevel(outputs[1]);
}
