// CTarnwickVTwo's reaction to a changed control: re-design only what the control touches.
#include <cmath>

#include "product/tarnwick_vtwo.h"

namespace
{

// A full 100 % maps to about 0.999 and 50 % to 0.4995, so a wet or feedback fraction stays below
// one across the control's range.
constexpr double kPercentBelowOne = 0.00999000999000999; // wet and feedback: 1/100.1

// The product is formed in float before widening, so 50 gives 0.5 only up to single-precision
// rounding; preparation's percentOf computes it the same way.
double depthFraction(float percent)
{
    return static_cast<double>(percent * 0.01f);
}

// Unlike depthFraction, this multiplies in double: 100 gives 0.999000999 rather than 1.0.
double wetFraction(float percent)
{
    return percent * kPercentBelowOne;
}

// Any nonzero switch value selects waveform 2 and zero selects 0, so values above 1 behave like 1.
int lfoWaveformFor(uint32_t sinTri)
{
    return sinTri != 0 ? 2 : 0;
}

// Converts decibels to amplitude as 10^(dB/20): 0 dB gives 1.0, -6 dB about 0.501 and +6 dB about
// 1.995.
double linearGain(float dB)
{
    return std::pow(10.0, dB * 0.05);
}

} // namespace

// Always returns true. One reaction is chosen by ID range, and then the same ID is offered to the
// amp engines, so a control can change both the product's objects and the engines' state.
bool CTarnwickVTwo::onControlChanged(int32_t controlID)
{
    // renewObjects clears this flag while the owned objects are released, so going on would reach
    // objects that do not exist.
    if (!m_bObjectsBuilt)
        return true; // the preparation that builds them designs from every control
    // IDs 152 and 153 fall in the pedal range but have no case there; any ID outside all ranges
    // goes to reactToEffect, which ignores IDs it has no branch for.
    if (controlID >= 120 && controlID <= 128)
        reactToDynamics(controlID);
    else if (controlID >= 142 && controlID <= 153)
        reactToPedalOrSideChain(controlID);
    else if (controlID >= 170 && controlID <= 174)
        reactToEqualiserBand(controlID);
    else
        reactToEffect(controlID);
    // Runs after the local reaction for every ID; forwardToEngines alone decides which IDs stop
    // here.
    forwardToEngines(controlID);
    return true;
}

// Every ID but those of the product's own tremolo, chorus and dynamics controls reaches both
// engines, the idle one included.
void CTarnwickVTwo::forwardToEngines(int32_t controlID)
{
    // The side-chain IDs 150 to 153 are held back too, while the chorus IDs 119 and 189 are not
    // listed and still reach both engines.
    const bool ownOnly =
        controlID == 39 || controlID == 101 || (controlID >= 110 && controlID <= 114) ||
        (controlID >= 120 && controlID <= 128) || (controlID >= 150 && controlID <= 153);
    if (ownOnly)
        return;
    // Each engine receives the whole current control state, not just the changed value, so it can
    // re-derive whatever depends on the given ID.
    m_pAmpEngine->onControlChanged(
        sampleRate, controlID, m_uAmpModel, m_uNormalBright, m_dBrightness, m_fGain, m_fTreble,
        m_fMids, m_fBass, m_fSlopeShift, m_fPAPush, m_uCab, m_fDelayMSec, m_fFeedback, m_fWetLevel,
        m_nToneStackType, m_fLG1, m_fLG2, m_fMG1, m_fMG2, m_fMG3, m_fHG1, m_fHG2, m_fHG3, m_fXG1,
        m_fXG2, m_fXG3, m_fXG4, m_fWidth, m_nIntSeedL, m_nIntSeedR);
    // The economy engine takes two tone-stack types and gets no width or noise seeds.
    m_pAmpEngineEco->onControlChanged(
        sampleRate, controlID, m_uAmpModel, m_uNormalBright, m_dBrightness, m_fGain, m_fTreble,
        m_fMids, m_fBass, m_fSlopeShift, m_fPAPush, m_uCab, m_fDelayMSec, m_fFeedback, m_fWetLevel,
        m_nEcoToneStackType2, m_nEcoToneStackType1, m_fLG1, m_fLG2, m_fMG1, m_fMG2, m_fMG3, m_fHG1,
        m_fHG2, m_fHG3, m_fXG1, m_fXG2, m_fXG3, m_fXG4);
}

