// The module side of the VST 2.4 bridge tests: a factory that makes one audio effect class.
#pragma once

#include "vst3_plugin_base/plugin_factory.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

inline Steinberg::IPtr<Steinberg::CPluginFactory>
oneClassFactory(const Steinberg::FUID& classId, const char* name,
                Steinberg::CPluginFactory::CreateFunction create, void* context)
{
    using namespace Steinberg;
    PFactoryInfo info("Quellbrook", "", "", PFactoryInfo::kUnicode);
    auto factory = owned(new CPluginFactory(info));
    PClassInfo2 classInfo(classId.toTUID(), PClassInfo::kManyInstances, kVstAudioEffectClass, name,
                          0, "Fx", "", "0.0.2.0", "VST 3.6.9");
    factory->registerClass(&classInfo, create, context);
    return factory;
}
