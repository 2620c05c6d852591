#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "amp/amp_engine.h"
#include "amp/amp_engine_eco.h"
#include "dsp/dist_clip_stage.h"
#include "dsp/dist_gain_filter.h"
#include "dsp/dist_tone_filter.h"
#include "dsp/dynamics_processor.h"
#include "dsp/graphic_eq5.h"
#include "dsp/modulated_delay.h"
#include "dsp/multi_tap_delay.h"
#include "dsp/phaser.h"
#include "dsp/reverb.h"
#include "dsp/stage_filter_a.h"
#include "dsp/stage_filter_b.h"
#include "dsp/stage_filter_c.h"
#include "dsp/state_variable_filter.h"
#include "dsp/wave_table_lfo.h"
#include "framework/plugin.h"
#include "product/parameter_table.h"

// The guitar-amplifier effect: the one concrete CPlugIn of the plug-in. It binds one member
// variable to every control and meter of its parameter table (parameter_table.cpp) and runs the
// signal chain frame by frame.
//
// Threads: created and destroyed on the host's UI thread; processFrame and the control changes of
// the parameter intake run on the audio thread, presets and state restores on the UI thread.
//
// Owns every signal-processing object of the chain; construction is all or nothing (a failed
// allocation frees whatever was already made and passes std::bad_alloc on).
class CTarnwickVTwo : public CPlugIn
{
public:
    // The rate a new effect's objects are made for; a preparation at another makes them anew.
    static constexpr int32_t kBuildRate = 44100;
    // The Comp meter's reading while the dynamics stage reduces nothing.
    static constexpr float kCompMeterNeutral = 0.84f;

    // Pedal tone-filter circuit for a "Tone Type" item (TrebleBass1, MidCut, TrebleBass2,
    // TrebleBass3); any other value gives the first.
    static int32_t distToneTypeFor(uint32_t toneType);
    // The twelve CReverb::setParameters arguments (delay in samples, gain) of the left or right
    // reverb for a rate and a reverb time in seconds.
    std::array<double, 12> reverbDesign(bool right, int32_t rate, float reverbTime) const;

    CTarnwickVTwo();
    ~CTarnwickVTwo() override;
    CTarnwickVTwo(const CTarnwickVTwo&) = delete;
    CTarnwickVTwo& operator=(const CTarnwickVTwo&) = delete;

    // Leaves the effect as a new one with these control values starts: glides ended at their
    // targets; at a new rate the objects are made anew for it, once; at the same rate, once a
    // frame ran, they start again in place (what frames wrote cleared, the designs made again),
    // which allocates and frees nothing and cannot fail. False when the objects could not be
    // built for want of memory: the effect then passes its input until a later preparation
    // builds them.
    bool prepareForProcessing() override;
    bool processFrame(const float* inputs, float* outputs, uint32_t inputCount,
                      uint32_t outputCount) override;
    bool onControlChanged(int32_t controlID) override;
    bool initialize() override;
    bool onJoystickChanged(float a, float b, float c, float d, float ac, float bd) override;
    bool processInterleavedBuffer(const float* inputs, float* outputs, uint32_t inputCount,
                                  uint32_t outputCount, uint32_t sampleCount) override;
    bool processChannelBuffers(float** inputs, float** outputs, uint32_t channelCount,
                               uint32_t frameCount) override;
    bool onMidiNoteOn(uint32_t channel, uint32_t note, uint32_t velocity) override;
    bool onMidiNoteOff(uint32_t channel, uint32_t note, uint32_t velocity,
                       bool allNotesOff) override;
    bool onMidiModWheel(uint32_t channel, uint32_t value) override;
    bool onMidiPitchBend(uint32_t channel, int32_t value, float normalizedValue) override;
    bool onMidiReserved() override;
    bool onMidiMessage(uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2) override;
    // Builds the control list from the parameter table; a no-op once the list holds records.
    bool buildControlList() override;
    void handleMessage(int32_t code, ProcessMessage* message) override;
    bool collectLinkedControlUpdates(int32_t controlID, float plainValue, CControlUpdateNode** list,
                                     bool fromState) override;
    void* handleGuiMessage(GuiMessage* message) override;
    bool setAuxInputInfo(AuxInputInfo* info) override;
    uint32_t processFrameRun(const FrameRun& run) override;

