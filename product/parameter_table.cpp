// The product's parameter table: one row per control in list order, then the meters. The list
// index is also the host parameter ID and the editor's control tag, so rows never move; the
// control IDs are what onControlChanged switches on.
//
// Columns: list index, control ID, bound member (its type is the record's data type), display
// name, units, min, max, default, flags (host taper, smoothing, a preset-0 value other than the
// default), list items (list controls only; the item at position k is value k).

#include "product/tarnwick_vtwo.h"

using namespace parameter_table;

// Pairs the member pointer with its name as text, so V(m_fGain) yields
// ControlBinding(&CTarnwickVTwo::m_fGain, "m_fGain"). makeControlRecord switches on the binding's
// dataType to pick the member pointer of that type, and the name becomes the record's
// variableName.
#define V(member) ControlBinding(&CTarnwickVTwo::member, #member)
// Expands to two initializers, the member pointer and its name, which fill a MeterRow's variable
// and variableName in that order. makeMeterRecord assigns 0.0f through the pointer and takes its
// address.
#define M(member) &CTarnwickVTwo::member, #member

// clang-format off
constexpr ControlRow CTarnwickVTwo::kControlRows[kControlCount] = {
// index   ID  variable                   display name         units      min     max      default flags               items
    {  0,   0, V(m_uStereoMono),          "StereoMono",        "",        0.0f,   1.0f,    0.0,    kLinear,            "Stereo,Mono"},
    {  1,   1, V(m_uLeftRight),           "LeftRight",         "",        0.0f,   1.0f,    0.0,    kLinear,            "Left,Right"},
    {  2,   2, V(m_fTrim),                "Trim",              "",        0.25f,  4.0f,    1.0,    kVoltOctave,        nullptr},
    {  3,   3, V(m_fOverdrive),           "Overdrive",         "",        1.0f,   2.0f,    1.0,    kLinear,            nullptr},
    {  4,   6, V(m_fGain),                "Gain",              "",        0.005f, 1.0f,    0.05,   kVoltOctave,        nullptr},
    {  5,   8, V(m_fVolume),              "Volume",            "",        0.05f,  1.0f,    0.13,   kVoltOctave,        nullptr},
    {  6,  10, V(m_fBass),                "Bass",              "",        0.01f,  1.0f,    0.5,    kLinear,            nullptr},
    {  7,  11, V(m_fMids),                "Mids",              "",        0.01f,  1.0f,    0.5,    kLinear,            nullptr},
    {  8,  12, V(m_fTreble),              "Treble",            "",        0.01f,  1.0f,    0.5,    kLinear,            nullptr},
    {  9,  13, V(m_fSlopeShift),          "SlopeShift",        "",        0.25f,  4.0f,    1.0,    kVoltOctave,        nullptr},
    { 10,  17, V(m_fPAPush),              "PA Push",           "",        0.5f,   2.0f,    1.0,    kLinear,            nullptr},
    { 11,  18, V(m_uCabSw),               "CabSw",             "",        0.0f,   1.0f,    0.0,    kLinear,            "OFF,ON"},
    { 12,  19, V(m_uCab),                 "Cab",               "",        0.0f,   8.0f,    0.0,    kLinear,            "Cab1,Cab2,Cab3,Cab4,Cab5,Cab6,Cab7,Cab8,Cab9"},
    { 13,  20, V(m_uMicrophone),          "Microphone",        "",        0.0f,   3.0f,    0.0,    kLinear,            "AKGP420,SM57,SM58,R122MKII"},
    { 14,  21, V(m_uMicDistance),         "MicDistance",       "",        0.0f,   2.0f,    0.0,    kLinear,            "Dist0,Dist1,Dist2"},
    { 15,  22, V(m_uMicPosition),         "MicPosition",       "",        0.0f,   2.0f,    0.0,    kLinear,            "Axis,OffL,OffR"},
    { 16,  23, V(m_uMicEnvironment),      "MicEnvironment",    "",        0.0f,   1.0f,    0.0,    kLinear,            "Stand,GRF"},
    { 17,  24, V(m_uSession),             "Session",           "",        0.0f,   1.0f,    0.0,    kLinear,            "Session1,Session2"},
    { 18,  25, V(m_uVintMod),             "VintMod",           "",        0.0f,   1.0f,    0.0,    kLinear,            "OFF,ON"},
    { 19,  27, V(m_fCabVolL),             "CabVolL",           "",        0.0f,   3.0f,    1.0,    kLinear,            nullptr},
    { 20,  28, V(m_fCabVolR),             "CabVolR",           "",        0.0f,   3.0f,    1.0,    kLinear,            nullptr},
    { 21,  29, V(m_uVIEW),                "VIEW",              "",        0.0f,   16.0f,   0.0,    kLinear,            "Main,Power,Distortion,EQ5,Phazer,Flanger,Chorus,Vibrato,BrightSw,Modern,Delay,Cabinet,Reverb,Comp,Tremolo,Gains,About"},
    { 22,  30, V(m_fWidth),               "Width",             "",        0.0f,   0.65f,   0.0,    kLinear,            nullptr},
    { 23,  31, V(m_nIntSeedL),            "IntSeedL",          "",        201.0f, 300.0f,  245.0,  kLinear,            nullptr},
    { 24,  32, V(m_nIntSeedR),            "IntSeedR",          "",        101.0f, 200.0f,  155.0,  kLinear,            nullptr},
    { 25,  33, V(m_ufulleco),             "FullEco",           "",        0.0f,   1.0f,    0.0,    kLinear,            "Full,Eco"},
    { 26,  34, V(m_fDelayMSec),           "Delay",             "msec",    1.0f,   1000.0f, 40.0,   kVoltOctave,        nullptr},
    { 27,  35, V(m_fFeedback),            "Feedback",          "Percent", -99.0f, 99.0f,   25.0,   preset0(24.999992), nullptr},
    { 28,  36, V(m_fWetLevel),            "WetLevel",          "Percent", 0.0f,   99.0f,   30.0,   kLinear,            nullptr},
    { 29,  37, V(m_uDelayOffOn),          "DelayOffOn",        "",        0.0f,   1.0f,    0.0,    kLinear,            "OFF,ON"},
    { 30,  38, V(m_uTremoloOffOn),        "TremoloOffOn",      "",        0.0f,   1.0f,    0.0,    kLinear,            "OFF,ON"},
    { 31,  39, V(m_fModRate),             "ModRate",           "Hz",      0.02f,  25.0f,   5.0,    kVoltOctave,        nullptr},
    { 32, 100, V(m_fModDepth),            "ModDepth",          "%",       0.0f,   100.0f,  25.0,   kLinear,            nullptr},
    { 33, 101, V(m_uLFO_Waveform),        "LFOWaveform",       "",        0.0f,   3.0f,    0.0,    kLinear,            "sine,saw,tri,square"},
    { 34, 104, V(m_uPower),               "Power",             "",        0.0f,   3.0f,    0.0,    kLinear,            "On,Mute,Effects,Bypass"},
    { 35, 110, V(m_fChorusRate_Hz),       "Chorus Rate",       "Hz",      0.02f,  1.25f,   0.18,   kLinear,            nullptr},
    { 36, 111, V(m_fChorusDepth),         "Chorus Depth",      "%",       0.0f,   100.0f,  50.0,   kSmoothed,          nullptr},
    { 37, 112, V(m_fChWetMix),            "Ch Wet Dry Mix",    "%",       25.0f,  75.0f,   50.0,   kLinear,            nullptr},
    { 38, 113, V(m_uChLFOType),           "Chorus LFO Type",   "",        0.0f,   1.0f,    0.0,    kLinear,            "Sin,Tri"},
    { 39, 114, V(m_uChWideModeOFFON),     "Ch Wide Mode",      "",        0.0f,   1.0f,    0.0,    kLinear,            "OFF,ON"},
    { 40, 115, V(m_uChorusOffOn),         "ChorusOffOn",       "",        0.0f,   1.0f,    0.0,    kLinear,            "OFF,ON"},
    { 41, 116, V(m_dBrightness),          "Brightness",        "",        0.5f,   2.0f,    1.0,    kVoltOctave,        nullptr},
    { 42, 117, V(m_uNormalBright),        "NormalBright",      "",        0.0f,   1.0f,    0.0,    kLinear,            "Normal,Bright"},
    { 43, 118, V(m_uAmpModel),            "AmpModel",          "",        0.0f,   3.0f,    0.0,    kLinear,            "LG2Amp,MG2Amp,HG2Amp,UHG2Amp"},
    { 44, 119, V(m_fChDelay),             "Chorus Delay",      "mSec",    0.0f,   30.0f,   0.0,    kSmoothed,          nullptr},
    { 45, 120, V(m_fInputGain_dB),        "Det Gain",          "dB",      -18.0f, 18.0f,   0.0,    kLinear,            nullptr},
    { 46, 121, V(m_fThreshold),           "Threshold",         "dB",      -60.0f, 0.0f,    0.0,    kLinear,            nullptr},
    { 47, 122, V(m_fAttack_mSec),         "Attack Time",       "mSec",    1.0f,   300.0f,  20.0,   kLinear,            nullptr},
    { 48, 123, V(m_fRelease_mSec),        "Release Time",      "mSec",    20.0f,  5000.0f, 1000.0, kLinear,            nullptr},
    { 49, 124, V(m_fRatio),               "Ratio",             "",        1.0f,   20.0f,   1.0,    kLinear,            nullptr},
    { 50, 125, V(m_fOutputGain_dB),       "OutputGain",        "dB",      0.0f,   20.0f,   0.0,    kLinear,            nullptr},
    { 51, 126, V(m_fKneeWidth),           "Knee Width",        "dB",      0.0f,   20.0f,   0.0,    kLinear,            nullptr},
    { 52, 127, V(m_uProcessorType),       "Processor",         "",        0.0f,   3.0f,    0.0,    kLinear,            "COMP,LIMIT,EXPAND,GATE"},
    { 53, 128, V(m_uTimeConstant),        "Time Constant",     "",        0.0f,   1.0f,    0.0,    kLinear,            "Digital,Analog"},
    { 54, 130, V(m_fLG1),                 "LG1",               "",        0.0f,   2.0f,    1.33,   kLinear,            nullptr},
    { 55, 131, V(m_fLG2),                 "LG2",               "",        0.0f,   2.0f,    1.33,   kLinear,            nullptr},
    { 56, 132, V(m_fMG1),                 "MG1",               "",        0.0f,   1.5f,    1.0,    kLinear,            nullptr},
    { 57, 133, V(m_fMG2),                 "MG2",               "",        0.0f,   1.5f,    1.0,    kLinear,            nullptr},
    { 58, 134, V(m_fMG3),                 "MG3",               "",        0.0f,   1.3333f, 1.0,    kLinear,            nullptr},
    { 59, 135, V(m_fHG1),                 "HG1",               "",        0.0f,   1.0f,    1.0,    kLinear,            nullptr},
    { 60, 136, V(m_fHG2),                 "HG2",               "",        0.0f,   1.75f,   1.0,    kLinear,            nullptr},
    { 61, 137, V(m_fHG3),                 "HG3",               "",        0.0f,   1.3333f, 1.0,    kLinear,            nullptr},
    { 62, 138, V(m_fXG1),                 "XG1",               "",        0.0f,   1.2f,    0.7,    kLinear,            nullptr},
    { 63, 139, V(m_fXG2),                 "XG2",               "",        0.0f,   1.0f,    0.7,    kLinear,            nullptr},
    { 64, 140, V(m_fXG3),                 "XG3",               "",        0.0f,   1.0f,    0.8,    kLinear,            nullptr},
    { 65, 141, V(m_fXG4),                 "XG4",               "",        0.0f,   1.0f,    0.9,    kLinear,            nullptr},
    { 66, 142, V(m_fDistGain),            "Dist Gain",         "",        0.002f, 1.0f,    0.05,   kVoltOctave,        nullptr},
    { 67, 143, V(m_fDistTone),            "Dist Tone",         "",        0.06f,  1.0f,    0.5,    kLinear,            nullptr},
    { 68, 144, V(m_fDistVolume),          "Dist Volume",       "",        0.01f,  2.0f,    0.25,   kVoltOctave,        nullptr},
    { 69, 145, V(m_uDistOffOn),           "Dist Off/On",       "",        0.0f,   1.0f,    0.0,    kLinear,            "OFF,ON"},
    { 70, 146, V(m_fDistSlopeShift),      "Dist SlopeShift",   "",        0.25f,  4.0f,    1.0,    kVoltOctave,        nullptr},
    { 71, 147, V(m_uToneType),            "Tone Type",         "",        0.0f,   3.0f,    0.0,    kLinear,            "TrebleBass1,MidCut,TrebleBass2,TrebleBass3"},
    { 72, 150, V(m_fCriticalFreq_Hz),     "Critical Freq",     "Hz",      20.0f,  1000.0f, 500.0,  kLinear,            nullptr},
    { 73, 151, V(m_fQ),                   "Q",                 "",        0.5f,   10.0f,   0.5,    kLinear,            nullptr},
    { 74, 152, V(m_uSCFilterOffOn),       "SC Filter Off/On",  "",        0.0f,   1.0f,    0.0,    kLinear,            "OFF,ON"},
    { 75, 153, V(m_uSCInternal),          "Signal Source",     "",        0.0f,   1.0f,    0.0,    kLinear,            "Internal,SideChain"},
    { 76, 154, V(m_uCompressorOffOn),     "Compressor Off/On", "",        0.0f,   1.0f,    0.0,    kLinear,            "OFF,ON"},
    { 77, 155, V(m_uMeterLR),             "Comp Meter",        "",        0.0f,   1.0f,    0.0,    kLinear,            "Left,Right"},
    { 78, 160, V(m_fPhModRate),           "Phaser Rate",       "Hz",      0.02f,  5.0f,    0.34,   kVoltOctave,        nullptr},
    { 79, 161, V(m_fPhModDepth),          "Phaser Depth",      "%",       0.0f,   100.0f,  50.0,   kLinear,            nullptr},
    { 80, 162, V(m_uPhLFOWaveform),       "Phaser LFO Type",   "",        0.0f,   1.0f,    0.0,    kLinear,            "Sin,Tri"},
    { 81, 163, V(m_uPhWideModeOFFON),     "Ph Wide Mode",      "",        0.0f,   1.0f,    0.0,    kLinear,            "OFF,ON"},
    { 82, 164, V(m_fPhFeedback),          "Phaser Intensity",  "%",       0.0f,   99.0f,   50.0,   preset0(49.999996), nullptr},
    { 83, 165, V(m_uPhaserOffOn),         "Phaser OffOn",      "",        0.0f,   1.0f,    0.0,    kLinear,            "OFF,ON"},
    { 84, 166, V(m_fPhaserWetDry),        "Phaser Wet/Dry",    "%",       0.0f,   99.0f,   50.0,   preset0(49.999996), nullptr},
    { 85, 167, V(m_fLowerFreqMultiplier), "Lower FMult",       "",        1.0f,   9.9999f, 3.75,   kLinear,            nullptr},
    { 86, 168, V(m_fUpperFreqMultiplier), "Upper FMult",       "",        0.1f,   1.0f,    1.0,    kLinear,            nullptr},
    { 87, 169, V(m_fPhSpread),            "Phaser Spread",     "",        0.0f,   1.0f,    0.3,    kLinear,            nullptr},
    { 88, 170, V(m_fVolX01dB),            "63",                "dB",      -12.0f, 12.0f,   0.0,    kLinear,            nullptr},
    { 89, 171, V(m_fVolX02dB),            "216",               "dB",      -12.0f, 12.0f,   0.0,    kLinear,            nullptr},
    { 90, 172, V(m_fVolX03dB),            "750",               "dB",      -12.0f, 12.0f,   0.0,    kLinear,            nullptr},
    { 91, 173, V(m_fVolX04dB),            "2600",              "dB",      -12.0f, 12.0f,   0.0,    kLinear,            nullptr},
    { 92, 174, V(m_fVolX05dB),            "9000",              "dB",      -12.0f, 12.0f,   0.0,    kLinear,            nullptr},
    { 93, 175, V(m_fEQ5Gain),             "EQ5 Gain",          "",        0.0f,   2.0f,    1.0,    kLinear,            nullptr},
    { 94, 176, V(m_uEQ5OffOn),            "EQ5 OffOn",         "",        0.0f,   1.0f,    0.0,    kLinear,            "OFF,ON"},
    { 95, 177, V(m_uEQ5PrePost),          "EQ5 Pre/Post",      "",        0.0f,   1.0f,    0.0,    kLinear,            "Pre,Post"},
    { 96, 180, V(m_fFlModRate),           "Flanger Rate",      "Hz",      0.02f,  2.0f,    0.18,   kVoltOctave,        nullptr},
    { 97, 181, V(m_fFlDepth),             "Flanger Depth",     "%",       0.0f,   100.0f,  50.0,   kSmoothed,          nullptr},
    { 98, 182, V(m_uFlLFOType),           "Flanger LFO Type",  "",        0.0f,   1.0f,    0.0,    kLinear,            "Sin,Tri"},
    { 99, 183, V(m_uFlWideModeOFFON),     "Fl Wide Mode",      "",        0.0f,   1.0f,    0.0,    kLinear,            "OFF,ON"},
    {100, 184, V(m_fFlFeedback),          "Flanger Feedback",  "%",       -90.0f, 90.0f,   0.0,    kLinear,            nullptr},
    {101, 185, V(m_fFlDelay),             "Flanger Delay",     "mSec",    0.0f,   5.0f,    0.0,    kSmoothed,          nullptr},
    {102, 186, V(m_uFlangerOffOn),        "Flanger OffOn",     "",        0.0f,   1.0f,    0.0,    kLinear,            "OFF,ON"},
    {103, 189, V(m_fChFeedback),          "Chorus Feedback",   "%",       -50.0f, 50.0f,   0.0,    kLinear,            nullptr},
    {104, 190, V(m_fViModRate),           "Vibrato Rate",      "Hz",      0.02f,  6.0f,    3.5,    kLinear,            nullptr},
    {105, 191, V(m_fViDepth),             "Vibrato Depth",     "%",       0.0f,   50.0f,   13.0,   kLinear,            nullptr},
    {106, 192, V(m_uViLFOType),           "Vibrato LFO Type",  "",        0.0f,   1.0f,    0.0,    kLinear,            "Sin,Tri"},
    {107, 193, V(m_uViWideModeOFFON),     "Vi Wide Mode",      "",        0.0f,   1.0f,    0.0,    kLinear,            "OFF,ON"},
    {108, 194, V(m_uVibratoOffOn),        "Vibrato OffOn",     "",        0.0f,   1.0f,    0.0,    kLinear,            "OFF,ON"},
    {109, 200, V(m_fTDGain),              "TD Gain",           "",        0.0f,   1.0f,    1.0,    kLinear,            nullptr},
    {110, 201, V(m_fTDDelaymSec),         "TD Delay mSec",     "mSec",    0.0f,   2000.0f, 1500.0, kLinear,            nullptr},
    {111, 202, V(m_fTDFeedback_pct),      "TD Feedback",       "%",       0.0f,   100.0f,  20.0,   kLinear,            nullptr},
    {112, 203, V(m_fTDWet_pct),           "TD Wet",            "%",       0.0f,   100.0f,  50.0,   kLinear,            nullptr},
    {113, 204, V(m_uTDOffOn),             "TD OffOn",          "",        0.0f,   1.0f,    0.0,    kLinear,            "OFF,ON"},
    {114, 211, V(m_fRevTime),             "Reverb Time",       "",        0.25f,  2.0f,    0.5,    kVoltOctave,        nullptr},
    {115, 212, V(m_uReverbOffOn),         "Reverb Off/ON",     "",        0.0f,   1.0f,    0.0,    kLinear,            "OFF,ON"},
    {116, 213, V(m_fRevWetLevel),         "Rev Wet Level",     "",        0.0f,   1.0f,    0.13,   kLinear,            nullptr},
    {117, 214, V(m_fRevGain),             "Rev Gain",          "",        0.0f,   1.0f,    0.66,   kLinear,            nullptr},
};

