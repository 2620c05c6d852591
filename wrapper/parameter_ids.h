// Host parameter IDs of the fixed parameters; control parameters use their list index.
#pragma once

#include <pluginterfaces/vst/vsttypes.h>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

enum FixedParameterID : ParamID
{
    kParamMidiPitchBend = 0x800,
    kParamMidiModWheel = 0x801,
    kParamMidiVolume = 0x802,
    kParamMidiPan = 0x803,
    kParamMidiExpression = 0x804,
    kParamMidiSustainPedal = 0x805,
    kParamMidiChannelPressure = 0x806,
    kParamMidiAllNotesOff = 0x807,
    kParamBypass = 0x808,
    kParamAssignButton1 = 0x8000,
    kParamAssignButton2 = 0x8001,
    kParamAssignButton3 = 0x8002,
    kParamJoystickX = 0x8005,
    kParamJoystickY = 0x8006,
    kParamFactoryPresets = 0x70727374, // 'prst'
};

// Units: the root carries ID 1 and the presets unit ID 0, which every parameter names.
constexpr UnitID kRootUnitID = 1;
constexpr UnitID kPresetsUnitID = 0;
constexpr ProgramListID kPresetsProgramListID = kParamFactoryPresets;

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