    // Power and routing choices, as the list controls number their items.
    enum Power : uint32_t
    {
        kPowerOn = 0,
        kPowerMute = 1,
        kPowerEffects = 2,
        kPowerBypass = 3
    };
    enum StereoMono : uint32_t
    {
        kStereo = 0,
        kMono = 1
    };
    enum LeftRight : uint32_t
    {
        kLeft = 0,
        kRight = 1
    };
    enum FullEco : uint32_t
    {
        kFull = 0,
        kEco = 1
    };

    // Tone-stack circuit codes handed to the amplifier engines; fixed for the object's life.
    int32_t toneStackType() const { return m_nToneStackType; }
    int32_t ecoToneStackType1() const { return m_nEcoToneStackType1; }
    int32_t ecoToneStackType2() const { return m_nEcoToneStackType2; }

    IMidiEventList* midiEventList() const { return m_pMidiEventList; }

    // ---- Control and meter variables, in list order ----
    // Each is bound to its record of the control list (which points at it for the object's
    // life); controls change only through CPlugIn's set and smoothing operations, which then
    // call onControlChanged with the record's control ID.

    // Input, amplifier, cabinet and delay.
    uint32_t m_uStereoMono = 0;
    uint32_t m_uLeftRight = 0;
    float m_fTrim = 0;
    float m_fOverdrive = 0;
    float m_fGain = 0;
    float m_fVolume = 0;
    float m_fBass = 0;
    float m_fMids = 0;
    float m_fTreble = 0;
    float m_fSlopeShift = 0;
    float m_fPAPush = 0;
    uint32_t m_uCabSw = 0;
    uint32_t m_uCab = 0;
    uint32_t m_uMicrophone = 0;
    uint32_t m_uMicDistance = 0;
    uint32_t m_uMicPosition = 0;
    uint32_t m_uMicEnvironment = 0;
    uint32_t m_uSession = 0;
    uint32_t m_uVintMod = 0;
    float m_fCabVolL = 0;
    float m_fCabVolR = 0;
    uint32_t m_uVIEW = 0;
    float m_fWidth = 0;
    int32_t m_nIntSeedL = 0;
    int32_t m_nIntSeedR = 0;
    uint32_t m_ufulleco = 0;
    float m_fDelayMSec = 0;
    float m_fFeedback = 0;
    float m_fWetLevel = 0;
    uint32_t m_uDelayOffOn = 0;

    // Tremolo, chorus, amplifier model, dynamics and stage gains.
    uint32_t m_uTremoloOffOn = 0;
    float m_fModRate = 0;
    float m_fModDepth = 0;
    uint32_t m_uLFO_Waveform = 0;
    uint32_t m_uPower = 0;
    float m_fChorusRate_Hz = 0;
    float m_fChorusDepth = 0;
    float m_fChWetMix = 0;
    uint32_t m_uChLFOType = 0;
    uint32_t m_uChWideModeOFFON = 0;
    uint32_t m_uChorusOffOn = 0;
    double m_dBrightness = 0;
    uint32_t m_uNormalBright = 0;
    uint32_t m_uAmpModel = 0;
    float m_fChDelay = 0;
    float m_fInputGain_dB = 0;
    float m_fThreshold = 0;
    float m_fAttack_mSec = 0;
    float m_fRelease_mSec = 0;
    float m_fRatio = 0;
    float m_fOutputGain_dB = 0;
    float m_fKneeWidth = 0;
    uint32_t m_uProcessorType = 0;
    uint32_t m_uTimeConstant = 0;
    float m_fLG1 = 0;
    float m_fLG2 = 0;
    float m_fMG1 = 0;
    float m_fMG2 = 0;
    float m_fMG3 = 0;
    float m_fHG1 = 0;
    float m_fHG2 = 0;
    float m_fHG3 = 0;
    float m_fXG1 = 0;
    float m_fXG2 = 0;
    float m_fXG3 = 0;
    float m_fXG4 = 0;