// Meters carry on from the controls at indices 118 to 122. The last column sets each record's
// meterLogScale: on for the four level meters and off for Comp. Meter IDs 50 to 54 appear in no
// control row.
constexpr MeterRow CTarnwickVTwo::kMeterRows[kMeterCount] = {
//  index  ID  variable                 display name  dB scale
    {118, 50, M(m_fMeterValueINL),  "INL",        true},
    {119, 51, M(m_fMeterValueOUTL), "OUTL",       true},
    {120, 52, M(m_fMeterValueINR),  "INR",        true},
    {121, 53, M(m_fMeterValueOUTR), "OUTR",       true},
    {122, 54, M(m_fMeterComp),      "Comp",       false},
};
// clang-format on

#undef V
#undef M

// Runs at compile time inside the static_assert in buildControlList. Each control row's index must
// equal its position, and each meter's index must equal kControlCount plus its position. Deleting
// or reordering a row therefore stops the build instead of shifting host IDs and editor tags: for
// example, removing row 4 leaves row 5 at position 4 and the check fails.
constexpr bool CTarnwickVTwo::tableIsInListOrder()
{
    for (int i = 0; i < kControlCount; ++i)
        if (kControlRows[i].index != i)
            return false;
    // With 118 control rows, this check means the first meter must carry index 118 and the last
    // 122.
    for (int i = 0; i < kMeterCount; ++i)
        if (kMeterRows[i].index != kControlCount + i)
            return false;
    return true;
}

