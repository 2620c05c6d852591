#include "vst3_plugin_base/module_entry.h"

#include <atomic>

namespace Steinberg
{

namespace
{

// Nested ModuleEntry/ModuleExit pairs (a host loading the module twice) share one handle.
std::atomic<int> entryCount{0};

} // namespace

} // namespace Steinberg

bool InitDll()
{
    return InitModule();
}

bool ExitDll()
{
    return DeinitModule();
}

bool ModuleEntry(void* sharedLibraryHandle)
{
    if (Steinberg::entryCount.fetch_add(1) == 0)
        Steinberg::setModuleHandle(sharedLibraryHandle);
    return InitModule();
}

bool ModuleExit()
{
    const int previous = Steinberg::entryCount.fetch_sub(1);
    if (previous <= 0)
    {
        Steinberg::entryCount.fetch_add(1); // unbalanced exit: keep the count at zero
        return false;
    }
    if (previous == 1)
        Steinberg::setModuleHandle(nullptr);
    return DeinitModule();
}