    // Distortion, side chain, phaser and equaliser.
    float m_fDistGain = 0;
    float m_fDistTone = 0;
    float m_fDistVolume = 0;
    uint32_t m_uDistOffOn = 0;
    float m_fDistSlopeShift = 0;
    uint32_t m_uToneType = 0;
    float m_fCriticalFreq_Hz = 0;
    float m_fQ = 0;
    uint32_t m_uSCFilterOffOn = 0;
    uint32_t m_uSCInternal = 0;
    uint32_t m_uCompressorOffOn = 0;
    uint32_t m_uMeterLR = 0;
    float m_fPhModRate = 0;
    float m_fPhModDepth = 0;
    uint32_t m_uPhLFOWaveform = 0;
    uint32_t m_uPhWideModeOFFON = 0;
    float m_fPhFeedback = 0;
    uint32_t m_uPhaserOffOn = 0;
    float m_fPhaserWetDry = 0;
    float m_fLowerFreqMultiplier = 0;
    float m_fUpperFreqMultiplier = 0;
    float m_fPhSpread = 0;
    float m_fVolX01dB = 0;
    float m_fVolX02dB = 0;
    float m_fVolX03dB = 0;
    float m_fVolX04dB = 0;
    float m_fVolX05dB = 0;
    float m_fEQ5Gain = 0;
    uint32_t m_uEQ5OffOn = 0;
    uint32_t m_uEQ5PrePost = 0;

    // Flanger, vibrato, second delay and reverb.
    float m_fFlModRate = 0;
    float m_fFlDepth = 0;
    uint32_t m_uFlLFOType = 0;
    uint32_t m_uFlWideModeOFFON = 0;
    float m_fFlFeedback = 0;
    float m_fFlDelay = 0;
    uint32_t m_uFlangerOffOn = 0;
    float m_fChFeedback = 0;
    float m_fViModRate = 0;
    float m_fViDepth = 0;
    uint32_t m_uViLFOType = 0;
    uint32_t m_uViWideModeOFFON = 0;
    uint32_t m_uVibratoOffOn = 0;
    float m_fTDGain = 0;
    float m_fTDDelaymSec = 0;
    float m_fTDFeedback_pct = 0;
    float m_fTDWet_pct = 0;
    uint32_t m_uTDOffOn = 0;
    float m_fRevTime = 0;
    uint32_t m_uReverbOffOn = 0;
    float m_fRevWetLevel = 0;
    float m_fRevGain = 0;

    // Meters: written per frame, read by the wrapper after each block.
    float m_fMeterValueINL = 0.0f;
    float m_fMeterValueOUTL = 0.0f;
    float m_fMeterValueINR = 0.0f;
    float m_fMeterValueOUTR = 0.0f;
    float m_fMeterComp = 0.0f;

private:
    friend class CTarnwickVTwoProbe; // tests reach the owned objects through it

    static const ControlRow kControlRows[parameter_table::kControlCount];
    static const MeterRow kMeterRows[parameter_table::kMeterCount];
    static constexpr bool tableIsInListOrder();

    // Parameter table builders (parameter_table.cpp).
    void makeControlRecord(const ControlRow& row, int32_t listIndex, CControlRecord& record);
    void makeMeterRecord(const MeterRow& row, int32_t listIndex, CControlRecord& record);
    void writeFrameworkSettings();
    void fillJoystickRecords();
    void makePresets();

