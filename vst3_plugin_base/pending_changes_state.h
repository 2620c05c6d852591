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

    static const Steinberg::FUID iid;
};

// A new IID for each change of the method table: an object answering an older one lacks
// tookBlockChanges, stateHolds or restoreChanges.
DECLARE_CLASS_IID(IPendingChangesState, 0xFA1A5EE2, 0xC93747EE, 0xA9D9BC44, 0x0E8665BC)

} // namespace Tarnwick
