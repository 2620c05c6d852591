/*
 * Tests deriving a module's folder from a path by cutting at the last '/', finding the folder of
 * the running module, and the status-text call on Linux. moduleFolderFromPath returns an owning
 * pointer that is empty for a path with no separator, an empty path or null, which folderOf turns
 * into "<null>" so results compare as strings.
 */
#include "framework/module_folder.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/plugin.h"

namespace
{
std::string folderOf(const char* path)
{
    const auto folder = moduleFolderFromPath(path);
    return folder ? std::string(folder.get()) : std::string("<null>");
}
} // namespace

TEST(ModuleFolder, CutsThePathAtItsLastSeparator)
{
    // The product name and the module file name differ; the folder does not depend on either.
    EXPECT_EQ(folderOf("/opt/plugins/TarnwickV0020.so"), "/opt/plugins");
    EXPECT_EQ(folderOf("/opt/plugins/TarnwickV0020.vst3"), "/opt/plugins");
    EXPECT_EQ(folderOf("/home/u/.vst3/TarnwickV0020.vst3/Contents/x86_64-linux/TarnwickV0020.so"),
              "/home/u/.vst3/TarnwickV0020.vst3/Contents/x86_64-linux");
    // A separator at the start keeps the root "/" rather than giving an empty folder.
    EXPECT_EQ(folderOf("/module.so"), "/");
    EXPECT_EQ(folderOf("relative/dir/m.so"), "relative/dir");
    EXPECT_EQ(folderOf("module.so"), "<null>");
    EXPECT_EQ(folderOf(""), "<null>");
    EXPECT_EQ(folderOf(nullptr), "<null>");
}

TEST(ModuleFolder, FindsTheFolderOfThisModule)
{
    CPlugIn effect;
    effect.pluginName = "TarnwickVTwo";
    const auto folder = getModuleFolder(&effect);
    ASSERT_TRUE(folder);
    // Linked statically into the test program, the module is the program itself.
    char self[PATH_MAX];
    // Resolving the program's own path through /proc, with links followed, gives the folder the
    // lookup must match.
    ASSERT_NE(realpath("/proc/self/exe", self), nullptr);
    EXPECT_EQ(std::string(folder.get()), folderOf(self));
    EXPECT_FALSE(getModuleFolder(nullptr));
}

TEST(ModuleFolder, StatusTextHasNoWindowOnLinux)
{
    // A fresh plug-in has no status window, so sending text fails, and a null plug-in fails too.
    CPlugIn effect;
    EXPECT_EQ(effect.statusWindow, nullptr);
    EXPECT_FALSE(sendStatusText(&effect, "Loading"));
    EXPECT_FALSE(sendStatusText(nullptr, nullptr));
}
