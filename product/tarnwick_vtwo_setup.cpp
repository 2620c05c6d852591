// Construction, destruction, initialisation and preparation of CTarnwickVTwo's objects.
#include <cmath>
#include <initializer_list>
#include <new>

#include "product/tarnwick_vtwo.h"

namespace
{

constexpr int kLfoTableSize = 1024;
// Wet and feedback percentages of the chorus, phaser and flanger reactions divide by 100.1.
constexpr double kPercentBelowOne = 0.00999000999000999;
constexpr double kVibratoWetPct = 100.0; // vibrato mode runs fully wet whatever is passed

// LFO waveform of a "Sin,Tri" control: sine or triangle.
int lfoWaveformFor(uint32_t sinTri)
{
    return sinTri != 0 ? 2 : 0;
}

// A percentage formed in single precision, as the controls are floats.
double percentOf(float value)
{
    return static_cast<double>(value * 0.01f);
}

} // namespace

CTarnwickVTwo::CTarnwickVTwo()
{
    makePedals();
    makeEffects();
    makeDelaysAndDynamics();
    buildControlList();

    pluginName = "TarnwickVTwo";
    reservedPairB[0] = reservedPairB[1] = 2;
    reservedFlagD = true;
    hasEditor = true;
    noAudioInput = false;
    reservedFlagB = false;
    m_pMidiEventList = nullptr;
    // The economy engine sums its two tone stacks with equal weight.
    m_pAmpEngineEco->toneMixA = 1.0;
    m_pAmpEngineEco->toneMixB = 1.0;
}

CTarnwickVTwo::~CTarnwickVTwo()
{
    releaseDspObjects();
}

void CTarnwickVTwo::makePedals()
{
    const int32_t rate = sampleRate;
    m_pDistClip1L = std::make_unique<CDistClipStage>(TransferCurves::kPoints);
    m_pDistClip2L = std::make_unique<CDistClipStage>(TransferCurves::kPoints);
    m_pDistClip3L = std::make_unique<CDistClipStage>(TransferCurves::kPoints);
    m_pDistToneL = std::make_unique<CDistToneFilter>(0.5, rate, 0);
    m_pDistGainL = std::make_unique<CDistGainFilter>(0.0, rate, 0);
    m_pDistStageCL = std::make_unique<CStageFilterC>(rate, 0);
    m_pDistStageAL = std::make_unique<CStageFilterA>(rate, 0);
    m_pDistStageBL = std::make_unique<CStageFilterB>(0.0, rate, 0);

    m_pDistClip1R = std::make_unique<CDistClipStage>(TransferCurves::kPoints);
    m_pDistClip2R = std::make_unique<CDistClipStage>(TransferCurves::kPoints);
    m_pDistClip3R = std::make_unique<CDistClipStage>(TransferCurves::kPoints);
    m_pDistToneR = std::make_unique<CDistToneFilter>(0.5, rate, 1);
    m_pDistGainR = std::make_unique<CDistGainFilter>(0.0, rate, 1);
    m_pDistStageCR = std::make_unique<CStageFilterC>(rate, 1);
    m_pDistStageAR = std::make_unique<CStageFilterA>(rate, 1);
    m_pDistStageBR = std::make_unique<CStageFilterB>(0.0, rate, 1);

    m_dDistStageLevel[0] = 0.7;
    m_dDistStageLevel[1] = 0.7;
    m_dDistStageLevel[2] = 0.8;
}

void CTarnwickVTwo::makeEffects()
{
    m_pEQ5L = std::make_unique<CGraphicEQ5>(0, sampleRate, 0, 2048, 2048, 64, 0);
    m_pEQ5R = std::make_unique<CGraphicEQ5>(0, sampleRate, 1, 2048, 2048, 64, 0);
    const int32_t rate = sampleRate;
    m_pPhaserL = std::make_unique<CPhaser>(rate, kLfoTableSize);
    m_pPhaserR = std::make_unique<CPhaser>(rate, kLfoTableSize);
    // Lines of two seconds.
    const auto modulatedDelay = [rate](int mode)
    {
        return std::make_unique<CModulatedDelay>(rate, kLfoTableSize, 2 * rate, mode);
    };
    m_pFlangerL = modulatedDelay(CModulatedDelay::kFlanger);
    m_pFlangerR = modulatedDelay(CModulatedDelay::kFlanger);
    m_pChorusL = modulatedDelay(CModulatedDelay::kChorus);
    m_pChorusR = modulatedDelay(CModulatedDelay::kChorus);
    m_pVibratoL = modulatedDelay(CModulatedDelay::kVibrato);
    m_pVibratoR = modulatedDelay(CModulatedDelay::kVibrato);
    m_pAmpEngine = std::make_unique<CAmpEngine>(rate);
    m_pAmpEngineEco = std::make_unique<CAmpEngineEco>(rate);
}

