// editor_host: opens a plug-in bundle's editor in an X11 window as a Linux host does, runs it
// for a while and closes it, under one host profile. For trying the editor by hand and in CI.
//
//   editor_host <bundle.vst3> [--xvfb] [--ms N] [--cycles N] [--screenshot FILE]
//               [--fd readable|constant|never] [--embedder xembed|plain]
//               [--teardown removed-first|frame-first|parent-first] [--map-after-attach]
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/editor_host/host_plugin.h"
#include "tools/editor_host/host_session.h"
#include "tools/editor_host/xvfb_server.h"

using namespace editor_host;

namespace
{

// Everything one run needs, filled by parse; the profile is passed unchanged to each cycle's
// HostSession.
struct Options
{
    std::string bundle;
    std::string screenshot;
    HostProfile profile;
    // Milliseconds each cycle's session runs before detach; parse accepts 0 and refuses negatives.
    int runMs = 1000;
    // Number of create, attach, run and detach cycles on one loaded plug-in; parse refuses
    // anything below 1.
    int cycles = 1;
    bool xvfb = false;
};

// Applies one flag that takes a value and returns false for a flag it does not know, which makes
// parse fail. Numbers go through atoi, so "--ms abc" gives 0. An unrecognised choice falls to the
// last branch: "--fd foo" gives kWhenReadable, "--teardown foo" gives kRemovedThenFrame.
bool parseValue(const std::string& flag, const std::string& value, Options& options)
{
    if (flag == "--ms")
        options.runMs = std::atoi(value.c_str());
    else if (flag == "--cycles")
        options.cycles = std::atoi(value.c_str());
    else if (flag == "--screenshot")
        options.screenshot = value;
    else if (flag == "--fd")
        options.profile.loop.fdDispatch = value == "constant" ? FdDispatch::kConstantly
                                          : value == "never"  ? FdDispatch::kNever
                                                              : FdDispatch::kWhenReadable;
    else if (flag == "--embedder")
        options.profile.embedder = value == "plain" ? Embedder::kPlain : Embedder::kXEmbed;
    else if (flag == "--teardown")
        options.profile.teardown = value == "frame-first"    ? Teardown::kFrameThenRemoved
                                   : value == "parent-first" ? Teardown::kParentFirst
                                                             : Teardown::kRemovedThenFrame;
    else
        return false;
    return true;
}

// Walks argv once: the two bare switches, then any other "--" word together with the next argument
// as its value, then at most one positional bundle path. A second positional argument, an unknown
// flag, a missing bundle, a cycle count below 1 or a negative run time all fail.
bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--xvfb")
            options.xvfb = true;
        else if (arg == "--map-after-attach")
            options.profile.mapParentAfterAttach = true;
        else if (arg.rfind("--", 0) == 0 && i + 1 < argc)
        {
            if (!parseValue(arg, argv[++i], options))
                return false;
        }
        else if (options.bundle.empty())
            options.bundle = arg;
        else
            return false;
    }
    return !options.bundle.empty() && options.cycles > 0 && options.runMs >= 0;
}

// One full editor lifetime with a fresh view and HostSession, so the counts printed after detach
// cover only this cycle's session. Returns 0 or 1, which main uses as the exit code.
int runCycle(HostPlugin& plugin, const Options& options, int cycle)
{
    // owned() adopts the reference createEditorView returns, so the view is released when this
    // cycle returns.
    Steinberg::IPtr<Steinberg::IPlugView> view = Steinberg::owned(plugin.createEditorView());
    if (!view)
    {
        std::fprintf(stderr, "editor_host: the plug-in made no editor view\n");
        return 1;
    }
    Steinberg::ViewRect size;
    view->getSize(&size);
    std::printf("view %dx%d, X11EmbedWindowID %s\n", size.getWidth(), size.getHeight(),
                view->isPlatformTypeSupported(Steinberg::kPlatformTypeX11EmbedWindowID) ==
                        Steinberg::kResultTrue
                    ? "supported"
                    : "not supported");
    HostSession session(options.profile);
    if (session.attach(view) != Steinberg::kResultOk)
    {
        std::fprintf(stderr, "editor_host: attached() failed\n");
        return 1;
    }
    session.run(std::chrono::milliseconds(options.runMs));
    // Only the first cycle writes the screenshot; later cycles never write the file again.
    if (!options.screenshot.empty() && cycle == 0)
        std::printf("screenshot: %d colours\n", session.getWindow().screenshot(options.screenshot));
    // The counts are read after detach, so any nonzero number is what stays registered with the
    // run loop or the window once the view is closed.
    session.detach();
    std::printf("after close: %zu descriptors, %zu timers, %d windows\n",
                session.getRunLoop()->getEventHandlerCount(), session.getRunLoop()->getTimerCount(),
                session.getWindow().countChildren());
    return 0;
}

} // namespace

// Exit codes: 2 for bad arguments, 1 when Xvfb, loading or a cycle fails, 0 otherwise.
int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
    {
        std::fprintf(stderr, "usage: editor_host <bundle.vst3> [--xvfb] [--ms N] [--cycles N] "
                             "[--screenshot FILE] [--fd readable|constant|never] [--embedder "
                             "xembed|plain] [--teardown removed-first|frame-first|parent-first] "
                             "[--map-after-attach]\n");
        return 2;
    }
    // Declared before the plug-in, so it is destroyed after it; its destructor stops Xvfb on every
    // return path.
    XvfbServer server;
    std::string error;
    // Only with --xvfb; on success start has pointed DISPLAY at the new server before any window
    // is opened.
    if (options.xvfb && !server.start(error))
    {
        std::fprintf(stderr, "editor_host: %s\n", error.c_str());
        return 1;
    }
    // Installed before the plug-in loads; the last line reports whether it is still the current
    // handler after all cycles.
    HostWindow::installSentinelErrorHandler();
    auto plugin = HostPlugin::load(options.bundle, error);
    if (!plugin)
    {
        std::fprintf(stderr, "editor_host: %s\n", error.c_str());
        return 1;
    }
    // The first failing cycle ends the run with its code and the remaining cycles are skipped.
    for (int cycle = 0; cycle < options.cycles; ++cycle)
        if (int failed = runCycle(*plugin, options, cycle))
            return failed;
    std::printf("X errors: %d, host error handler %s\n", HostWindow::sentinelErrorCount(),
                HostWindow::sentinelIsCurrent() ? "still current" : "REPLACED");
    return 0;
}
