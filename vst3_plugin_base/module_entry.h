// The module hooks the hosts call around loading and unloading, and the module handle.
#pragma once

#include <pluginterfaces/base/fplatform.h>

// Supplied by the plug-in: what to do when the module is entered and left.
bool InitModule();
bool DeinitModule();

extern "C"
{
    // Windows-style names some hosts still look up.
    SMTG_EXPORT_SYMBOL bool InitDll();
    SMTG_EXPORT_SYMBOL bool ExitDll();
    // The Linux hosts' names; ModuleEntry receives the dlopen handle of the module.
    SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle);
    SMTG_EXPORT_SYMBOL bool ModuleExit();
}

namespace Steinberg
{

// The handle given to ModuleEntry; null before it and after ModuleExit.
void* getModuleHandle();
// Kept by ModuleEntry and cleared by the last ModuleExit.
void setModuleHandle(void* handle);

} // namespace Steinberg
