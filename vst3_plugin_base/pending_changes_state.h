// A component state read with parameter changes laid over it that no block has delivered yet.
#pragma once

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

namespace Tarnwick
{

// Offered by a component for a caller that hands host values over with the next process call,
// as the VST 2.4 entry does: a state asked for in between still holds them, without a block.
class IPendingChangesState : public Steinberg::FUnknown
{
public:
    // Writes what getState would write once a block carrying `changes` (each queue's last point)
    // had been taken in. Changes nothing; a null `changes` writes getState's stream.
    virtual Steinberg::tresult PLUGIN_API
    getStateWithChanges(Steinberg::IBStream* state, Steinberg::Vst::IParameterChanges* changes) = 0;
    // Asked on the audio thread right after a process call: whether that call took its input
    // parameter changes in. False while the component cannot (an effect that is not prepared
    // passes its input); the caller keeps them pending and hands them over again.
    virtual Steinberg::TBool PLUGIN_API tookBlockChanges() = 0;
    // Whether the state carries the parameter: a change of it that getStateWithChanges lays over
    // the state is written there, and a restore of that state sets it. Changes nothing.
    virtual Steinberg::TBool PLUGIN_API stateHolds(Steinberg::Vst::ParamID id) = 0;
    // Only while the component is inactive: takes `changes` (each queue's last point) in as
    // setState takes the stream getStateWithChanges writes with them: at once, without a glide,
    // for the parameters the state holds; the others are the caller's. Allocates nothing.
    // kResultFalse while active, or when that stream would be refused: then nothing changes.
    virtual Steinberg::tresult PLUGIN_API
    restoreChanges(Steinberg::Vst::IParameterChanges* changes) = 0;

    // Loads: what the component hands its audio thread in one piece (a restored state, a preset
    // the controller loaded, the changes restoreChanges took in), counted from 1.
    // Any thread: the loads handed over, each counted before the audio thread can take it in.
    virtual Steinberg::uint64 PLUGIN_API loadsHandedOver() = 0;
    // The audio thread, inside a process call once the component has read its changes, or after
    // it: the loads taken in, all those handed over before the call began among them.
    virtual Steinberg::uint64 PLUGIN_API loadsTakenIn() = 0;
    // The thread that makes the loads: the count of the last load that set the parameter; 0 when
    // none has.
    virtual Steinberg::uint64 PLUGIN_API lastLoadOf(Steinberg::Vst::ParamID id) = 0;

    static const Steinberg::FUID iid;
};

// A new IID for each change of the method table: an object answering an older one lacks
// tookBlockChanges, stateHolds, restoreChanges or the load counts.
DECLARE_CLASS_IID(IPendingChangesState, 0x6B0D3A51, 0x2E7F4C08, 0x9A41D6E3, 0x57C2B19F)

} // namespace Tarnwick