void CTarnwickVTwo::reactToDynamics(int32_t controlID)
{
    // Both channels get the same value, so left and right processors stay identical.
    for (CDynamicsProcessor* dynamics : {m_pDynamicsL.get(), m_pDynamicsR.get()})
    {
        switch (controlID)
        {
            case 120:
                dynamics->inputGain = linearGain(m_fInputGain_dB);
                break;
            case 121:
                dynamics->thresholdDb = m_fThreshold;
                break;
            case 124:
                dynamics->ratio = m_fRatio;
                break;
            case 125:
                dynamics->outputGain = linearGain(m_fOutputGain_dB);
                break;
            case 126:
                dynamics->kneeWidthDb = m_fKneeWidth;
                break;
            case 127:
                dynamics->processorType = static_cast<int>(m_uProcessorType);
                break;
            default:
                // Attack, release and time constant feed designs that only a full prepare makes,
                // so these IDs skip the field writes.
                break; // 122, 123, 128: the detector's timing, below
        }
    }
    // prepareDynamics passes every dynamics control at the current rate, so both processors are
    // redesigned as a whole, not just the changed field.
    if (controlID == 122 || controlID == 123 || controlID == 128)
        prepareDynamics();
}

void CTarnwickVTwo::reactToPedalOrSideChain(int32_t controlID)
{
    switch (controlID)
    {
        case 142:
            m_pDistGainL->design(0, 0, 0, m_fDistGain, sampleRate);
            m_pDistGainR->design(0, 0, 0, m_fDistGain, sampleRate);
            break;
        case 147:
            // The stored circuit type is refreshed only here and in designPedals; IDs 143 and 146
            // reuse the type last computed. Values of 4 or more map to the first circuit.
            m_nDistToneType = distToneTypeFor(m_uToneType);
            [[fallthrough]];
        case 143:
        case 146:
            m_pDistToneL->design(m_nDistToneType, 0, m_fDistTone, m_fDistSlopeShift, sampleRate);
            m_pDistToneR->design(m_nDistToneType, 0, m_fDistTone, m_fDistSlopeShift, sampleRate);
            break;
        case 144:
            m_pDistStageBL->design(0, 0, m_fDistVolume, sampleRate);
            m_pDistStageBR->design(0, 0, m_fDistVolume, sampleRate);
            break;
        case 150:
        case 151:
            // Either the frequency or the Q control redesigns the filter with both current values,
            // at the rate converted to double.
            m_pSideChainFilterL->design(m_fCriticalFreq_Hz, double(sampleRate), m_fQ);
            m_pSideChainFilterR->design(m_fCriticalFreq_Hz, double(sampleRate), m_fQ);
            break;
        default:
            break; // switches read frame by frame
    }
}

void CTarnwickVTwo::reactToEqualiserBand(int32_t controlID)
{
    // The band index is 0 to 4, because onControlChanged only calls this for IDs 170 to 174.
    const float dB[5] = {m_fVolX01dB, m_fVolX02dB, m_fVolX03dB, m_fVolX04dB, m_fVolX05dB};
    const int band = controlID - 170;
    // Only the changed band is recomputed: -20 dB gives 10^(-1.0) = 0.1. The other four keep their
    // cached gains, but all five are passed below.
    m_fEQ5BandGain[band] = static_cast<float>(std::pow(10.0, double(dB[band] * 0.05f)));
    const float* g = m_fEQ5BandGain;
    m_pEQ5L->setBandGains(g[0], g[1], g[2], g[3], g[4]);
    m_pEQ5R->setBandGains(g[0], g[1], g[2], g[3], g[4]);
}

void CTarnwickVTwo::reactToEffect(int32_t controlID)
{
    // IDs with no branch here change nothing locally but are still forwarded to the engines.
    if (controlID == 39 || controlID == 101)
        reactToTremolo(controlID);
    else if ((controlID >= 110 && controlID <= 114) || controlID == 119 || controlID == 189)
        reactToChorus(controlID);
    else if (controlID >= 180 && controlID <= 185)
        reactToFlanger(controlID);
    else if (controlID >= 190 && controlID <= 193)
        reactToVibrato(controlID);
    else if (controlID >= 160 && controlID <= 169)
        reactToPhaser(controlID);
    else if (controlID >= 201 && controlID <= 203)
        reactToTDDelay(controlID);
    else if (controlID == 211)
        reactToReverbTime();
}

void CTarnwickVTwo::reactToTremolo(int32_t controlID)
{
    if (controlID == 39)
    {
        // The phases stay: the tremolo goes on without a jump.
        m_TremoloLfo.rateHz = m_fModRate;
        // The increment is in steps of a 1024-entry table per sample: 5 Hz at 48000 Hz gives
        // 5*1024/48000, about 0.1067. It uses the rate that prepareTremolo stored in the LFO.
        m_TremoloLfo.increment = m_fModRate * 1024.0f / float(m_TremoloLfo.sampleRate);
    }
    else
    {
        // The control's value is cast straight to the LFO's waveform, not mapped through
        // lfoWaveformFor as the chorus, flanger, vibrato and phaser types are.
        m_TremoloLfo.waveform = static_cast<int32_t>(m_uLFO_Waveform);
    }
}

