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

    static const Steinberg::FUID iid;
};

// A new IID for the interface with tookBlockChanges: an object answering the old one lacks it.
DECLARE_CLASS_IID(IPendingChangesState, 0x5E0A61C2, 0x3B7D4E19, 0xA4C2F083, 0x1D96B7E5)

} // namespace Tarnwick