namespace
{

// Decimal places shown for every table control; meter records are given 0 in makeMeterRecord.
constexpr int32_t kDisplayPrecisionControls = 2;
// Written into every record, including meters and joystick axes. smoothingEnabled is turned on
// only for rows whose flags mark them smoothed; meters and axes always have it off.
constexpr float kSmoothingTimeMs = 100.0f;
// Meter release time, paired with the fixed 10 ms attack set in makeMeterRecord.
constexpr float kMeterReleaseMs = 200.0f;
// Control IDs of the two joystick axis records. Both lie above the highest ID in the table, 214,
// so they cannot collide with a row.
constexpr int32_t kJoystickXControlID = 32773;
constexpr int32_t kJoystickYControlID = 32774;

// Framework settings of the plug-in.
constexpr int32_t kPluginIntSettingA = 6910;
// These values go into their named int setting slots in writeFrameworkSettings; every other slot
// of that array is zeroed there.
constexpr int32_t kPluginIntSettingB = 430;
constexpr int32_t kKnobModeLinear = 2;
// Stored as the float tail-time setting; the latency slot beside it is 0.
constexpr float kTailTimeMs = 500.0f;

// Fills a record's MIDI fields with the mapping switched off: status 176, channel 0 and the given
// controller. Every table control and meter gets controller 3, while the joystick axes get 16 and
// 17.
void setMidiMapping(CControlRecord& record, int32_t controller)
{
    record.midiControlEnabled = false;
    record.midiStatus = 176; // control change
    record.midiController = controller;
    record.midiChannel = 0;
}

} // namespace