    // The per-frame chain (tarnwick_vtwo_chain.cpp), after the controls were polled and smoothed.
    struct Branches
    {
        double left = 0.0;
        double right = 0.0;
    };
    void bypassFrame(const float* inputs, float* outputs, uint32_t inputCount,
                     uint32_t outputCount);
    void silenceFrame(float* outputs, uint32_t outputCount);
    // The side chain's samples by frame of the frames being run; null without a side chain.
    struct SideChain
    {
        const float* left = nullptr;
        const float* right = nullptr;
    };
    static constexpr int kRunFrames = 256; // frames taken stage by stage at a time
    void passFrames(const FrameRun& run);
    void runFrames(const FrameRun& run, uint32_t first, int n);
    void runSignalChain(const float* inputs, float* outputs, uint32_t inputCount,
                        uint32_t outputCount);
    // The chain from the pedal to the tremolo over n frames, stage by stage.
    void runStages(Branches* b, int n, bool stereo, uint32_t inputCount, uint32_t outputCount,
                   const SideChain& side);
    void meterInputs(const float* inputs, uint32_t inputCount);
    template <class Step>
    void forEachBranch(Branches* b, int n, bool stereo, Step step);
    // A run's branches as one array per channel, and back; in mono the right takes the left.
    static void splitBranches(const Branches* b, int n, double* left, double* right);
    static void joinBranches(Branches* b, int n, bool stereo, const double* left,
                             const double* right);
    void runPedal(Branches* b, int n, bool stereo);
    // One channel's pedal stages, in signal order.
    struct PedalChain
    {
        CStageFilterC* inputStage;
        CDistClipStage* clip1;
        CDistGainFilter* gain;
        CDistClipStage* clip2;
        CStageFilterA* middleStage;
        CDistClipStage* clip3;
        CDistToneFilter* tone;
        CStageFilterB* volumeStage;
    };
    PedalChain pedalChain(bool right) const;
    template <int N>
    void runPedalStages(const std::array<PedalChain, N>& chains, Branches* b, int n);
    void runEqualiser(Branches* b, int n, bool stereo);
    void runModulation(Branches* b, int n, bool stereo);
    void runAmpEngine(Branches* b, int n, bool stereo, uint32_t inputCount, uint32_t outputCount);
    int channelMode(uint32_t inputCount) const;
    void runDelayAndReverb(Branches* b, int n, bool stereo);
    void runDynamics(Branches* b, int n, bool stereo, uint32_t inputCount, uint32_t outputCount,
                     const SideChain& side);
    // Frame i of runDynamics; the side chain's samples of that frame are side.left[i], side.right[i].
    void dynamicsStep(Branches& b, bool stereo, uint32_t inputCount, uint32_t outputCount,
                      const SideChain& side, int i);
    // The tremolo's gain for this frame, between 1 - depth and 1; advances its LFO.
    float calculateTremoloGain();
    void writeOutputs(const Branches& b, bool stereo, float* outputs, uint32_t inputCount,
                      uint32_t outputCount);

    // Construction and destruction of the owned objects (tarnwick_vtwo_setup.cpp).
    void makePedals();
    void makeEffects();
    void makeDelaysAndDynamics();
    void releaseDspObjects();

    // Steps shared by initialize and prepareForProcessing (tarnwick_vtwo_setup.cpp).
    void designPedalFilters(CDistToneFilter& tone, CDistGainFilter& gain, CStageFilterC& stageC,
                            CStageFilterA& stageA, CStageFilterB& stageB);
    void designPedals();
    void applyEqBandGains();
    void preparePhasers();
    void prepareModulatedDelays();
    void resetModulatedDelays();
    void prepareTremolo();
    void prepareDynamics();
    void setTDParameters();
    void setReverbParameters();
    void resetEngines(bool beforePreparation);
    void resetUnprepared();
    void openEqualiserWindows();
    void renewObjects();
    void restartObjects();
    void prepareEngines();
    void forwardToEngines(int32_t controlID);

    // Control reactions, by group (tarnwick_vtwo_controls.cpp).
    void reactToDynamics(int32_t controlID);
    void reactToPedalOrSideChain(int32_t controlID);
    void reactToEqualiserBand(int32_t controlID);
    void reactToEffect(int32_t controlID);
    void reactToTremolo(int32_t controlID);
    void reactToChorus(int32_t controlID);
    void reactToFlanger(int32_t controlID);
    void reactToVibrato(int32_t controlID);
    void reactToPhaser(int32_t controlID);
    void reactToTDDelay(int32_t controlID);
    void reactToReverbTime();