void CTarnwickVTwo::makeDelaysAndDynamics()
{
    m_pSideChainFilterL = std::make_unique<CStateVariableFilter>();
    m_pSideChainFilterR = std::make_unique<CStateVariableFilter>();
    const int32_t rate = sampleRate;
    m_pTDDelayL = std::make_unique<CMultiTapDelay>(rate, 500.0, 20.0, 50.0);
    m_pTDDelayR = std::make_unique<CMultiTapDelay>(rate, 500.0, 20.0, 50.0);

    // Preparation re-designs the reverbs' delays and gains.
    const double* p = m_dReverbParams;
    const double samplesPerMs = rate * 0.001;
    const auto combDelay = [p, samplesPerMs](int k)
    {
        return p[k] * samplesPerMs;
    };
    const auto dbGain = [](double db)
    {
        return std::pow(10.0, db * 0.05);
    };
    const auto reverb = [&]
    {
        return std::make_unique<CReverb>(rate, combDelay(0), dbGain(p[4]), combDelay(1),
                                         dbGain(p[5]), combDelay(2), dbGain(p[6]), combDelay(3),
                                         dbGain(p[7]), combDelay(8), dbGain(p[10]), combDelay(9),
                                         dbGain(p[11]));
    };
    m_pReverbL = reverb();
    m_pReverbR = reverb();

    for (std::unique_ptr<CDynamicsProcessor>* dynamics : {&m_pDynamicsL, &m_pDynamicsR})
        *dynamics = std::make_unique<CDynamicsProcessor>(rate, 1.0, 0.0, 1.0, 1.0, 1.0, 0.0, 0.0,
                                                         CDynamicsProcessor::kCompressor, 0);
}

// In construction order; no owned object refers to another.
void CTarnwickVTwo::releaseDspObjects()
{
    m_pDistClip1L.reset(), m_pDistClip2L.reset(), m_pDistClip3L.reset();
    m_pDistToneL.reset(), m_pDistGainL.reset(), m_pDistStageCL.reset();
    m_pDistStageAL.reset(), m_pDistStageBL.reset();
    m_pDistClip1R.reset(), m_pDistClip2R.reset(), m_pDistClip3R.reset();
    m_pDistToneR.reset(), m_pDistGainR.reset(), m_pDistStageCR.reset();
    m_pDistStageAR.reset(), m_pDistStageBR.reset();
    m_pEQ5L.reset(), m_pEQ5R.reset(), m_pPhaserL.reset(), m_pPhaserR.reset();
    m_pFlangerL.reset(), m_pFlangerR.reset(), m_pChorusL.reset(), m_pChorusR.reset();
    m_pVibratoL.reset(), m_pVibratoR.reset();
    m_pAmpEngine.reset(), m_pAmpEngineEco.reset();
    m_pSideChainFilterL.reset(), m_pSideChainFilterR.reset();
    m_pTDDelayL.reset(), m_pTDDelayR.reset();
    m_pReverbL.reset(), m_pReverbR.reset();
    m_pDynamicsL.reset(), m_pDynamicsR.reset();
}

int32_t CTarnwickVTwo::distToneTypeFor(uint32_t toneType)
{
    static constexpr int32_t kCircuits[] = {4, 17, 10, 11};
    return toneType < 4 ? kCircuits[toneType] : kCircuits[0];
}

// Initialisation: the one-time reset after construction, at the framework's rate and the initial
// control values. It leaves the calling thread's floating-point mode alone: flush-to-zero belongs
// to the audio thread, around each process call.
bool CTarnwickVTwo::initialize()
{
    if (!m_bObjectsBuilt)
        return true;
    resetEngines(false);
    resetUnprepared();
    openEqualiserWindows();

    // Designs that each preparation makes again.
    designPedals();
    applyEqBandGains();
    preparePhasers();
    prepareDynamics();
    setTDParameters();
    setReverbParameters();
    return true;
}