// Turns one table row into a record whose variable pointer is the address of the bound member, so
// the framework and the processing code share that member. The member is set to the row's default
// first, so it holds that value before any host or preset write reaches it.
void CTarnwickVTwo::makeControlRecord(const ControlRow& row, int32_t listIndex,
                                      CControlRecord& record)
{
    const ControlBinding& v = row.variable;
    // The initial-value fields take a float for every data type. A double member therefore keeps
    // the full default, while the record keeps a float-rounded copy: a default of 0.13 stays 0.13
    // in the member but becomes 0.13f in initialDoubleValue.
    const float initial = static_cast<float>(row.defaultValue);

    record.controlType = kControlTypeVariable;
    record.controlID = row.controlID;
    record.minValue = row.minValue;
    record.maxValue = row.maxValue;
    record.dataType = v.dataType;
    switch (v.dataType)
    {
        case kDataTypeInt:
            // Whole-number defaults such as 245.0 convert exactly; a fractional default would be
            // truncated toward zero by the cast.
            this->*v.intMember = static_cast<int32_t>(row.defaultValue);
            record.intVariable = &(this->*v.intMember);
            record.initialIntValue = initial;
            break;
        case kDataTypeFloat:
            this->*v.floatMember = initial;
            record.floatVariable = &(this->*v.floatMember);
            record.initialFloatValue = initial;
            break;
        case kDataTypeDouble:
            this->*v.doubleMember = row.defaultValue;
            record.doubleVariable = &(this->*v.doubleMember);
            record.initialDoubleValue = initial;
            break;
        case kDataTypeUInt:
            this->*v.uintMember = static_cast<uint32_t>(row.defaultValue);
            record.uintVariable = &(this->*v.uintMember);
            record.initialUIntValue = initial;
            break;
    }
    record.smoothingTimeMs = kSmoothingTimeMs;
    record.smoothingEnabled = row.flags.smoothed;
    record.displayName = row.displayName;
    record.units = row.units;
    record.variableName = v.name;
    // Rows without items get the shared kNonListEnumStrings, so the record never holds a null item
    // list.
    record.enumStrings = row.enumStrings ? row.enumStrings : kNonListEnumStrings;
    record.reservedFlag = false;
    record.logControl = false;
    // The host taper comes only from the row flags; logControl stays off for every control row.
    record.voltOctaveControl = row.flags.voltOctave;
    setMidiMapping(record, 3);
    // Equals row.index, because buildControlList counts up in table order and tableIsInListOrder
    // checks that column at compile time.
    record.listIndex = listIndex;
    record.reservedInt = -1;
    record.setDisplayPrecision(kDisplayPrecisionControls);
    // Preset 0 takes the default unless the row overrides it. Feedback's default of 25.0 becomes
    // 24.999992 here, and the two phaser rows with the same flag get 49.999996 instead of 50.0.
    // Other preset slots are not written here.
    record.presetValues[0] = row.flags.overridesPreset0 ? row.flags.preset0 : row.defaultValue;
}

