// The module's factory, its one class and the entry points hosts look up.
#pragma once

#include "vst2_bridge/vst2_abi.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

// The class ID hosts store; built from kEffectClassWords when the module loads.
extern const FUID EffectClassUID;

// The VST 2.4 effect around a new instance of the class, under kVst2UniqueID; null when it
// cannot be built. Closing it calls DeinitModule.
Tarnwick::Vst2::AEffect* createEffectInstance(Tarnwick::Vst2::HostCallback hostCallback);

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg

extern "C"
{
    // The VST 2.4 entry points: hostCallback is the host's audioMaster callback. They run InitModule
    // and return the effect's AEffect; null when the host reports no VST version or no effect is made.
    SMTG_EXPORT_SYMBOL void* VSTPluginMain(void* hostCallback);
    SMTG_EXPORT_SYMBOL void* MAIN(void* hostCallback);
}