// The only place the band windows open; an equaliser passes nothing until they do.
void CTarnwickVTwo::openEqualiserWindows()
{
    for (CGraphicEQ5* eq : {m_pEQ5L.get(), m_pEQ5R.get()})
    {
        eq->setBand1Decay(0.0, sampleRate);
        eq->setBand2Decay(0.0, sampleRate);
        eq->setBand3Decay(0.0, sampleRate);
        eq->setBand4Decay(0.0, sampleRate);
        eq->setBand5Decay(0.0, sampleRate);
    }
}

// Initialisation's steps that no preparation takes again: the clip stages, the meters, the
// modulated lines' starting values and the side-chain filter's state.
void CTarnwickVTwo::resetUnprepared()
{
    for (CDistClipStage* stage : {m_pDistClip1L.get(), m_pDistClip2L.get(), m_pDistClip3L.get(),
                                  m_pDistClip1R.get(), m_pDistClip2R.get(), m_pDistClip3R.get()})
        stage->reset();

    m_fMeterValueINL = 0.0f;
    m_fMeterValueOUTL = 0.0f;
    m_fMeterValueINR = 0.0f;
    m_fMeterValueOUTR = 0.0f;
    m_fMeterComp = kCompMeterNeutral; // no reduction shown before the first frame

    resetModulatedDelays();

    // The filter's own Q: a Q of 0 would make the design's damping 0.5/0.
    const double rate = sampleRate;
    m_pSideChainFilterL->reset(1000.0, rate, m_fQ);
    m_pSideChainFilterR->reset(1000.0, rate, m_fQ);
}

bool CTarnwickVTwo::prepareForProcessing()
{
    // A rate the designs cannot use leaves the previous preparation standing.
    if (sampleRate <= 0)
    {
        sampleRate = m_nPreparedRate;
        return true;
    }
    // A glide cut here ends where it was heading, as in an effect that starts with that value.
    settleGlides();
    // Nothing of earlier audio may sound after a preparation, at a new rate or the same one: a new
    // rate makes the objects anew, and at the same rate those that frames ran through start again
    // where they stand.
    if (sampleRate != m_nPreparedRate || !m_bObjectsBuilt)
        renewObjects();
    else if (m_bPlayedSinceRenewal)
        restartObjects();
    if (!m_bObjectsBuilt)
    {
        // Passing the input until a preparation builds them; false tells the host.
        CPlugIn::prepareForProcessing();
        return false;
    }
    m_nPreparedRate = sampleRate;

    m_pDistClip1L->selectCurve(0), m_pDistClip2L->selectCurve(1), m_pDistClip3L->selectCurve(2);
    m_pDistClip1R->selectCurve(0), m_pDistClip2R->selectCurve(1), m_pDistClip3R->selectCurve(2);
    designPedals();
    prepareEngines();
    prepareTremolo();
    applyEqBandGains();
    preparePhasers();
    prepareModulatedDelays();

    const double rate = sampleRate;
    m_pSideChainFilterL->design(m_fCriticalFreq_Hz, rate, m_fQ);
    m_pSideChainFilterR->design(m_fCriticalFreq_Hz, rate, m_fQ);

    prepareDynamics();
    setTDParameters();
    setReverbParameters();
    return CPlugIn::prepareForProcessing();
}

void CTarnwickVTwo::designPedalFilters(CDistToneFilter& tone, CDistGainFilter& gain,
                                       CStageFilterC& stageC, CStageFilterA& stageA,
                                       CStageFilterB& stageB)
{
    tone.init(m_nDistToneType, 0, m_fDistTone, m_fDistSlopeShift, sampleRate);
    gain.init(0, 0, 0, m_fDistGain, sampleRate);
    stageC.design(0, 0, sampleRate);
    stageA.design(0, 0, sampleRate);
    stageB.init(0, 0, m_fDistVolume, sampleRate);
}

void CTarnwickVTwo::designPedals()
{
    m_nDistToneType = distToneTypeFor(m_uToneType);
    designPedalFilters(*m_pDistToneL, *m_pDistGainL, *m_pDistStageCL, *m_pDistStageAL,
                       *m_pDistStageBL);
    designPedalFilters(*m_pDistToneR, *m_pDistGainR, *m_pDistStageCR, *m_pDistStageAR,
                       *m_pDistStageBR);
}

