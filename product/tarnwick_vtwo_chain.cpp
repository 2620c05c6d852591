// CTarnwickVTwo's per-frame signal chain: pedal, equaliser, modulation, amplifier engine, delay,
// reverb, dynamics, tremolo and output levels, and the five meters.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// Bitwise equality: a cached result stays valid only for exactly the same input, sign of 0 included.
bool sameBits(float a, float b)
{
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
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
    m_bPlayedSinceRenewal = true;
    if (outputs && outputCount > 0)
    {
        if (!inputs || inputCount == 0)
            silenceFrame(outputs, outputCount);
        else if (m_uPower == kPowerMute)
            silenceFrame(outputs, outputCount);
        else if (m_uPower == kPowerBypass || !m_bObjectsBuilt)
            bypassFrame(inputs, outputs, inputCount, outputCount);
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

// Runs of frames that nothing is due between take the chain stage by stage over up to
// kRunFrames frames at a time, so that the work of consecutive frames overlaps. Smoothing and
// polling act between frames: while either may, the frames go one by one.
uint32_t CTarnwickVTwo::processFrameRun(const FrameRun& run)
{
    const uint32_t c = run.channelCount;
    if (c == 0 || c > 2 || !run.inputs || !run.outputs || !controlsAtRest())
        return 0;
    for (uint32_t ch = 0; ch < c; ++ch)
        if (!run.inputs[ch] || !run.outputs[ch])
            return 0;
    m_bPlayedSinceRenewal = true;
    if (m_uPower == kPowerBypass || m_uPower == kPowerMute || !m_bObjectsBuilt)
        passFrames(run);
    else
        for (uint32_t first = 0; first < run.frameCount; first += kRunFrames)
            runFrames(run, first,
                      static_cast<int>(std::min<uint32_t>(kRunFrames, run.frameCount - first)));
    m_pAuxFrameValues = nullptr;
    m_bAuxValid = false;
    return run.frameCount;
}

// Mute and Bypass (or a set of objects incomplete), frame by frame as processFrame takes them.
void CTarnwickVTwo::passFrames(const FrameRun& run)
{
    const uint32_t c = run.channelCount;
    for (uint32_t i = 0; i < run.frameCount; ++i)
    {
        const float in[2] = {run.inputs[0][i], run.inputs[c - 1][i]};
        float out[2];
        if (m_uPower == kPowerMute)
            silenceFrame(out, c);
        else
            bypassFrame(in, out, c, c);
        for (uint32_t ch = 0; ch < c; ++ch)
            run.outputs[ch][i] = out[ch];
    }
}

// Frames [first, first + n) of the run; inputs are all read before outputs are written, which
// in-place buffers need.
void CTarnwickVTwo::runFrames(const FrameRun& run, uint32_t first, int n)
{
    const uint32_t c = run.channelCount;
    const bool stereo = c == 2 && m_uStereoMono == kStereo;
    const float* in[2] = {run.inputs[0] + first, run.inputs[c - 1] + first};
    Branches b[kRunFrames];
    for (int i = 0; i < n; ++i)
    {
        b[i].left = admitSample(in[0][i]);
        b[i].right = stereo ? admitSample(in[1][i]) : b[i].left;
    }
    const float last[2] = {in[0][n - 1], in[1][n - 1]};
    meterInputs(last, c);
    SideChain side;
    if (run.side)
    {
        side.left = run.side[0] + first;
        side.right = run.side[run.sideChannelCount == 2 ? 1 : 0] + first;
    }
    runStages(b, n, stereo, c, c, side);
    for (int i = 0; i < n; ++i)
    {
        float out[2];
        writeOutputs(b[i], stereo, out, c, c);
        for (uint32_t ch = 0; ch < c; ++ch)
            run.outputs[ch][first + i] = out[ch];
    }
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
    SideChain side;
    if (m_bAuxValid && m_pAuxFrameValues)
    {
        side.left = m_pAuxFrameValues;
        side.right = m_pAuxFrameValues + (m_nAuxChannelCount == 2 ? 1 : 0);
    }
    runStages(&b, 1, stereo, inputCount, outputCount, side);
    writeOutputs(b, stereo, outputs, inputCount, outputCount);
}

void CTarnwickVTwo::runStages(Branches* b, int n, bool stereo, uint32_t inputCount,
                              uint32_t outputCount, const SideChain& side)
{
    if (m_uDistOffOn == 1)
        runPedal(b, n, stereo);
    if (m_uEQ5OffOn == 1 && m_uEQ5PrePost == 0)
        runEqualiser(b, n, stereo);
    runModulation(b, n, stereo);
    runAmpEngine(b, n, stereo, inputCount, outputCount);
    runDelayAndReverb(b, n, stereo);
    if (m_uCompressorOffOn == 1)
        runDynamics(b, n, stereo, inputCount, outputCount, side);
    if (m_uEQ5OffOn == 1 && m_uEQ5PrePost == 1)
        runEqualiser(b, n, stereo);
    if (m_uTremoloOffOn == 1)
        for (int i = 0; i < n; ++i)
        {
            const float g = calculateTremoloGain();
            b[i].left *= g;
            b[i].right = stereo ? b[i].right * g : b[i].left;
        }
}

// Trim and the factor 1.4 reach the meters only; the branches start from the raw input.
void CTarnwickVTwo::meterInputs(const float* inputs, uint32_t inputCount)
{
    const double k = m_fTrim * kInputMeterScale;
    m_fMeterValueINL = meterLevel(static_cast<float>(inputs[0] * k));
    if (inputCount != 1)
        m_fMeterValueINR = meterLevel(static_cast<float>(inputs[1] * k));
}

// Frame by frame, runs step(x, right) on the left branch and, in stereo, on the right one; in
// mono the right branch takes the left result.
template <class Step>
void CTarnwickVTwo::forEachBranch(Branches* b, int n, bool stereo, Step step)
{
    for (int i = 0; i < n; ++i)
    {
        b[i].left = step(b[i].left, false);
        b[i].right = stereo ? step(b[i].right, true) : b[i].left;
    }
}

void CTarnwickVTwo::splitBranches(const Branches* b, int n, double* left, double* right)
{
    for (int i = 0; i < n; ++i)
    {
        left[i] = b[i].left;
        right[i] = b[i].right;
    }
}

void CTarnwickVTwo::joinBranches(Branches* b, int n, bool stereo, const double* left,
                                 const double* right)
{
    for (int i = 0; i < n; ++i)
    {
        b[i].left = left[i];
        b[i].right = stereo ? right[i] : left[i];
    }
}

void CTarnwickVTwo::runPedal(Branches* b, int n, bool stereo)
{
    if (!stereo)
    {
        // Both lanes run the left chain on the left branch, which the right branch then copies.
        runPedalStages<1>({pedalChain(false)}, b, n);
        return;
    }
    runPedalStages<2>({pedalChain(false), pedalChain(true)}, b, n);
}

CTarnwickVTwo::PedalChain CTarnwickVTwo::pedalChain(bool right) const
{
    if (right)
        return {m_pDistStageCR.get(), m_pDistClip1R.get(),  m_pDistGainR.get(),
                m_pDistClip2R.get(),  m_pDistStageAR.get(), m_pDistClip3R.get(),
                m_pDistToneR.get(),   m_pDistStageBR.get()};
    return {m_pDistStageCL.get(), m_pDistClip1L.get(), m_pDistGainL.get(), m_pDistClip2L.get(),
            m_pDistStageAL.get(), m_pDistClip3L.get(), m_pDistToneL.get(), m_pDistStageBL.get()};
}

// Both channels in one register per frame, the left in the low lane and the right (in mono the
// left again) in the high one. Each pass over the run takes one filter and the clip after it
// (the last two filters together): the filter's recursion is a short chain per frame, and the
// clip's independent work fills its wait. The stages' state stays in registers for the run.
template <int N>
void CTarnwickVTwo::runPedalStages(const std::array<PedalChain, N>& c, Branches* b, int n)
{
    static_assert(sizeof(Branches) == 2 * sizeof(double), "a frame is one register");
    const PedalChain& l = c[0];
    const PedalChain& r = c[N - 1];
    const auto pass = [b, n](auto step)
    {
        for (int i = 0; i < n; ++i)
            _mm_storeu_pd(&b[i].left, step(_mm_loadu_pd(&b[i].left)));
    };
    const __m128d trim = _mm_set1_pd(m_fTrim);
    const __m128d level0 = _mm_set1_pd(m_dDistStageLevel[0]);
    const __m128d level1 = _mm_set1_pd(m_dDistStageLevel[1]);
    const __m128d level2 = _mm_set1_pd(m_dDistStageLevel[2]);
    if (N == 1)
        for (int i = 0; i < n; ++i)
            b[i].right = b[i].left;
    {
        auto inputStage = CStageFilterC::pair(*l.inputStage, *r.inputStage);
        CDistClipStage::Pair clip1(*l.clip1, *r.clip1);
        const __m128d gate = _mm_set1_pd(kPedalGate);
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
        pass(
            [&](__m128d x)
            {
                // Inputs below the gate, and not-a-number ones, enter as exactly 0.
                const __m128d open = _mm_cmpge_pd(_mm_and_pd(x, magnitude), gate);
                const __m128d u = _mm_and_pd(open, _mm_mul_pd(trim, x));
                return clip1.step(inputStage.step(_mm_mul_pd(u, level0)));
            });
        inputStage.store();
        clip1.store();
    }
    {
        auto gain = CDistGainFilter::pair(*l.gain, *r.gain);
        CDistClipStage::Pair clip2(*l.clip2, *r.clip2);
        pass([&](__m128d v) { return clip2.step(_mm_mul_pd(gain.step(v), level1)); });
        gain.store();
        clip2.store();
    }
    {
        auto middleStage = CStageFilterA::pair(*l.middleStage, *r.middleStage);
        CDistClipStage::Pair clip3(*l.clip3, *r.clip3);
        pass([&](__m128d v) { return clip3.step(_mm_mul_pd(middleStage.step(v), level2)); });
        middleStage.store();
        clip3.store();
    }
    auto tone = CDistToneFilter::pair(*l.tone, *r.tone);
    auto volumeStage = CStageFilterB::pair(*l.volumeStage, *r.volumeStage);
    pass([&](__m128d v) { return volumeStage.step(tone.step(v)); });
    tone.store();
    volumeStage.store();
}

void CTarnwickVTwo::runEqualiser(Branches* b, int n, bool stereo)
{
    forEachBranch(b, n, stereo,
                  [this](double x, bool right)
                  {
                      CGraphicEQ5& eq = right ? *m_pEQ5R : *m_pEQ5L;
                      eq.process(x);
                      return eq.getOutput() * m_fEQ5Gain * kEqualiserLevel;
                  });
}

void CTarnwickVTwo::runModulation(Branches* b, int n, bool stereo)
{
    if (m_uPhaserOffOn == 1) // the right phaser reuses the stage designs the left has just made
        CPhaser::processFrames(*m_pPhaserL, stereo ? m_pPhaserR.get() : nullptr, b, n);
    const auto runPair = [&](CModulatedDelay& left, CModulatedDelay& right)
    {
        double l[kRunFrames];
        double r[kRunFrames];
        splitBranches(b, n, l, r);
        if (stereo)
            CModulatedDelay::processPairRun(left, right, l, r, n);
        else
            left.processRun(l, n);
        joinBranches(b, n, stereo, l, r);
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
void CTarnwickVTwo::runAmpEngine(Branches* b, int n, bool stereo, uint32_t inputCount,
                                 uint32_t outputCount)
{
    float engineIn[2 * kRunFrames];
    float engineOut[2 * kRunFrames];
    for (int i = 0; i < n; ++i)
    {
        engineIn[2 * i] = engineOut[2 * i] = static_cast<float>(b[i].left);
        engineIn[2 * i + 1] = engineOut[2 * i + 1] =
            static_cast<float>(stereo ? b[i].right : b[i].left);
    }
    if (m_uPower != kPowerEffects)
    {
        const int mode = channelMode(inputCount);
        const unsigned count = static_cast<unsigned>(n);
        if (m_ufulleco == kFull)
            m_pAmpEngine->processFrames(engineIn, engineOut, count, inputCount, outputCount, mode,
                                        0, m_fWidth, m_uAmpModel, m_uCabSw, m_fPAPush, m_fOverdrive,
                                        m_fTrim, m_uVintMod, m_uDelayOffOn, m_fVolume, m_fCabVolL,
                                        m_fCabVolR);
        else
            m_pAmpEngineEco->processFrames(engineIn, engineOut, count, inputCount, outputCount,
                                           mode, m_ufulleco, m_uAmpModel, m_uCabSw, m_fPAPush,
                                           m_fOverdrive, m_fTrim, m_uVintMod, m_uDelayOffOn,
                                           m_fVolume, m_fCabVolL, m_fCabVolR);
    }
    for (int i = 0; i < n; ++i)
    {
        b[i].left = engineOut[2 * i];
        b[i].right = stereo ? engineOut[2 * i + 1] : engineOut[2 * i];
    }
}

int CTarnwickVTwo::channelMode(uint32_t inputCount) const
{
    if (inputCount != 2)
        return 0;
    if (m_uStereoMono == kStereo)
        return 2;
    return m_uLeftRight == kRight ? 1 : 0;
}

void CTarnwickVTwo::runDelayAndReverb(Branches* b, int n, bool stereo)
{
    if (m_uTDOffOn != 1 && m_uReverbOffOn != 1)
        return;
    // The blocks take each channel's run as one array; in mono the right branch follows the left.
    double left[kRunFrames], right[kRunFrames];
    splitBranches(b, n, left, right);
    CMultiTapDelay* const tdRight = stereo ? m_pTDDelayR.get() : nullptr;
    CReverb* const reverbRight = stereo ? m_pReverbR.get() : nullptr;
    if (m_uTDOffOn == 1)
    {
        CMultiTapDelay::processFrames(*m_pTDDelayL, tdRight, left, right, n);
        const double gain = m_fTDGain;
        for (int i = 0; i < n; ++i)
        {
            left[i] *= gain;
            right[i] = stereo ? right[i] * gain : left[i];
        }
    }
    if (m_uReverbOffOn == 1)
    {
        // The output scale gain / (1 + 2 w) is divided anew only when either control moved.
        if (!sameBits(m_fRevGain, m_fRevScaleGain) || !sameBits(m_fRevWetLevel, m_fRevScaleWet))
        {
            m_fRevScaleGain = m_fRevGain;
            m_fRevScaleWet = m_fRevWetLevel;
            const double w = m_fRevWetLevel;
            m_dRevScale = m_fRevGain / (1.0 + 2.0 * w);
        }
        double wetLeft[kRunFrames], wetRight[kRunFrames];
        CReverb::processFrames(*m_pReverbL, reverbRight, left, right, wetLeft, wetRight, n);
        const auto mix = [this](double x, double reverbOut)
        {
            const float wet = static_cast<float>(reverbOut) * m_fRevWetLevel;
            return m_dRevScale * (x + wet);
        };
        for (int i = 0; i < n; ++i)
        {
            left[i] = mix(left[i], wetLeft[i]);
            right[i] = stereo ? mix(right[i], wetRight[i]) : left[i];
        }
    }
    joinBranches(b, n, stereo, left, right);
}

void CTarnwickVTwo::runDynamics(Branches* b, int n, bool stereo, uint32_t inputCount,
                                uint32_t outputCount, const SideChain& side)
{
    for (int i = 0; i < n; ++i)
        dynamicsStep(b[i], stereo, inputCount, outputCount, side, i);
    // The meter shows the last frame's gain.
    if (m_uMeterLR == 0 || stereo)
    {
        const CDynamicsProcessor& metered = m_uMeterLR == 0 ? *m_pDynamicsL : *m_pDynamicsR;
        const double reading = metered.getGainDb() * kCompMeterPerDb + kCompMeterRest;
        m_fMeterComp = std::clamp(static_cast<float>(reading), 0.0f, 1.0f);
    }
}

void CTarnwickVTwo::dynamicsStep(Branches& b, bool stereo, uint32_t inputCount,
                                 uint32_t outputCount, const SideChain& side, int i)
{
    double detectL = b.left;
    double detectR = inputCount == 2 ? b.right : 0.0;
    if (side.left && m_uSCInternal == 1)
    {
        detectL = sample_guards::admitFinite(side.left[i]);
        detectR = sample_guards::admitFinite(side.right[i]);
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
