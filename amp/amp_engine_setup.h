#pragma once

#include <array>
#include <memory>

#include "amp/amp_engine_models.h"
#include "amp/cabinet_sim.h"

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

} // namespace AmpEngineSetup
