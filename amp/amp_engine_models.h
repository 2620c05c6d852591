// Set-up shared by the full and the economy amplifier engine: the four amplifier models, their
// stage gains and the circuit codes each model selects, and the control IDs the engines react to.
#pragma once

#include <cfloat>
#include <cmath>

namespace AmpEngineModels
{

constexpr unsigned kModelCount = 4; // "LG2Amp", "MG2Amp", "HG2Amp", "UHG2Amp"
constexpr int kMaxStages = 4;
constexpr int kStageGainCount = 12;

// Fixed factor of each stage; the "Gains" page controls (IDs 130 to 141) multiply them.
constexpr float kBaseGain[kStageGainCount] = {0.75f, 4.0f, 1.0f,  4.0f, 6.0f, 1.35f,
                                              4.0f,  6.0f, 1.15f, 8.0f, 8.0f, 8.0f};
// Output factor per model.
constexpr double kModelOutputGain[kModelCount] = {4.0, 1.5, 1.5, 1.0};
// Shaper curve of stage 1 to 4, the same in every model that has the stage.
constexpr int kStageCurve[kMaxStages] = {0, 1, 2, 0};
// The inter-stage filters run no circuit; their designs of the engines' reset.
constexpr int kNoCircuit = -1;

struct ModelLayout
{
    int stageCount;
    int firstStageGain;       // index of stage 1's gain; stage i uses firstStageGain + i
    int inputFilterType;      // D type (full engine) or E type (economy engine)
    int interStageCircuit[2]; // before stage 3 and before stage 4
    int brightGroup;          // bright type = 2 * group, plus 1 for "Normal"
};

constexpr ModelLayout kLayouts[kModelCount] = {
    {2, 0, 0, {kNoCircuit, kNoCircuit}, 0},
    {3, 2, 1, {0, kNoCircuit}, 0},
    {3, 5, 2, {1, kNoCircuit}, 1},
    {4, 8, 3, {1, 2}, 2},
};

// Designs of the engines' reset, until prepare picks the model's: the "UHG2Amp" input filter,
// the "HG2Amp" "Normal" bright network and the "UHG2Amp" inter-stage circuits.
constexpr int kResetInputFilterType = 3;
constexpr int kResetBrightType = 3;
constexpr int kResetInterStageCircuit[2] = {1, 2};

// The DC blocker between preamp and power amp, and the cabinet the reset picks per model.
constexpr double kDcBlockerHz = 5.0;
inline unsigned resetCabinet(unsigned ampModel)
{
    return ampModel <= 1 ? 1u : 0u;
}

// Set-up calls with a rate of 0 or below are refused whole: they change nothing.
inline bool isValidRate(int sampleRate)
{
    return sampleRate > 0;
}

inline bool isModel(unsigned ampModel)
{
    return ampModel < kModelCount;
}

// NormalBright: 0 "Normal", 1 "Bright".
inline int brightType(unsigned ampModel, unsigned normalBright)
{
    return 2 * kLayouts[ampModel].brightGroup + (normalBright == 0 ? 1 : 0);
}

// Inputs below this magnitude enter the chain as silence.
constexpr double kInputGate = 1e-12;

// A channel's input sample before the trim: silence below the gate, and for a non-finite value.
inline double gatedInput(double x)
{
    const double a = std::fabs(x);
    return (a >= kInputGate && a <= DBL_MAX) ? x : 0.0;
}

// One output sample: the engine's output rounded to single precision times the cabinet volume, a
// single-precision product. A result below the normal range leaves as 0, one beyond it as the
// largest float, so no subnormal, infinite or NaN value reaches the host.
inline float outputSample(double output, float cabVol)
{
    if (!(std::fabs(output) <= FLT_MAX))
        output = std::isnan(output) ? 0.0 : std::copysign(static_cast<double>(FLT_MAX), output);
    const float y = static_cast<float>(output) * cabVol;
    if (!(std::fabs(y) >= FLT_MIN))
        return 0.0f;
    return std::fabs(y) <= FLT_MAX ? y : std::copysign(FLT_MAX, y);
}

// Control IDs of the parameter table that the engines react to.
enum ControlId : int
{
    kIdGain = 6,
    kIdBass = 10,
    kIdMids = 11,
    kIdTreble = 12,
    kIdSlopeShift = 13,
    kIdPaPush = 17,
    kIdCab = 19,
    kIdWidth = 30,
    kIdIntSeedL = 31,
    kIdIntSeedR = 32,
    kIdDelay = 34,
    kIdFeedback = 35,
    kIdWetLevel = 36,
    kIdDelayOffOn = 37,
    kIdToneSlope = 41, // no control carries it; re-designs the tone stack like SlopeShift
    kIdBrightness = 116,
    kIdNormalBright = 117,
    kIdAmpModel = 118,
    kIdFirstStageGain = 130, // LG1; XG4 is 141
    kIdLastStageGain = 141,
};

} // namespace AmpEngineModels
