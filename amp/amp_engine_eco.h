#pragma once

#include <array>
#include <complex>
#include <memory>

#include "amp/amp_engine_frames.h"
#include "amp/amp_engine_models.h"
#include "amp/amp_engine_setup.h"
#include "dsp/table_shaper.h"
#include "dsp/transfer_curves.h"

class CBrightFilterIIR;
class CCabinetSim;
class CCircuitFilterE;
class CCircuitFilterF;
class CDCBlocker;
class CHighGainShaper;
class CLowGainShaper;
class CMidGainShaper;
class CPowerAmpShaper;
class CStereoDelay;
class CToneStackIIR;
class CUltraGainShaper;

// The economy amplifier: the full engine's models, stage gains, stage order, power amp, cabinet,
// delay and output scaling on one channel (the left input), with IIR input, bright and tone
// filters; two tone stacks are mixed with the weights toneMixA and toneMixB. The mono result goes
// to both outputs, each with its own cabinet volume.
class CAmpEngineEco
{
public:
    using Stereo = std::complex<double>;

    explicit CAmpEngineEco(int sampleRate);
    ~CAmpEngineEco();
    CAmpEngineEco(const CAmpEngineEco&) = delete;
    CAmpEngineEco& operator=(const CAmpEngineEco&) = delete;

    void reset(int sampleRate, float paPush, unsigned ampModel, float gain, float treble,
               float mids, float bass, float slopeShift, int toneStackTypeA, int toneStackTypeB,
               float LG1, float LG2, float MG1, float MG2, float MG3, float HG1, float HG2,
               float HG3, float XG1, float XG2, float XG3, float XG4);
    // reset() less the designs that prepare() with the same controls makes again in full
    // (AmpEngineSetup::redesignedByPrepare): for a reset that such a prepare directly follows.
    void resetBeforePrepare(int sampleRate, float paPush, unsigned ampModel, float gain,
                            float treble, float mids, float bass, float slopeShift,
                            int toneStackTypeA, int toneStackTypeB, float LG1, float LG2, float MG1,
                            float MG2, float MG3, float HG1, float HG2, float HG3, float XG1,
                            float XG2, float XG3, float XG4);
    // Everything frames wrote back to its construction value (histories, convolution blocks and
    // rings, block positions, shaper and engine outputs), in place: a reset and a preparation
    // then leave the engine as a new one given the same calls. The delay line and the DC
    // blocker are cleared by reset, which a restart is always followed by.
    void restart();
    void prepare(int sampleRate, float paPush, unsigned ampModel, float gain, float treble,
                 float mids, float bass, float slopeShift, int toneStackTypeA, int toneStackTypeB,
                 float LG1, float LG2, float MG1, float MG2, float MG3, float HG1, float HG2,
                 float HG3, float XG1, float XG2, float XG3, float XG4, unsigned normalBright,
                 double brightness, unsigned cab, float delayMs, float feedbackPct, float wetPct);
    void onControlChanged(int sampleRate, int controlID, unsigned ampModel, unsigned normalBright,
                          double brightness, float gain, float treble, float mids, float bass,
                          float slopeShift, float paPush, unsigned cab, float delayMs,
                          float feedbackPct, float wetPct, int toneStackTypeA, int toneStackTypeB,
                          float LG1, float LG2, float MG1, float MG2, float MG3, float HG1,
                          float HG2, float HG3, float XG1, float XG2, float XG3, float XG4);
    // One frame from in[0]; numIn, channelMode and fullEco are not read.
    void processFrame(const float* in, float* out, unsigned numIn, unsigned numOut, int channelMode,
                      unsigned fullEco, unsigned ampModel, unsigned cabSwitch, float paPush,
                      float overdrive, float trim, unsigned vintageMod, unsigned delayOn,
                      float volume, float cabVolL, float cabVolR);
    // As count calls of processFrame with the same settings, frame by frame. in and out hold count
    // interleaved frames of two samples each (in[2 i], in[2 i + 1]); any count >= 0.
    void processFrames(const float* in, float* out, unsigned count, unsigned numIn, unsigned numOut,
                       int channelMode, unsigned fullEco, unsigned ampModel, unsigned cabSwitch,
                       float paPush, float overdrive, float trim, unsigned vintageMod,
                       unsigned delayOn, float volume, float cabVolL, float cabVolR);

