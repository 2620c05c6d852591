/*
 * Holds every control either amp engine reads, with their defaults, and wraps each engine's long
 * positional reset, prepare, onControlChanged and processFrame calls so a test passes one Controls
 * value. setUpEngine runs reset and then prepare, and changeControl delivers a single control id
 * afterwards. runFrame feeds one stereo frame and returns both output samples for bit-exact
 * comparison. The overloads for the two engines differ only in which fields they pass: the full
 * engine takes one tone stack type, width and seeds, while the economy engine takes two tone stack
 * types and neither width nor seeds. Noise supplies the same input sequence for the same seed.
 */
#pragma once

#include <array>
#include <complex>
#include <random>
#include <vector>

#include "amp/amp_engine.h"
#include "amp/amp_engine_eco.h"

// Every control either engine reads, at the parameter table's defaults, and the calls that hand
// them to an engine the way the product does.
namespace amp_engine_test
{

using Stereo = std::complex<double>;

// Fields above numOut go to reset, prepare or onControlChanged; numOut and the fields after it go
// to processFrame on every frame.
struct Controls
{
    int sampleRate = 44100;
    float paPush = 1.0f;
    unsigned ampModel = 0;
    float gain = 0.05f;
    float treble = 0.5f;
    float mids = 0.5f;
    float bass = 0.5f;
    float slopeShift = 1.0f;
    // Read only by the full engine; the two eco types are read only by the economy engine.
    int toneStackType = 4;
    int ecoToneStackTypeA = 14;
    int ecoToneStackTypeB = 15;
    // The seeds reach only the full engine; with width 0 the tests expect a seed change to leave
    // the output unchanged.
    int seedL = 245;
    int seedR = 155;
    float width = 0.0f;
    // LG1, LG2, MG1, MG2, MG3, HG1, HG2, HG3, XG1, XG2, XG3, XG4
    std::array<float, 12> stageGains = {1.33f, 1.33f, 1.0f, 1.0f, 1.0f, 1.0f,
                                        1.0f,  1.0f,  0.7f, 0.7f, 0.8f, 0.9f};
    // From here to wetPct, the values reach an engine only through prepare or onControlChanged,
    // never through reset.
    unsigned normalBright = 0;
    double brightness = 1.0;
    unsigned cab = 0;
    float delayMs = 40.0f;
    float feedbackPct = 25.0f;
    float wetPct = 30.0f;
    // Read by the frame.
    unsigned numOut = 2;
    // Passed per frame; the economy engine's tests expect its output not to depend on it.
    int channelMode = 2;
    unsigned fullEco = 0;
    unsigned cabSwitch = 0;
    float overdrive = 1.0f;
    float trim = 1.0f;
    unsigned vintageMod = 0;
    // Off by default; the ControlReach test turns the delay on with 3 ms before each run.
    unsigned delayOn = 0;
    float volume = 0.13f;
    float cabVolL = 1.0f;
    float cabVolR = 1.0f;
};

// Takes no cabinet, brightness or delay values, so after reset alone the engine picks those
// itself.
inline void resetEngine(CAmpEngine& e, const Controls& c)
{
    const auto& g = c.stageGains;
    e.reset(c.sampleRate, c.paPush, c.ampModel, c.gain, c.treble, c.mids, c.bass, c.slopeShift,
            c.toneStackType, c.seedL, c.seedR, c.width, g[0], g[1], g[2], g[3], g[4], g[5], g[6],
            g[7], g[8], g[9], g[10], g[11]);
}

// Takes everything reset does plus brightness, cabinet and delay settings.
inline void prepareEngine(CAmpEngine& e, const Controls& c)
{
    const auto& g = c.stageGains;
    e.prepare(c.sampleRate, c.paPush, c.ampModel, c.gain, c.treble, c.mids, c.bass, c.slopeShift,
              c.toneStackType, c.seedL, c.seedR, c.width, g[0], g[1], g[2], g[3], g[4], g[5], g[6],
              g[7], g[8], g[9], g[10], g[11], c.normalBright, c.brightness, c.cab, c.delayMs,
              c.feedbackPct, c.wetPct);
}

// Every value is passed on each call; the engine chooses from controlID which of them to read.
inline void changeControl(CAmpEngine& e, const Controls& c, int controlID)
{
    const auto& g = c.stageGains;
    e.onControlChanged(c.sampleRate, controlID, c.ampModel, c.normalBright, c.brightness, c.gain,
                       c.treble, c.mids, c.bass, c.slopeShift, c.paPush, c.cab, c.delayMs,
                       c.feedbackPct, c.wetPct, c.toneStackType, g[0], g[1], g[2], g[3], g[4], g[5],
                       g[6], g[7], g[8], g[9], g[10], g[11], c.width, c.seedL, c.seedR);
}

// Width goes to the full engine on every frame as well as through the controls.
inline std::array<float, 2> runFrame(CAmpEngine& e, const Controls& c, float left, float right)
{
    const float in[2] = {left, right};
    // Zeroed, so a slot the engine does not write reads 0.
    std::array<float, 2> out = {0.0f, 0.0f};
    e.processFrame(in, out.data(), 2, c.numOut, c.channelMode, c.fullEco, c.width, c.ampModel,
                   c.cabSwitch, c.paPush, c.overdrive, c.trim, c.vintageMod, c.delayOn, c.volume,
                   c.cabVolL, c.cabVolR);
    return out;
}

inline void resetEngine(CAmpEngineEco& e, const Controls& c)
{
    const auto& g = c.stageGains;
    e.reset(c.sampleRate, c.paPush, c.ampModel, c.gain, c.treble, c.mids, c.bass, c.slopeShift,
            c.ecoToneStackTypeA, c.ecoToneStackTypeB, g[0], g[1], g[2], g[3], g[4], g[5], g[6],
            g[7], g[8], g[9], g[10], g[11]);
}

inline void prepareEngine(CAmpEngineEco& e, const Controls& c)
{
    const auto& g = c.stageGains;
    e.prepare(c.sampleRate, c.paPush, c.ampModel, c.gain, c.treble, c.mids, c.bass, c.slopeShift,
              c.ecoToneStackTypeA, c.ecoToneStackTypeB, g[0], g[1], g[2], g[3], g[4], g[5], g[6],
              g[7], g[8], g[9], g[10], g[11], c.normalBright, c.brightness, c.cab, c.delayMs,
              c.feedbackPct, c.wetPct);
}

// Passes both eco tone stack types, with no width or seeds.
inline void changeControl(CAmpEngineEco& e, const Controls& c, int controlID)
{
    const auto& g = c.stageGains;
    e.onControlChanged(c.sampleRate, controlID, c.ampModel, c.normalBright, c.brightness, c.gain,
                       c.treble, c.mids, c.bass, c.slopeShift, c.paPush, c.cab, c.delayMs,
                       c.feedbackPct, c.wetPct, c.ecoToneStackTypeA, c.ecoToneStackTypeB, g[0],
                       g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11]);
}