// Both engines' reset; before a preparation, less the designs prepareEngines makes again.
void CTarnwickVTwo::resetEngines(bool beforePreparation)
{
    const auto full = beforePreparation ? &CAmpEngine::resetBeforePrepare : &CAmpEngine::reset;
    const auto eco = beforePreparation ? &CAmpEngineEco::resetBeforePrepare : &CAmpEngineEco::reset;
    (m_pAmpEngine.get()->*full)(sampleRate, m_fPAPush, m_uAmpModel, m_fGain, m_fTreble, m_fMids,
                                m_fBass, m_fSlopeShift, m_nToneStackType, m_nIntSeedL, m_nIntSeedR,
                                m_fWidth, m_fLG1, m_fLG2, m_fMG1, m_fMG2, m_fMG3, m_fHG1, m_fHG2,
                                m_fHG3, m_fXG1, m_fXG2, m_fXG3, m_fXG4);
    (m_pAmpEngineEco.get()->*eco)(sampleRate, m_fPAPush, m_uAmpModel, m_fGain, m_fTreble, m_fMids,
                                  m_fBass, m_fSlopeShift, m_nEcoToneStackType2,
                                  m_nEcoToneStackType1, m_fLG1, m_fLG2, m_fMG1, m_fMG2, m_fMG3,
                                  m_fHG1, m_fHG2, m_fHG3, m_fXG1, m_fXG2, m_fXG3, m_fXG4);
}

// Every object made for the host's rate and started there, once: a new rate sizes the lines and
// designs the filters anew (each design once, in the preparation that follows). Runs off the audio thread. The old set goes first, so that the
// new one is built in its memory rather than beside it (the heap keeps freed mid-size blocks for
// the process). For want of memory the set stays incomplete: the effect then passes its input and
// ignores control changes until a later preparation completes it.
void CTarnwickVTwo::renewObjects()
{
    m_bObjectsBuilt = false;
    m_bPlayedSinceRenewal = false;
    releaseDspObjects();
    try
    {
        makePedals();
        makeEffects();
        makeDelaysAndDynamics();
        m_bObjectsBuilt = true;
    }
    catch (const std::bad_alloc&)
    {
        releaseDspObjects(); // what was built is rebuilt with the rest next time
    }
    if (m_bObjectsBuilt)
    {
        m_pAmpEngineEco->toneMixA = 1.0;
        m_pAmpEngineEco->toneMixB = 1.0;
        // Initialisation, less the designs the preparation that follows makes.
        resetEngines(true);
        resetUnprepared();
        openEqualiserWindows();
    }
}

// Every object as renewObjects would leave it at the rate it already has, in place: what frames
// wrote (histories, lines, convolution blocks and rings, block positions, envelopes, phases,
// meters) goes back to its starting value, allocating and freeing nothing. Of initialisation it
// takes only the steps the preparation that follows leaves out, so each design is made once: the
// equalisers' windows stay open as initialisation left them.
void CTarnwickVTwo::restartObjects()
{
    m_bPlayedSinceRenewal = false;
    for (CCircuitBiquad* biquad : std::initializer_list<CCircuitBiquad*>{
             m_pDistToneL.get(), m_pDistGainL.get(), m_pDistStageCL.get(), m_pDistStageAL.get(),
             m_pDistStageBL.get(), m_pDistToneR.get(), m_pDistGainR.get(), m_pDistStageCR.get(),
             m_pDistStageAR.get(), m_pDistStageBR.get()})
        biquad->clearHistory();
    m_pEQ5L->restart();
    m_pEQ5R->restart();
    for (CModulatedDelay* line : {m_pFlangerL.get(), m_pFlangerR.get(), m_pChorusL.get(),
                                  m_pChorusR.get(), m_pVibratoL.get(), m_pVibratoR.get()})
        line->restart();
    m_pAmpEngine->restart();
    m_pAmpEngineEco->restart();
    m_pReverbL->clear();
    m_pReverbR->clear();
    m_pDynamicsL->restart();
    m_pDynamicsR->restart();
    resetEngines(true);
    resetUnprepared();
}

