// The module handle lives apart from the entry points, so that code which only reads it links
// without the plug-in's InitModule and DeinitModule.
#include "vst3_plugin_base/module_entry.h"

#include <atomic>

namespace Steinberg
{

namespace
{

std::atomic<void*> moduleHandle{nullptr};

} // namespace

void* getModuleHandle()
{
    return moduleHandle.load();
}

void setModuleHandle(void* handle)
{
    moduleHandle.store(handle);
}

} // namespace Steinberg
