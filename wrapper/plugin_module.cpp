#include "wrapper/plugin_module.h"

#include "vst2_bridge/vst2_wrapper.h"
#include "vst3_plugin_base/module_entry.h"
#include "vst3_plugin_base/plugin_factory.h"
#include "wrapper/plugin_identity.h"
#include "wrapper/processor.h"

#include <mutex>
#include <new>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

const FUID EffectClassUID(kEffectClassWords[0], kEffectClassWords[1], kEffectClassWords[2],
                          kEffectClassWords[3]);

namespace
{

// The one factory of this module load; its last release clears the pointer under the lock.
CPluginFactory* gPluginFactory = nullptr;
std::mutex gFactoryMutex;

IPluginFactory* getPluginFactory()
{
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    // A factory whose last reference is gone is being deleted on another thread: make a new one.
    if (gPluginFactory && gPluginFactory->addRefUnlessReleased())
        return gPluginFactory;
    static const PFactoryInfo factoryInfo(kVendor, kVendorUrl, kVendorEmail,
                                          PFactoryInfo::kUnicode);
    gPluginFactory =
        new (std::nothrow) CPluginFactory(factoryInfo, &gPluginFactory, &gFactoryMutex);
    if (!gPluginFactory)
        return nullptr;
    static const PClassInfo2 classInfo(EffectClassUID.toTUID(), PClassInfo::kManyInstances,
                                       kCategory, kEffectName, 0, kSubCategories, "", kVersion,
                                       kSdkVersion);
    gPluginFactory->registerClass(&classInfo, &Processor::createInstance, nullptr);
    return gPluginFactory;
}

} // namespace

Tarnwick::Vst2::AEffect* createEffectInstance(Tarnwick::Vst2::HostCallback hostCallback)
{
    IPtr<IPluginFactory> factory = owned(getPluginFactory()); // the wrapper keeps its own reference
    if (!factory)
        return nullptr;
    return Tarnwick::Vst2::Vst2Wrapper::create(factory, EffectClassUID.toTUID(), kVst2UniqueID,
                                               hostCallback, &DeinitModule);
}
} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg

bool InitModule()
{
    return true;
}

bool DeinitModule()
{
    return true;
}

extern "C"
{
    SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
    {
        return Steinberg::Vst::Vrel2VST3::getPluginFactory();
    }

    void* VSTPluginMain(void* hostCallback)
    {
        const auto host = reinterpret_cast<Tarnwick::Vst2::HostCallback>(hostCallback);
        if (!Tarnwick::Vst2::Vst2Wrapper::hostSpeaksVst2(host) || !InitModule())
            return nullptr;
        Tarnwick::Vst2::AEffect* effect = nullptr;
        try
        {
            effect = Steinberg::Vst::Vrel2VST3::createEffectInstance(host);
        }
        catch (...)
        {
            effect = nullptr; // no exception leaves the module
        }
        if (!effect)
            DeinitModule(); // the effect's close would have called it
        return effect;
    }

    void* MAIN(void* hostCallback)
    {
        return VSTPluginMain(hostCallback);
    }

} // extern "C"