// Builds a meter record around its member, zeroing the member first so no stale level is read
// before processing writes one. Unlike makeControlRecord, it sets no range, data type, units or
// preset value.
void CTarnwickVTwo::makeMeterRecord(const MeterRow& row, int32_t listIndex, CControlRecord& record)
{
    this->*row.variable = 0.0f;

    record.controlType = kControlTypeMeter;
    record.controlID = row.controlID;
    record.meterDetectMode = 2; // RMS
    record.smoothingTimeMs = kSmoothingTimeMs;
    record.smoothingEnabled = false;
    record.meterVariable = &(this->*row.variable);
    record.displayName = row.displayName;
    record.meterVariableName = row.variableName;
    record.reservedFlag = false;
    record.meterReservedFlagA = true;
    record.meterReservedFlagB = false;
    record.meterLogScale = row.dbScale;
    record.logControl = false;
    record.voltOctaveControl = false;
    record.meterReservedInt = 0;
    // The attack is fixed at 10 ms and the release at kMeterReleaseMs, the same for every meter.
    record.meterAttackMs = 10.0f;
    record.meterReleaseMs = kMeterReleaseMs;
    setMidiMapping(record, 3);
    record.listIndex = listIndex;
    record.reservedInt = -1;
    // Meters show no decimal places, against two for controls.
    record.setDisplayPrecision(0);
}