void CTarnwickVTwo::reactToChorus(int32_t controlID)
{
    if (controlID == 114)
    {
        // Preparation passes wide mode 0 to the left object and the control only to the right one,
        // and this keeps that split.
        m_pChorusR->setWideMode(static_cast<int>(m_uChWideModeOFFON)); // right object only
        return;
    }
    for (CModulatedDelay* chorus : {m_pChorusL.get(), m_pChorusR.get()})
    {
        switch (controlID)
        {
            case 110:
                chorus->setRate(m_fChorusRate_Hz);
                break;
            case 111:
                chorus->setDepth(depthFraction(m_fChorusDepth));
                break;
            case 112:
                chorus->setWetMix(wetFraction(m_fChWetMix));
                break;
            case 113:
                chorus->setLfoWaveform(lfoWaveformFor(m_uChLFOType));
                break;
            case 119:
                // The offset is a plain field with no setter, so it is written directly on each
                // object.
                chorus->delayOffsetMs = m_fChDelay;
                break;
            case 189:
                chorus->setFeedback(wetFraction(m_fChFeedback));
                break;
            default:
                break;
        }
    }
}

void CTarnwickVTwo::reactToFlanger(int32_t controlID)
{
    if (controlID == 183)
    {
        // As with the chorus, only the right flanger carries the wide-mode switch.
        m_pFlangerR->setWideMode(static_cast<int>(m_uFlWideModeOFFON));
        return;
    }
    for (CModulatedDelay* flanger : {m_pFlangerL.get(), m_pFlangerR.get()})
    {
        switch (controlID)
        {
            case 180:
                flanger->setRate(m_fFlModRate);
                break;
            case 181:
                flanger->setDepth(depthFraction(m_fFlDepth));
                break;
            case 182:
                flanger->setLfoWaveform(lfoWaveformFor(m_uFlLFOType));
                break;
            case 184:
                flanger->setFeedback(wetFraction(m_fFlFeedback));
                break;
            case 185:
                flanger->delayOffsetMs = m_fFlDelay;
                break;
            default:
                break;
        }
    }
}

void CTarnwickVTwo::reactToVibrato(int32_t controlID)
{
    if (controlID == 193)
    {
        // The vibrato has no feedback or wet control here: preparation fixes feedback at 0 and wet
        // at 100.
        m_pVibratoR->setWideMode(static_cast<int>(m_uViWideModeOFFON));
        return;
    }
    for (CModulatedDelay* vibrato : {m_pVibratoL.get(), m_pVibratoR.get()})
    {
        switch (controlID)
        {
            case 190:
                vibrato->setRate(m_fViModRate);
                break;
            case 191:
                vibrato->setDepth(depthFraction(m_fViDepth));
                break;
            case 192:
                vibrato->setLfoWaveform(lfoWaveformFor(m_uViLFOType));
                break;
            default:
                break;
        }
    }
}

void CTarnwickVTwo::reactToPhaser(int32_t controlID)
{
    if (controlID == 163)
    {
        // ID 165 has no case below and changes nothing in the phasers.
        m_pPhaserR->setWideMode(static_cast<int>(m_uPhWideModeOFFON));
        return;
    }
    for (CPhaser* phaser : {m_pPhaserL.get(), m_pPhaserR.get()})
    {
        switch (controlID)
        {
            case 160:
                phaser->setRate(m_fPhModRate);
                break;
            case 161:
                phaser->setDepth(depthFraction(m_fPhModDepth));
                break;
            case 162:
                phaser->setLfoWaveform(lfoWaveformFor(m_uPhLFOWaveform));
                break;
            case 164:
                phaser->setFeedback(wetFraction(m_fPhFeedback));
                break;
            case 166:
                phaser->setWetMix(wetFraction(m_fPhaserWetDry));
                break;
            case 167:
            case 168:
            case 169:
                // The three range controls share one call that passes all three current values.
                phaser->setFrequencyRange(m_fLowerFreqMultiplier, m_fUpperFreqMultiplier,
                                          m_fPhSpread);
                break;
            default:
                break;
        }
    }
}

void CTarnwickVTwo::reactToTDDelay(int32_t controlID)
{
    if (controlID == 203)
    {
        // The percentage is passed unscaled, as setTDParameters also passes it.
        m_pTDDelayL->setWetMix(m_fTDWet_pct); // the echoes go on
        m_pTDDelayR->setWetMix(m_fTDWet_pct);
        return;
    }
    setTDParameters(); // time or feedback: a new design with an empty line
}

// Only the gains follow the time; the delays, the lines and the sounding tail stay.
void CTarnwickVTwo::reactToReverbTime()
{
    // The left design is used for both reverbs. The gains at the odd indices do not depend on the
    // side, because only the delays swap. For example, p[0] = 30 ms with a time of 2 gives
    // -10^(-0.09/2), about -0.902.
    const std::array<double, 12> d = reverbDesign(false, sampleRate, m_fRevTime);
    m_pReverbL->setGains(d[1], d[3], d[5], d[7], d[9], d[11]);
    m_pReverbR->setGains(d[1], d[3], d[5], d[7], d[9], d[11]);
}
