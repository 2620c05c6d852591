/*
 * Finds the shared library inside a Linux VST3 bundle, opens it, calls ModuleEntry when it is
 * exported and takes the plugin factory. The destructor undoes these steps in reverse: it releases
 * the factory, calls ModuleExit only if entry succeeded, then closes the handle. On any failure,
 * load returns nullptr and the local unique_ptr destroys the partly built module, so exactly the
 * steps that succeeded are undone.
 */
#include "tools/offline_host/vst3_module.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <cstring>

#include <dlfcn.h>
#include <sys/stat.h>

namespace offline_host
{

namespace
{

bool isDirectory(const std::string& path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string libraryPathOf(const std::string& path)
{
    std::string bundle = path;
    // Trailing slashes are stripped so "/p/Foo.vst3/" still yields the name Foo; the size check
    // keeps a bare "/".
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();
    // A path that is not a directory is returned unchanged and opened as the library itself.
    if (!isDirectory(bundle))
        return path;
    const size_t slash = bundle.find_last_of('/');
    std::string name = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
    const std::string suffix = ".vst3";
    // "Foo.vst3" becomes "Foo", giving <bundle>/Contents/x86_64-linux/Foo.so; a folder named just
    // ".vst3" keeps its whole name.
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    return bundle + "/Contents/x86_64-linux/" + name + ".so";
}

std::unique_ptr<CVst3Module> CVst3Module::load(const std::string& path, std::string& error)
{
    std::unique_ptr<CVst3Module> module(new CVst3Module());
    module->soPath = libraryPathOf(path);
    module->handle = dlopen(module->soPath.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module->handle)
    {
        const char* reason = dlerror();
        error = "cannot open " + module->soPath + ": " + (reason ? reason : "unknown error");
        return nullptr;
    }
    using EntryProc = bool (*)(void*);
    if (auto entry = reinterpret_cast<EntryProc>(dlsym(module->handle, "ModuleEntry")))
    {
        if (!entry(module->handle))
        {
            error = "ModuleEntry failed";
            return nullptr;
        }
        // This is set only after a successful entry, so the destructor pairs ModuleExit with it.
        module->entered = true;
    }
    auto getFactory = reinterpret_cast<GetFactoryProc>(dlsym(module->handle, "GetPluginFactory"));
    if (!getFactory)
    {
        error = "the module exports no GetPluginFactory";
        return nullptr;
    }
    module->pluginFactory = getFactory();
    if (!module->pluginFactory)
    {
        error = "GetPluginFactory returned null";
        return nullptr;
    }
    return module;
}

CVst3Module::~CVst3Module()
{
    if (pluginFactory)
        pluginFactory->release();
    if (entered)
        if (auto exitProc = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit")))
            exitProc();
    if (handle)
        dlclose(handle);
}

bool CVst3Module::findAudioEffect(Steinberg::PClassInfo& info) const
{
    // Classes whose getClassInfo fails are skipped; `info` holds the last class read even when
    // false is returned.
    for (Steinberg::int32 index = 0; index < pluginFactory->countClasses(); ++index)
        if (pluginFactory->getClassInfo(index, &info) == Steinberg::kResultOk &&
            std::strcmp(info.category, kVstAudioEffectClass) == 0)
            return true;
    return false;
}

} // namespace offline_host