// Writes the plug-in-wide settings in a fixed pattern: each array is first zeroed or blanked as a
// whole, then only the named slots are set. Any slot this code does not name therefore ends up 0,
// -1, false or an empty text rather than keeping an earlier value.
void CTarnwickVTwo::writeFrameworkSettings()
{
    // Names for three assign buttons, B1 to B3.
    assignButtonNames[0] = "B1";
    assignButtonNames[1] = "B2";
    assignButtonNames[2] = "B3";
    hasEditor = true;

    for (int32_t& setting : pluginIntSettings)
        setting = 0;
    pluginIntSettings[kIntSettingA] = kPluginIntSettingA;
    pluginIntSettings[kIntSettingB] = kPluginIntSettingB;
    pluginIntSettings[kIntSettingKnobMode] = kKnobModeLinear;
    pluginIntSettings[kIntSettingSideChainEnabled] = 1;
    pluginIntSettings[kIntSettingSampleAccurateAutomation] = 0;
    pluginIntSettings[kIntSettingAutomationGranularity] = 1;
    pluginIntSettings[kIntSettingInfiniteTail] = 0;

    for (float& setting : pluginFloatSettings)
        setting = 0.0f;
    pluginFloatSettings[kFloatSettingLatencySamples] = 0.0f;
    pluginFloatSettings[kFloatSettingTailTimeMs] = kTailTimeMs;

    // The two reserved pairs are the only entries set to -1 rather than zero.
    reservedPairA[0] = reservedPairA[1] = -1;
    reservedPairC[0] = reservedPairC[1] = -1;
    for (bool& flag : reservedFlagsE)
        flag = false;
    for (int32_t& value : reservedArrayA)
        value = 0;
    for (const char*& text : pluginTexts)
        text = "";
    for (int32_t& value : reservedArrayB)
        value = 0;
}

