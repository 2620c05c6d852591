/*
 * Runs a private Xvfb as a child process. start forks Xvfb with -displayfd pointed at a pipe,
 * reads the display number Xvfb writes there, and sets DISPLAY to it. stop and the destructor
 * terminate and reap the child. pid is -1 whenever no child is running, which is what makes stop
 * callable at any time.
 */
#include "tools/editor_host/xvfb_server.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace editor_host
{

namespace
{

// Reads the display number Xvfb writes once it accepts connections.
std::string readDisplayNumber(int fd)
{
    std::string number;
    char c = 0;
    // Stops at the newline or at end of file; end of file comes when every write end is closed
    // before Xvfb writes, which leaves the string empty.
    while (read(fd, &c, 1) == 1 && c != '\n')
        number += c;
    return number;
}

} // namespace

XvfbServer::~XvfbServer()
{
    stop();
}

bool XvfbServer::start(std::string& error)
{
    int fds[2];
    if (pipe(fds) != 0)
    {
        error = "no pipe";
        return false;
    }
    const std::string writeEnd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb",        "-displayfd",  writeEnd,    "-screen",
                                     "0",           "1024x768x24", "-nolisten", "tcp",
                                     "-maxclients", "64",          "-noreset"};
    // Built before fork, so the child runs only prctl, execvp and _exit.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0)
    {
        prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlives a test process that dies
        execvp("Xvfb", argv.data());
        // Reached only when execvp fails; the parent then reads end of file and reports that Xvfb
        // did not start.
        _exit(127);
    }
    const int spawned = pid > 0 ? 0 : -1;
    // The parent closes its own write end so the read below can see end of file once the child's
    // copy is gone.
    close(fds[1]);
    if (spawned != 0)
    {
        close(fds[0]);
        pid = -1;
        error = "cannot run Xvfb (scripts/setup installs it)";
        return false;
    }
    const std::string number = readDisplayNumber(fds[0]);
    close(fds[0]);
    if (number.empty())
    {
        stop();
        error = "Xvfb did not start";
        return false;
    }
    displayName = ":" + number;
    setenv("DISPLAY", displayName.c_str(), 1);
    return true;
}

void XvfbServer::stop()
{
    // Nothing to stop before start, after a failed start or after an earlier stop, so a second
    // call and the destructor's call do nothing.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    // Waits for the child to exit so it is reaped.
    waitpid(pid, &status, 0);
    pid = -1;
}

} // namespace editor_host
