#pragma once

#include <array>
#include <complex>
#include <memory>

#include "amp/amp_engine_frames.h"
#include "amp/amp_engine_models.h"
#include "amp/amp_engine_setup.h"
#include "dsp/table_shaper.h"
#include "dsp/transfer_curves.h"

class CBrightFilter;
class CCabinetSim;
class CCircuitFilterC;
class CCircuitFilterD;
class CDCBlockerStereo;
class CHighGainShaper;
class CLowGainShaper;
class CMidGainShaper;
class CPowerAmpShaper;
class CStereoDelay;
class CToneStack;
class CUltraGainShaper;

// The full-quality amplifier: per channel an input filter and two to four table waveshaper stages
// with the bright filter, the tone stack and the inter-stage filters between them (all circuit
// filters as long convolutions), then a DC blocker, the power-amp shapers, the cabinet and the
// stereo delay. Carries a stereo sample as a complex value (left real, right imaginary).
//
// Every operation receives the control values it needs; the engine keeps only what it derives
// from them. Set-up operations allocate nothing; processFrame and processFrames do no design
// work.
class CAmpEngine
{
public:
    using Stereo = std::complex<double>;

    explicit CAmpEngine(int sampleRate);
    ~CAmpEngine();
    CAmpEngine(const CAmpEngine&) = delete;
    CAmpEngine& operator=(const CAmpEngine&) = delete;

    // Starting state and default designs; the cabinet follows ampModel, not the Cab control.
    void reset(int sampleRate, float paPush, unsigned ampModel, float gain, float treble,
               float mids, float bass, float slopeShift, int toneStackType, int seedL, int seedR,
               float width, float LG1, float LG2, float MG1, float MG2, float MG3, float HG1,
               float HG2, float HG3, float XG1, float XG2, float XG3, float XG4);
    // reset() less the designs that prepare() with the same controls makes again in full
    // (AmpEngineSetup::redesignedByPrepare): for a reset that such a prepare directly follows.
    void resetBeforePrepare(int sampleRate, float paPush, unsigned ampModel, float gain,
                            float treble, float mids, float bass, float slopeShift,
                            int toneStackType, int seedL, int seedR, float width, float LG1,
                            float LG2, float MG1, float MG2, float MG3, float HG1, float HG2,
                            float HG3, float XG1, float XG2, float XG3, float XG4);
    // Everything frames wrote back to its construction value (histories, convolution blocks and
    // rings, block positions, shaper and engine outputs), in place: a reset and a preparation
    // then leave the engine as a new one given the same calls. The delay line and the DC
    // blocker are cleared by reset, which a restart is always followed by.
    void restart();
    // Designs every stage for the rate and the current controls.
    void prepare(int sampleRate, float paPush, unsigned ampModel, float gain, float treble,
                 float mids, float bass, float slopeShift, int toneStackType, int seedL, int seedR,
                 float width, float LG1, float LG2, float MG1, float MG2, float MG3, float HG1,
                 float HG2, float HG3, float XG1, float XG2, float XG3, float XG4,
                 unsigned normalBright, double brightness, unsigned cab, float delayMs,
                 float feedbackPct, float wetPct);
    // Re-designs only what the control with that ID affects; other IDs change nothing.
    void onControlChanged(int sampleRate, int controlID, unsigned ampModel, unsigned normalBright,
                          double brightness, float gain, float treble, float mids, float bass,
                          float slopeShift, float paPush, unsigned cab, float delayMs,
                          float feedbackPct, float wetPct, int toneStackType, float LG1, float LG2,
                          float MG1, float MG2, float MG3, float HG1, float HG2, float HG3,
                          float XG1, float XG2, float XG3, float XG4, float width, int seedL,
                          int seedR);
    // One frame: in[0], in[1] by channelMode; writes out[0], and out[1] when numOut is 2.
    void processFrame(const float* in, float* out, unsigned numIn, unsigned numOut, int channelMode,
                      unsigned fullEco, float width, unsigned ampModel, unsigned cabSwitch,
                      float paPush, float overdrive, float trim, unsigned vintageMod,
                      unsigned delayOn, float volume, float cabVolL, float cabVolR);
    // As count calls of processFrame with the same settings, frame by frame. in and out hold count
    // interleaved frames of two samples each (in[2 i], in[2 i + 1]); any count >= 0.
    void processFrames(const float* in, float* out, unsigned count, unsigned numIn, unsigned numOut,
                       int channelMode, unsigned fullEco, float width, unsigned ampModel,
                       unsigned cabSwitch, float paPush, float overdrive, float trim,
                       unsigned vintageMod, unsigned delayOn, float volume, float cabVolL,
                       float cabVolR);