// Fills the X and Y joystick records, which are not appended to controlList here. Their listIndex
// is the list's count plus the axis, so this must run after every table record is appended: with
// 118 controls and 5 meters, X gets 123 and Y gets 124.
void CTarnwickVTwo::fillJoystickRecords()
{
    CControlRecord* axes[2] = {&joystickXControl, &joystickYControl};
    const char* names[2] = {"MIDI JS X", "MIDI JS Y"};
    const int32_t ids[2] = {kJoystickXControlID, kJoystickYControlID};
    for (int axis = 0; axis < 2; ++axis)
    {
        CControlRecord& record = *axes[axis];
        record.displayName = names[axis];
        record.controlID = ids[axis];
        record.dataType = kDataTypeFloat;
        // X maps to controller 16 and Y to 17, both with the MIDI mapping off like the table
        // records.
        setMidiMapping(record, 16 + axis);
        record.joystickValue = 0.0f;
        record.joystickRotated = true;
        record.listIndex = controlList.count() + axis; // after the list's records
        record.smoothingEnabled = false;
        record.smoothingTimeMs = kSmoothingTimeMs;
        // Every preset slot of both axes starts at 0.
        for (double& value : record.presetValues)
            value = 0.0;
    }
}

// Resets the current joystick program if there is one, and gives each preset slot a fresh default
// program in place of the one it held, so calling this again replaces programs rather than adding
// to them. Preset 0 is named "Factory Preset" and every later preset gets an empty name.
void CTarnwickVTwo::makePresets()
{
    if (currentJoystickProgram)
        *currentJoystickProgram = CJoystickProgram{};

    presetNames[0] = "Factory Preset";
    for (int p = 0; p < kPresetCount; ++p)
    {
        // Each slot owns its program: the old one is freed before the replacement is stored.
        delete presetJoystickPrograms[p];
        presetJoystickPrograms[p] = new CJoystickProgram{};
        // Names are written one slot ahead, at p + 1. Together with the assignment above the loop,
        // every index from 0 to kPresetCount - 1 is set exactly once and none past the end.
        if (p + 1 < kPresetCount)
            presetNames[p + 1] = "";
    }
}

// Builds the whole control list once and always reports true. It appends the control rows, then
// the meters, then writes settings, then the joystick records, which need the final list count,
// then the presets, and calls buildControlTables last, once every record is in place.
bool CTarnwickVTwo::buildControlList()
{
    static_assert(tableIsInListOrder(), "parameter table rows must be in list order");

    // A second call returns here, so it neither appends duplicate records nor rewrites settings,
    // joystick records or presets.
    if (controlList.count() > 0)
        return true;

    // One counter runs through both loops, so controls get 0 to 117 and meters continue at 118 to
    // 122, matching their index column.
    int32_t listIndex = 0;
    for (const ControlRow& row : kControlRows)
    {
        // A new record is declared for each row, so nothing set for the previous row carries over.
        CControlRecord record;
        makeControlRecord(row, listIndex++, record);
        controlList.append(record); // the list keeps its own copy of the texts
    }
    for (const MeterRow& row : kMeterRows)
    {
        CControlRecord record;
        makeMeterRecord(row, listIndex++, record);
        controlList.append(record);
    }

    writeFrameworkSettings();
    fillJoystickRecords();
    makePresets();
    buildControlTables();
    return true;
}
