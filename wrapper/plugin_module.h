// The module's factory, its one class and the entry points hosts look up.
#pragma once

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>

namespace Steinberg {
namespace Vst {
namespace Vrel2VST3 {

// The class ID hosts store; built from kEffectClassWords when the module loads.
extern const FUID EffectClassUID;

}  // namespace Vrel2VST3
}  // namespace Vst
}  // namespace Steinberg

extern "C" {
// The VST 2.4 entry points: hostCallback is the host's audioMaster callback. No VST 2.4 effect
// is offered yet, so both answer null.
SMTG_EXPORT_SYMBOL void* VSTPluginMain (void* hostCallback);
SMTG_EXPORT_SYMBOL void* MAIN (void* hostCallback);
}
