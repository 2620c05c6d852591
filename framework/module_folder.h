#pragma once

#include <memory>

class CPlugIn;

// Folder of the module file that holds the effect, without the closing separator; null when the
// platform cannot tell.
std::unique_ptr<char[]> getModuleFolder(const CPlugIn* effect);

// The folder part of a module path: everything before its last '/' ("/" for a file in the root);
// null when the path has no separator.
std::unique_ptr<char[]> moduleFolderFromPath(const char* modulePath);

// Sends a status text to the effect's status window. Linux has no such window: sends nothing
// and reports false.
bool sendStatusText(const CPlugIn* effect, const char* text);
