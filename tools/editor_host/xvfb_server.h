// A private X server for tests and the command line: Xvfb on a display number it picks itself,
// made the process's DISPLAY while it runs.
#pragma once

#include <sys/types.h>

#include <string>

namespace editor_host
{

class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server and sets DISPLAY; false with a reason in `error`.
    bool start(std::string& error);
    void stop();
    const std::string& getDisplayName() const { return displayName; }

private:
    pid_t pid = -1;
    std::string displayName;
};

} // namespace editor_host
