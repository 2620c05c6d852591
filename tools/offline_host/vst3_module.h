// A VST3 module loaded from a bundle path (or a .so path) the way Linux hosts do: dlopen,
// ModuleEntry, GetPluginFactory; and the reverse on destruction.
#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <memory>
#include <string>

namespace offline_host
{

class CVst3Module
{
public:
    // Null with a reason in `error` when the module cannot be loaded.
    static std::unique_ptr<CVst3Module> load(const std::string& path, std::string& error);
    ~CVst3Module();

    CVst3Module(const CVst3Module&) = delete;
    CVst3Module& operator=(const CVst3Module&) = delete;

    Steinberg::IPluginFactory* factory() const { return pluginFactory; }
    // The factory's first audio effect class, into `info`; false when it has none.
    bool findAudioEffect(Steinberg::PClassInfo& info) const;
    const std::string& libraryPath() const { return soPath; }

private:
    CVst3Module() = default;

    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
    std::string soPath;
};

// The library inside a bundle: <bundle>/Contents/x86_64-linux/<bundle name>.so; a path that is
// not a .vst3 folder is taken as the library itself.
std::string libraryPathOf(const std::string& path);

} // namespace offline_host