// Both engines, whichever is selected: the idle one stays ready to take over.
void CTarnwickVTwo::prepareEngines()
{
    m_pAmpEngine->prepare(sampleRate, m_fPAPush, m_uAmpModel, m_fGain, m_fTreble, m_fMids, m_fBass,
                          m_fSlopeShift, m_nToneStackType, m_nIntSeedL, m_nIntSeedR, m_fWidth,
                          m_fLG1, m_fLG2, m_fMG1, m_fMG2, m_fMG3, m_fHG1, m_fHG2, m_fHG3, m_fXG1,
                          m_fXG2, m_fXG3, m_fXG4, m_uNormalBright, m_dBrightness, m_uCab,
                          m_fDelayMSec, m_fFeedback, m_fWetLevel);
    m_pAmpEngineEco->prepare(sampleRate, m_fPAPush, m_uAmpModel, m_fGain, m_fTreble, m_fMids,
                             m_fBass, m_fSlopeShift, m_nEcoToneStackType2, m_nEcoToneStackType1,
                             m_fLG1, m_fLG2, m_fMG1, m_fMG2, m_fMG3, m_fHG1, m_fHG2, m_fHG3, m_fXG1,
                             m_fXG2, m_fXG3, m_fXG4, m_uNormalBright, m_dBrightness, m_uCab,
                             m_fDelayMSec, m_fFeedback, m_fWetLevel);
}

void CTarnwickVTwo::prepareTremolo()
{
    m_TremoloLfo.sampleRate = sampleRate;
    m_TremoloLfo.rateHz = m_fModRate;
    m_TremoloLfo.waveform = static_cast<int32_t>(m_uLFO_Waveform);
    m_TremoloLfo.bandLimited = 0;
    m_TremoloLfo.unipolar = 1;
    m_TremoloLfo.reset();
}

void CTarnwickVTwo::applyEqBandGains()
{
    const float dB[5] = {m_fVolX01dB, m_fVolX02dB, m_fVolX03dB, m_fVolX04dB, m_fVolX05dB};
    for (int k = 0; k < 5; ++k)
        m_fEQ5BandGain[k] = static_cast<float>(std::pow(10.0, double(dB[k] * 0.05f)));
    const float* g = m_fEQ5BandGain;
    m_pEQ5L->setBandGains(g[0], g[1], g[2], g[3], g[4]);
    m_pEQ5R->setBandGains(g[0], g[1], g[2], g[3], g[4]);
}

void CTarnwickVTwo::preparePhasers()
{
    const double depth = percentOf(m_fPhModDepth);
    const int waveform = lfoWaveformFor(m_uPhLFOWaveform);
    const double feedback = m_fPhFeedback * kPercentBelowOne;
    const double wet = m_fPhaserWetDry * kPercentBelowOne;
    m_pPhaserL->prepare(sampleRate, m_fPhModRate, depth, waveform, 0, feedback,
                        m_fUpperFreqMultiplier, m_fLowerFreqMultiplier, m_fPhSpread, wet);
    m_pPhaserR->prepare(sampleRate, m_fPhModRate, depth, waveform,
                        static_cast<int>(m_uPhWideModeOFFON), feedback, m_fUpperFreqMultiplier,
                        m_fLowerFreqMultiplier, m_fPhSpread, wet);
}

// Preparation's flanger feedback is the percentage times 0.01, the control reaction's and
// initialisation's times 1/100.1: kept as designed (at most 0.1 % apart).
void CTarnwickVTwo::prepareModulatedDelays()
{
    const int rate = sampleRate;
    const int flWave = lfoWaveformFor(m_uFlLFOType);
    const double flDepth = percentOf(m_fFlDepth);
    const double flFeedback = percentOf(m_fFlFeedback);
    m_pFlangerL->prepare(rate, m_fFlModRate, flDepth, flWave, 0, flFeedback, 0.0, 0);
    m_pFlangerL->delayOffsetMs = m_fFlDelay;
    m_pFlangerR->prepare(rate, m_fFlModRate, flDepth, flWave, int(m_uFlWideModeOFFON), flFeedback,
                         0.0, 0);
    m_pFlangerR->delayOffsetMs = m_fFlDelay;

    const int chWave = lfoWaveformFor(m_uChLFOType);
    const double chDepth = percentOf(m_fChorusDepth);
    const double chFeedback = m_fChFeedback * kPercentBelowOne;
    const double chWet = percentOf(m_fChWetMix);
    m_pChorusL->prepare(rate, m_fChorusRate_Hz, chDepth, chWave, 0, chFeedback, chWet, 2);
    m_pChorusL->delayOffsetMs = m_fChDelay;
    m_pChorusR->prepare(rate, m_fChorusRate_Hz, chDepth, chWave, int(m_uChWideModeOFFON),
                        chFeedback, chWet, 2);
    m_pChorusR->delayOffsetMs = m_fChDelay;

    const int viWave = lfoWaveformFor(m_uViLFOType);
    const double viDepth = percentOf(m_fViDepth);
    m_pVibratoL->prepare(rate, m_fViModRate, viDepth, viWave, 0, 0.0, kVibratoWetPct, 1);
    m_pVibratoR->prepare(rate, m_fViModRate, viDepth, viWave, int(m_uViWideModeOFFON), 0.0,
                         kVibratoWetPct, 1);
}

