/*
 * Loads a plug-in bundle, makes an instance of the first audio effect class in factory order, and
 * hands out its controller's editor view. load creates the object before anything can fail, so
 * each early return frees what was already loaded. The destructor releases the instance before the
 * module, so the plug-in's code stays loaded while its objects go.
 */
#include "tools/editor_host/host_plugin.h"

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <cstring>

using namespace Steinberg;

namespace editor_host
{

std::unique_ptr<HostPlugin> HostPlugin::load(const std::string& bundlePath, std::string& error)
{
    std::unique_ptr<HostPlugin> plugin(new HostPlugin());
    plugin->module = offline_host::CVst3Module::load(bundlePath, error);
    if (!plugin->module)
        return nullptr;
    IPluginFactory* factory = plugin->module->factory();
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info;
        // Classes whose info cannot be read, or whose category is not audio effect, are skipped.
        // If instancing the first match fails, the search ends there and the next match is not
        // tried.
        if (factory->getClassInfo(i, &info) != kResultOk ||
            std::strcmp(info.category, kVstAudioEffectClass) != 0)
            continue;
        plugin->instance = offline_host::CPluginInstance::create(factory, info.cid,
                                                                 &plugin->hostApplication, error);
        if (!plugin->instance)
            return nullptr;
        return plugin;
    }
    error = "the module has no audio effect class";
    return nullptr;
}

HostPlugin::~HostPlugin()
{
    instance.reset();
    module.reset();
}

IPlugView* HostPlugin::createEditorView()
{
    // No instance gives no controller, and so no view.
    Vst::IEditController* controller = instance ? instance->controller() : nullptr;
    return controller ? controller->createView(Vst::ViewType::kEditor) : nullptr;
}

} // namespace editor_host
