// A plug-in loaded from its bundle by path the way a Linux host does (dlopen, the module entry,
// the factory, the first audio class initialised with a host context), asked for its editor.
#pragma once

#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <memory>
#include <string>

#include "tools/offline_host/plugin_instance.h"
#include "tools/offline_host/vst3_module.h"

namespace editor_host
{

class HostPlugin
{
public:
    // Null with a reason in `error` when the bundle cannot be loaded or instantiated.
    static std::unique_ptr<HostPlugin> load(const std::string& bundlePath, std::string& error);
    ~HostPlugin();

    // The controller's view "editor"; null when it has none.
    Steinberg::IPlugView* createEditorView();
    Steinberg::Vst::IEditController* getController() const { return instance->controller(); }

private:
    HostPlugin() = default;

    Steinberg::Vst::HostApplication hostApplication; // outlives the instance
    std::unique_ptr<offline_host::CVst3Module> module;
    std::unique_ptr<offline_host::CPluginInstance> instance;
};

} // namespace editor_host