void CTarnwickVTwo::resetModulatedDelays()
{
    const int rate = sampleRate;
    const int flWave = lfoWaveformFor(m_uFlLFOType);
    const double flDepth = percentOf(m_fFlDepth);
    const double flFeedback = m_fFlFeedback * kPercentBelowOne;
    m_pFlangerL->reset(rate, m_fFlModRate, flDepth, flWave, 0, flFeedback, 0.0, 0);
    m_pFlangerL->delayOffsetMs = m_fFlDelay;
    m_pFlangerR->reset(rate, m_fFlModRate, flDepth, flWave, int(m_uFlWideModeOFFON), flFeedback,
                       0.0, 0);
    m_pFlangerR->delayOffsetMs = m_fFlDelay;

    const int chWave = lfoWaveformFor(m_uChLFOType);
    const double chDepth = percentOf(m_fChorusDepth);
    const double chWet = percentOf(m_fChWetMix);
    m_pChorusL->reset(rate, m_fChorusRate_Hz, chDepth, chWave, 0, 0.0, chWet, 2);
    m_pChorusL->delayOffsetMs = m_fChDelay;
    m_pChorusR->reset(rate, m_fChorusRate_Hz, chDepth, chWave, int(m_uChWideModeOFFON), 0.0, chWet,
                      2);
    m_pChorusR->delayOffsetMs = m_fChDelay;

    const int viWave = lfoWaveformFor(m_uViLFOType);
    const double viDepth = percentOf(m_fViDepth);
    m_pVibratoL->reset(rate, m_fViModRate, viDepth, viWave, 0, 0.0, kVibratoWetPct, 1);
    m_pVibratoR->reset(rate, m_fViModRate, viDepth, viWave, int(m_uViWideModeOFFON), 0.0,
                       kVibratoWetPct, 1);
}

void CTarnwickVTwo::prepareDynamics()
{
    for (CDynamicsProcessor* dynamics : {m_pDynamicsL.get(), m_pDynamicsR.get()})
        dynamics->prepare(sampleRate, m_fInputGain_dB, m_fThreshold, m_fAttack_mSec,
                          m_fRelease_mSec, m_fRatio, m_fOutputGain_dB, m_fKneeWidth,
                          static_cast<int>(m_uProcessorType), static_cast<int>(m_uTimeConstant));
}

void CTarnwickVTwo::setTDParameters()
{
    m_pTDDelayL->setParameters(m_fTDDelaymSec, m_fTDFeedback_pct, m_fTDWet_pct);
    m_pTDDelayR->setParameters(m_fTDDelaymSec, m_fTDFeedback_pct, m_fTDWet_pct);
}

std::array<double, 12> CTarnwickVTwo::reverbDesign(bool right, int32_t rate, float reverbTime) const
{
    const double* p = m_dReverbParams;
    const double T = reverbTime;
    // The two sides swap the plain and the 1.5 times longer delays.
    const double a = rate * 0.001;
    const double b = rate * 0.0015;
    const double odd = right ? b : a;
    const double even = right ? a : b;
    const auto combGain = [p, T](int k)
    {
        return -std::pow(10.0, (p[k] * -0.003) / T);
    };
    return {p[0] * odd,  combGain(0),
            p[1] * even, combGain(1),
            p[2] * odd,  combGain(2),
            p[3] * even, combGain(3),
            p[8] * odd,  -std::pow(10.0, p[10] * 0.05),
            p[9] * even, -std::pow(10.0, p[11] * 0.05)};
}

void CTarnwickVTwo::setReverbParameters()
{
    for (bool right : {false, true})
    {
        const std::array<double, 12> d = reverbDesign(right, sampleRate, m_fRevTime);
        CReverb& reverb = right ? *m_pReverbR : *m_pReverbL;
        reverb.setParameters(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10],
                             d[11]);
    }
}