inline std::array<float, 2> runFrame(CAmpEngineEco& e, const Controls& c, float left, float right)
{
    const float in[2] = {left, right};
    std::array<float, 2> out = {0.0f, 0.0f};
    // Same order as the full engine's call, without width.
    e.processFrame(in, out.data(), 2, c.numOut, c.channelMode, c.fullEco, c.ampModel, c.cabSwitch,
                   c.paPush, c.overdrive, c.trim, c.vintageMod, c.delayOn, c.volume, c.cabVolL,
                   c.cabVolR);
    return out;
}

// The product's sequence: construction, reset, prepare.
template <class Engine>
void setUpEngine(Engine& e, const Controls& c)
{
    // Reset must come before prepare; prepare sets the values reset does not take.
    resetEngine(e, c);
    prepareEngine(e, c);
}

// Uniform noise in [-amplitude, amplitude), the same sequence for the same seed.
class Noise
{
public:
    // uniform_real_distribution draws from [-amplitude, amplitude); the default seed 99 makes
    // every Noise built the same way repeat the same sequence.
    explicit Noise(float amplitude, unsigned seed = 99) : rng_(seed), dist_(-amplitude, amplitude)
    {
    }
    float operator()() { return dist_(rng_); }

private:
    std::mt19937 rng_;
    std::uniform_real_distribution<float> dist_;
};

} // namespace amp_engine_test
