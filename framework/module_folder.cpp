/*
 * Finds the folder of the module this code is linked into. dladdr on one of the module's own
 * functions yields the module file, realpath resolves links, and the folder is everything before
 * the last '/'. The effect pointer only needs to be non-null.
 */
#include "framework/module_folder.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

#include "framework/plugin.h"

namespace
{

// Full path of the module (shared object or executable) this code is linked into.
std::string platformModulePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&platformModulePath), &info) == 0 ||
        info.dli_fname == nullptr)
        return {};
    char resolved[PATH_MAX];
    // When realpath fails, the path falls back to the name dladdr reported.
    if (realpath(info.dli_fname, resolved) == nullptr)
        return info.dli_fname;
    return resolved;
}

} // namespace

std::unique_ptr<char[]> moduleFolderFromPath(const char* modulePath)
{
    if (modulePath == nullptr)
        return nullptr;
    const char* separator = std::strrchr(modulePath, '/');
    if (separator == nullptr)
        return nullptr;
    size_t length = static_cast<size_t>(separator - modulePath);
    // Example: "/usr/lib/fx.so" gives "/usr/lib", and "/fx.so" gives "/".
    if (length == 0)
        length = 1; // keep the root itself
    std::unique_ptr<char[]> folder(new char[length + 1]);
    std::memcpy(folder.get(), modulePath, length);
    folder[length] = '\0';
    return folder;
}

std::unique_ptr<char[]> getModuleFolder(const CPlugIn* effect)
{
    if (effect == nullptr)
        return nullptr;
    const std::string path = platformModulePath();
    if (path.empty())
        return nullptr;
    return moduleFolderFromPath(path.c_str());
}

bool sendStatusText(const CPlugIn* effect, const char* text)
{
    (void)effect;
    (void)text;
    return false;
}
