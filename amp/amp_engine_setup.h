#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "amp/amp_engine_models.h"
#include "amp/cabinet_sim.h"
#include "dsp/stereo_delay.h"

// Set-up steps the full and the economy engine share.
namespace AmpEngineSetup
{

using StageGainControls = std::array<float, AmpEngineModels::kStageGainCount>;

// Creates each shaper of an array; curve 0 and output 0 are their construction state.
template <class T, size_t N>
void makeShapers(std::unique_ptr<T> (&shapers)[N])
{
    for (auto& shaper : shapers)
        shaper = std::make_unique<T>();
}

// Each shaper of an array back to its construction state (curve 0, output 0).
template <class T, size_t N>
void restartShapers(std::unique_ptr<T> (&shapers)[N])
{
    for (auto& shaper : shapers)
        shaper->reset();
}

// Stage i of a model uses curve kStageCurve[i] on each of its Channels shapers.
template <size_t Channels, class T, size_t N>
void selectStageCurves(std::unique_ptr<T> (&shapers)[N])
{
    for (size_t k = 0; k < N; ++k)
        shapers[k]->selectCurve(AmpEngineModels::kStageCurve[k / Channels]);
}

// A flat weighting window and unit gain over the whole impulse response.
template <class Filter>
void flatten(Filter& filter, int sampleRate)
{
    filter.setDecayRate(0.0, sampleRate);
    filter.irGain = 1.0;
    filter.updateImpulse();
}

// The reset designs that prepare() with the same controls makes again in full, so that a reset
// it directly follows may leave them out: the tone stacks, and for a model its input and bright
// filters and the inter-stage filters it uses (each type a model selects replaces the whole
// design, and prepare flattens what it designs). Nothing for a reset on its own.
struct RedesignedByPrepare
{
    bool toneStacks = false;
    bool inputAndBright = false;
    int interStages = 0; // inter-stage filters 0 .. interStages-1
};

inline RedesignedByPrepare redesignedByPrepare(unsigned ampModel)
{
    using namespace AmpEngineModels;
    if (!isModel(ampModel))
        return {true, false, 0};
    return {true, true, kLayouts[ampModel].stageCount - 2};
}

// The cabinet's tables mixed flat and at unit gain.
inline void resetCabinet(CCabinetSim& cabinet, unsigned cabinetType, int sampleRate)
{
    cabinet.selectCabinet(cabinetType, sampleRate);
    cabinet.setDecayRates(0.0, 0.0, 0.0, sampleRate);
    cabinet.gain1 = cabinet.gain2 = cabinet.gain3 = 1.0;
    cabinet.mixTables();
}

// Stage gain k: its base gain times its control.
inline void setStageGain(int k, const float* baseGain, const StageGainControls& controls,
                         double* stageGain)
{
    stageGain[k] = static_cast<double>(baseGain[k]) * controls[k];
}

inline void setStageGains(const float* baseGain, const StageGainControls& controls,
                          double* stageGain)
{
    for (int k = 0; k < AmpEngineModels::kStageGainCount; ++k)
        setStageGain(k, baseGain, controls, stageGain);
}

// What a control change re-designs in either engine.
enum class Reaction
{
    None,
    BrightFilter,
    ToneStack,
    PaPush,
    Cabinet,
    InputFilter,
    Delay,
    Model,
    StageGain,
};

inline Reaction reactionTo(int controlID)
{
    using namespace AmpEngineModels;
    switch (controlID)
    {
        case kIdGain:
        case kIdBrightness:
        case kIdNormalBright:
            return Reaction::BrightFilter;
        case kIdBass:
        case kIdMids:
        case kIdTreble:
        case kIdSlopeShift:
        case kIdToneSlope:
            return Reaction::ToneStack;
        case kIdPaPush:
            return Reaction::PaPush;
        case kIdCab:
            return Reaction::Cabinet;
        case kIdWidth:
        case kIdIntSeedL:
        case kIdIntSeedR:
            return Reaction::InputFilter;
        case kIdDelay:
        case kIdFeedback:
        case kIdWetLevel:
        case kIdDelayOffOn:
            return Reaction::Delay;
        case kIdAmpModel:
            return Reaction::Model;
        default:
            break;
    }
    if (controlID >= kIdFirstStageGain && controlID <= kIdLastStageGain)
        return Reaction::StageGain;
    return Reaction::None;
}

// Arguments of the re-designs an engine may hold; designs of the same kind (sameKind) overwrite
// everything an earlier one wrote.
struct DelayDesign
{
    float delayMs;
    float feedbackPct;
    float wetPct;
    bool sameKind(const DelayDesign&) const { return true; }
};

struct CabinetDesign
{
    int sampleRate;
    unsigned cab;
    bool sameKind(const CabinetDesign&) const { return true; }
};

struct BrightDesign
{
    int sampleRate;
    int type;
    double brightness;
    float gain;
    bool sameKind(const BrightDesign& other) const { return type == other.type; }
};

struct CircuitDesign
{
    int sampleRate;
    int type;
    bool sameKind(const CircuitDesign& other) const { return type == other.type; }
};

struct ToneControls
{
    float treble;
    float mids;
    float bass;
    float slopeShift;
};

// A re-design that a control change asks for, held until the engine next runs a frame or is set
// up: an engine that does not run does no design work, and repeated changes before a frame cost
// one design. Holding is exact: nothing runs the object in between, and a later design of the
// same kind leaves the state the two would have; one of another kind first lets the held one
// happen.
template <class Args>
class DeferredDesign
{
public:
    using Design = std::function<void(const Args&)>;