    IMidiEventList* m_pMidiEventList = nullptr; // the wrapper's; not owned

    CWaveTableLfo m_TremoloLfo; // has its 44100 Hz from construction on

    std::unique_ptr<CDistClipStage> m_pDistClip1L, m_pDistClip2L, m_pDistClip3L;
    std::unique_ptr<CDistToneFilter> m_pDistToneL;
    int32_t m_nDistToneType = 0;
    std::unique_ptr<CDistGainFilter> m_pDistGainL;
    std::unique_ptr<CStageFilterC> m_pDistStageCL;
    std::unique_ptr<CStageFilterA> m_pDistStageAL;
    std::unique_ptr<CStageFilterB> m_pDistStageBL;
    std::unique_ptr<CDistClipStage> m_pDistClip1R, m_pDistClip2R, m_pDistClip3R;
    std::unique_ptr<CDistToneFilter> m_pDistToneR;
    std::unique_ptr<CDistGainFilter> m_pDistGainR;
    std::unique_ptr<CStageFilterC> m_pDistStageCR;
    std::unique_ptr<CStageFilterA> m_pDistStageAR;
    std::unique_ptr<CStageFilterB> m_pDistStageBR;
    double m_dDistStageLevel[3] = {0.0, 0.0, 0.0};

    std::unique_ptr<CGraphicEQ5> m_pEQ5L, m_pEQ5R;
    float m_fEQ5BandGain[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::unique_ptr<CPhaser> m_pPhaserL, m_pPhaserR;
    std::unique_ptr<CModulatedDelay> m_pFlangerL, m_pFlangerR;
    std::unique_ptr<CModulatedDelay> m_pChorusL, m_pChorusR;
    std::unique_ptr<CModulatedDelay> m_pVibratoL, m_pVibratoR;
    std::unique_ptr<CAmpEngine> m_pAmpEngine;
    std::unique_ptr<CAmpEngineEco> m_pAmpEngineEco;

    const int32_t m_nToneStackType = 4;      // full engine
    const int32_t m_nEcoToneStackType1 = 15; // economy engine, second tone stack
    const int32_t m_nEcoToneStackType2 = 14; // economy engine, first tone stack

    std::unique_ptr<CStateVariableFilter> m_pSideChainFilterL, m_pSideChainFilterR;
    std::unique_ptr<CMultiTapDelay> m_pTDDelayL, m_pTDDelayR;
    // Comb delays (ms), comb gains (dB), all-pass delays (ms), all-pass gains (dB).
    double m_dReverbParams[12] = {26.83, 36.38, 39.83, 40.49, -3.0,  -4.0,
                                  -4.4,  -4.5,  2.5,   3.0,   -4.44, -4.44};
    std::unique_ptr<CReverb> m_pReverbL, m_pReverbR;
    // The reverb's output scale m_fRevScaleGain / (1 + 2 m_fRevScaleWet), for these two control
    // values (the chain recomputes it when they change).
    float m_fRevScaleGain = 0.0f, m_fRevScaleWet = 0.0f;
    double m_dRevScale = 0.0;
    std::unique_ptr<CDynamicsProcessor> m_pDynamicsL, m_pDynamicsR;

    // The rate of the last preparation.
    int32_t m_nPreparedRate = kBuildRate;
    // Every owned object exists: false only after a renewal ran out of memory.
    bool m_bObjectsBuilt = true;
    // A frame has run since the objects were made: their histories hold audio.
    bool m_bPlayedSinceRenewal = false;

    // Side-chain samples of the frame being processed (the wrapper's storage); valid only for
    // the frame for which setAuxInputInfo passed them.
    float* m_pAuxFrameValues = nullptr;
    bool m_bAuxValid = false;
    int32_t m_nAuxChannelCount = 0;
};
