// What the activation tests and the host-model benchmarks set, by control title and host
// (normalised) value: every effect on with values that make its history and phase audible, on
// each amplifier model and engine with the cabinet in, and the gliding controls.
#pragma once

#include <vector>

namespace activation_settings
{

struct Setting
{
    const char* name;
    double value; // normalised
};

// The effects' switches, on.
inline const std::vector<Setting>& effectSwitches()
{
    static const std::vector<Setting> settings = {
        {"Dist Off/On", 1.0},       {"EQ5 OffOn", 1.0},        {"Phaser OffOn", 1.0},
        {"Flanger OffOn", 1.0},     {"ChorusOffOn", 1.0},      {"Vibrato OffOn", 1.0},
        {"DelayOffOn", 1.0},        {"TD OffOn", 1.0},         {"Reverb Off/ON", 1.0},
        {"Compressor Off/On", 1.0}, {"SC Filter Off/On", 1.0}, {"TremoloOffOn", 1.0}};
    return settings;
}

// An amplifier model ("AmpModel", 0 .. 3) on the full or the economy engine, the cabinet in or
// bypassed ("CabSw" on).
struct Amplifier
{
    const char* name;
    int model;
    bool economy;
    bool cabinetBypassed;
};

// Every model on both engines with the cabinet in, and one with the cabinet bypassed.
inline const std::vector<Amplifier>& amplifiers()
{
    static const std::vector<Amplifier> rows = {{"LG2Amp full", 0, false, false},
                                                {"MG2Amp full", 1, false, false},
                                                {"HG2Amp full", 2, false, false},
                                                {"UHG2Amp full", 3, false, false},
                                                {"LG2Amp economy", 0, true, false},
                                                {"MG2Amp economy", 1, true, false},
                                                {"HG2Amp economy", 2, true, false},
                                                {"UHG2Amp economy", 3, true, false},
                                                {"UHG2Amp full, cabinet bypassed", 3, false, true}};
    return rows;
}

// The switches on, with values that make each effect's history and phase audible (delays short
// enough that their tails reach the blocks after an activation), on the amplifier given.
inline std::vector<Setting> everyEffectOn(const Amplifier& amplifier = amplifiers().front())
{
    std::vector<Setting> settings = effectSwitches();
    settings.insert(settings.end(), {{"AmpModel", amplifier.model / 3.0},
                                     {"FullEco", amplifier.economy ? 1.0 : 0.0},
                                     {"CabSw", amplifier.cabinetBypassed ? 1.0 : 0.0}});
    settings.insert(settings.end(), {{"Width", 0.5},
                                     {"Delay", 0.1},
                                     {"TD Delay mSec", 0.05},
                                     {"TD Feedback", 0.5},
                                     {"Reverb Time", 0.6},
                                     {"Rev Wet Level", 0.5},
                                     {"Threshold", 0.1},
                                     {"Ratio", 0.2},
                                     {"Flanger Feedback", 0.75},
                                     {"Chorus Feedback", 0.7},
                                     {"Phaser Intensity", 0.6},
                                     {"63", 0.75},
                                     {"Chorus Delay", 0.2},
                                     {"Flanger Delay", 0.3}});
    return settings;
}

// The gliding controls, each far from where everyEffectOn leaves it.
inline const std::vector<Setting>& glidesAway()
{
    static const std::vector<Setting> settings = {{"Chorus Depth", 0.95},
                                                  {"Chorus Delay", 0.9},
                                                  {"Flanger Depth", 0.05},
                                                  {"Flanger Delay", 0.9}};
    return settings;
}

} // namespace activation_settings