    DeferredDesign() = default;
    // The design keeps its owner's address: neither is copied or moved.
    DeferredDesign(const DeferredDesign&) = delete;
    DeferredDesign& operator=(const DeferredDesign&) = delete;

    // The re-design this holder stands for; set once, before the first hold.
    void bind(Design design) { design_ = std::move(design); }

    void hold(const Args& args)
    {
        if (pending_ && !args_.sameKind(args))
            design_(args_);
        args_ = args;
        pending_ = true;
    }

    void applyHeld()
    {
        if (!pending_)
            return;
        pending_ = false;
        design_(args_);
    }

private:
    Design design_;
    Args args_{};
    bool pending_ = false;
};

// Every re-design an engine holds, in the order they are applied, and whether any is pending.
// The engine binds each holder to its re-design once (bind, bindOutputs).
template <class InputArgs, class ToneArgs>
class HeldDesigns
{
public:
    DeferredDesign<InputArgs> input;
    DeferredDesign<BrightDesign> bright;
    DeferredDesign<ToneArgs> tone;
    DeferredDesign<CircuitDesign> interStage[2];
    DeferredDesign<CabinetDesign> cabinet;
    DeferredDesign<DelayDesign> delay;

    // The cabinet and delay designs, alike in both engines, on the objects the owner keeps.
    void bindOutputs(const std::unique_ptr<CCabinetSim>& cabinetSim,
                     const std::unique_ptr<CStereoDelay>& stereoDelay)
    {
        cabinet.bind([&cabinetSim](const CabinetDesign& d)
                     { cabinetSim->selectCabinet(d.cab, d.sampleRate); });
        delay.bind([&stereoDelay](const DelayDesign& d)
                   { stereoDelay->setParameters(d.delayMs, d.feedbackPct, d.wetPct); });
    }

    // Holds args in holder, one of the members above.
    template <class Args>
    void hold(DeferredDesign<Args>& holder, const Args& args)
    {
        holder.hold(args);
        pending_ = true;
    }

    void apply()
    {
        if (!pending_)
            return;
        pending_ = false;
        input.applyHeld();
        bright.applyHeld();
        tone.applyHeld();
        for (auto& held : interStage)
            held.applyHeld();
        cabinet.applyHeld();
        delay.applyHeld();
    }

private:
    bool pending_ = false;
};

// The control values a control change reads alike in both engines.
struct ControlValues
{
    int sampleRate;
    unsigned ampModel;
    unsigned normalBright;
    double brightness;
    float gain;
    float paPush;
    unsigned cab;
    float delayMs;
    float feedbackPct;
    float wetPct;
    StageGainControls stageGains;
};

// A control change in either engine: holds the re-designs it asks for in `held`, or sets the
// square root of PA Push or a stage gain at once. The tone stacks and the input filter differ
// between the engines: holdToneStack() and holdInputFilter() hold the engine's own, the latter
// for the current model. An unknown model re-designs nothing that depends on the model.
template <class Held, class HoldToneStack, class HoldInputFilter>
void reactToControl(int controlID, const ControlValues& c, Held& held, float& paPushRoot,
                    const float* baseGain, double* stageGain, HoldToneStack holdToneStack,
                    HoldInputFilter holdInputFilter)
{
    using namespace AmpEngineModels;
    const bool model = isModel(c.ampModel);
    switch (reactionTo(controlID))
    {
        case Reaction::BrightFilter:
            if (model)
                held.hold(held.bright, {c.sampleRate, brightType(c.ampModel, c.normalBright),
                                        c.brightness, c.gain});
            break;
        case Reaction::ToneStack:
            holdToneStack();
            break;
        case Reaction::PaPush:
            paPushRoot = std::sqrt(c.paPush);
            break;
        case Reaction::Cabinet:
            held.hold(held.cabinet, {c.sampleRate, c.cab});
            break;
        case Reaction::InputFilter:
            if (model)
                holdInputFilter();
            break;
        case Reaction::Delay:
            held.hold(held.delay, {c.delayMs, c.feedbackPct, c.wetPct});
            break;
        case Reaction::Model:
            // Separate objects: the order of these holds does not matter.
            if (model)
            {
                const ModelLayout& layout = kLayouts[c.ampModel];
                holdInputFilter();
                held.hold(held.bright, {c.sampleRate, brightType(c.ampModel, c.normalBright),
                                        c.brightness, c.gain});
                for (int i = 0; i < layout.stageCount - 2; ++i)
                    held.hold(held.interStage[i], {c.sampleRate, layout.interStageCircuit[i]});
            }
            break;
        case Reaction::StageGain:
            setStageGain(controlID - kIdFirstStageGain, baseGain, c.stageGains, stageGain);
            break;
        case Reaction::None:
            break;
    }
}

} // namespace AmpEngineSetup