    // The last frame's output before the cabinet volumes.
    Stereo getOutput() const { return output; }

private:
    using Shaper = CTableShaper<TransferCurves::kPoints>;
    using StageGainControls = std::array<float, AmpEngineModels::kStageGainCount>;

    // Left and right shaper of each stage of each model, pointing into the owned arrays below.
    struct StageShapers
    {
        Shaper* channel[2];
    };

    // Arguments of the input pair's design (the bright, tone and circuit ones are shared).
    struct InputDesign
    {
        int sampleRate;
        int type;
        float width;
        int seedL;
        int seedR;
        bool sameKind(const InputDesign& other) const { return type == other.type; }
    };
    struct ToneDesign
    {
        int sampleRate;
        int type;
        AmpEngineSetup::ToneControls controls;
        bool sameKind(const ToneDesign& other) const { return type == other.type; }
    };

    void resetExcept(const AmpEngineSetup::RedesignedByPrepare& left, int sampleRate, float paPush,
                     unsigned ampModel, float gain, const ToneDesign& tone, int seedL, int seedR,
                     float width, const StageGainControls& stageGains);
    void linkStages();
    void setStageGains(const StageGainControls& controls);
    void designInputFilters(const InputDesign& d);
    void designBrightFilter(const AmpEngineSetup::BrightDesign& d);
    void designToneStack(const ToneDesign& d);
    void designInterStage(int index, const AmpEngineSetup::CircuitDesign& d);
    void designModel(unsigned ampModel, unsigned normalBright, double brightness, float gain,
                     float width, int seedL, int seedR);
    void resetCabinet(unsigned cabinetType);

    // Control changes hold their re-designs; the next frame or set-up applies them.
    void bindHeldDesigns();
    void holdInputFilters(const InputDesign& d);

    // The settings the model's chain reads, constant over a run of frames.
    struct RunSettings : AmpEngineFrames::ModelSettings
    {
        unsigned fullEco;
        float width;
    };
    static constexpr unsigned kChunkFrames = AmpEngineFrames::kChunkFrames;

    void beginRun(float width, int channelMode);
    void runChunk(const float* in, float* out, unsigned n, unsigned numOut, int channelMode,
                  const RunSettings& s, float cabVolL, float cabVolR);
    // The stage sequence, written once: Frames (one frame, or a chunk) applies each stage to
    // every frame it carries.
    template <class Frames>
    void runModel(Frames& frames, const RunSettings& s);
    template <class Frames>
    void runOutputStages(Frames& frames, const RunSettings& s);

    void readInput(const float* in, int channelMode);
    bool inputFilterIsConvolution(unsigned fullEco, float width) const;
    Stereo runFirstStage(const StageShapers& stage, const Stereo& x, double drive, float trim,
                         bool convolution);
    Stereo runStage(const StageShapers& stage, const Stereo& x, double gain);
    Stereo runBrightFilter(const Stereo& x, unsigned fullEco);
    Stereo runToneStack(const Stereo& x, unsigned fullEco);
    Stereo runInterStage(int index, const Stereo& x, unsigned fullEco);
    Stereo runPowerAmp(const Stereo& pre, float paPush);
    void writeFrame(float* out, unsigned numOut, float cabVolL, float cabVolR) const;

    int sampleRate = 0;
    float paPushRoot = 1.0f;
    int stereo = 0;
    Stereo input{};
    Stereo output{};
    bool outputIsMono = false; // `output` came from a frame run in mono
    float baseGain[AmpEngineModels::kStageGainCount];
    double modelOutputGain[AmpEngineModels::kModelCount];
    double stageGain[AmpEngineModels::kStageGainCount];

    std::unique_ptr<CDCBlockerStereo> dcBlocker;
    std::unique_ptr<CLowGainShaper> lowGainShapers[4];
    std::unique_ptr<CMidGainShaper> midGainShapers[6];
    std::unique_ptr<CHighGainShaper> highGainShapers[6];
    std::unique_ptr<CUltraGainShaper> ultraGainShapers[8];
    std::unique_ptr<CPowerAmpShaper> powerAmpShapers[2];
    std::unique_ptr<CCabinetSim> cabinet;
    std::unique_ptr<CToneStack> toneStack;
    std::unique_ptr<CBrightFilter> brightFilter;
    std::unique_ptr<CCircuitFilterD> filterD[2];
    std::unique_ptr<CCircuitFilterC> filterC[2];
    std::unique_ptr<CStereoDelay> delay;

    StageShapers stages[AmpEngineModels::kModelCount][AmpEngineModels::kMaxStages] = {};

    AmpEngineSetup::HeldDesigns<InputDesign, ToneDesign> held;

    // The chunk in flight: each stage's results replace its inputs.
    Stereo frames[kChunkFrames] = {};
};