    // (output, 0): the last frame's output before the cabinet volumes.
    Stereo getOutput() const { return Stereo(output, 0.0); }

    // Weights of the two tone stacks in the tone mix; the owner sets them.
    double toneMixA = 0.5;
    double toneMixB = 1.0;

private:
    using Shaper = CTableShaper<TransferCurves::kPoints>;
    using StageGainControls = std::array<float, AmpEngineModels::kStageGainCount>;

    struct ToneDesign
    {
        int sampleRate;
        int typeA;
        int typeB;
        AmpEngineSetup::ToneControls controls;
        bool sameKind(const ToneDesign& other) const
        {
            return typeA == other.typeA && typeB == other.typeB;
        }
    };

    void resetExcept(const AmpEngineSetup::RedesignedByPrepare& left, int sampleRate, float paPush,
                     unsigned ampModel, float gain, const ToneDesign& tones,
                     const StageGainControls& stageGains);
    void linkStages();
    void setStageGains(const StageGainControls& controls);
    void designInputFilter(const AmpEngineSetup::CircuitDesign& d);
    void designBrightFilter(const AmpEngineSetup::BrightDesign& d);
    void designToneStacks(const ToneDesign& d);
    void designInterStage(int index, const AmpEngineSetup::CircuitDesign& d);
    void designModel(unsigned ampModel, unsigned normalBright, double brightness, float gain);
    void resetCabinet(unsigned cabinetType);

    // Control changes hold their re-designs; the next frame or set-up applies them.
    void bindHeldDesigns();

    using RunSettings = AmpEngineFrames::ModelSettings;
    static constexpr unsigned kChunkFrames = AmpEngineFrames::kChunkFrames;

    void runChunk(const float* in, float* out, unsigned n, unsigned numOut, const RunSettings& s,
                  float cabVolL, float cabVolR);
    // The stage sequence, written once: Frames (one frame, or a chunk) applies each stage to
    // every frame it carries.
    template <class Frames>
    void runModel(Frames& frames, const RunSettings& s);
    template <class Frames>
    void runOutputStages(Frames& frames, const RunSettings& s);

    double toneMix();
    double runPowerAmp(double pre, float paPush);
    double runCabinetAndDelay(double p, unsigned cabSwitch, unsigned delayOn, float volume);
    void writeFrame(float* out, unsigned numOut, float cabVolL, float cabVolR) const;

    int sampleRate = 0;
    float paPushRoot = 1.0f;
    double input = 0.0;
    double output = 0.0;
    float baseGain[AmpEngineModels::kStageGainCount];
    double modelOutputGain[AmpEngineModels::kModelCount];
    double stageGain[AmpEngineModels::kStageGainCount];

    std::unique_ptr<CDCBlocker> dcBlocker;
    std::unique_ptr<CLowGainShaper> lowGainShapers[2];
    std::unique_ptr<CMidGainShaper> midGainShapers[3];
    std::unique_ptr<CHighGainShaper> highGainShapers[3];
    std::unique_ptr<CUltraGainShaper> ultraGainShapers[4];
    std::unique_ptr<CPowerAmpShaper> powerAmpShaper;
    std::unique_ptr<CCabinetSim> cabinet;
    std::unique_ptr<CToneStackIIR> toneStackA;
    std::unique_ptr<CToneStackIIR> toneStackB;
    std::unique_ptr<CBrightFilterIIR> brightFilter;
    std::unique_ptr<CCircuitFilterE> filterE;
    std::unique_ptr<CCircuitFilterF> filterF[2];
    std::unique_ptr<CStereoDelay> delay;

    // The shaper of each stage of each model, pointing into the owned arrays above.
    Shaper* stages[AmpEngineModels::kModelCount][AmpEngineModels::kMaxStages] = {};

    AmpEngineSetup::HeldDesigns<AmpEngineSetup::CircuitDesign, ToneDesign> held;

    // The chunk in flight: each stage's results replace its inputs.
    double frames[kChunkFrames] = {};
};
