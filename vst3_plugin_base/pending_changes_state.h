// A component state read with parameter changes laid over it that no block has delivered yet.
#pragma once

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

namespace Steinberg
{
namespace Vst
{

// Offered by a component for a caller that hands host values over with the next process call,
// as the VST 2.4 entry does: a state asked for in between still holds them, without a block.
class IPendingChangesState : public FUnknown
{
public:
    // Writes what getState would write once a block carrying `changes` (each queue's last point)
    // had been taken in. Changes nothing; a null `changes` writes getState's stream.
    virtual tresult PLUGIN_API getStateWithChanges(IBStream* state, IParameterChanges* changes) = 0;

    static const FUID iid;
};

DECLARE_CLASS_IID(IPendingChangesState, 0xDACCB3D4, 0xFB614F04, 0x91888B70, 0x55D0EA47)

} // namespace Vst
} // namespace Steinberg
