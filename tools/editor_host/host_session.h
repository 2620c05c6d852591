// One plug-in view in one host window, as a host with a given profile runs it: the frame (with
// the process's run loop or one of its own), attach, the loop, and one of the teardown orders.
#pragma once

#include <pluginterfaces/gui/iplugview.h>

#include <chrono>
#include <functional>
#include <memory>

#include "tools/editor_host/host_plug_frame.h"
#include "tools/editor_host/host_window.h"

namespace editor_host
{

enum class Teardown
{
    kRemovedThenFrame, // removed(), then setFrame(nullptr)
    kFrameThenRemoved, // setFrame(nullptr), then removed()
    kParentFirst,      // the parent window goes, then removed() and setFrame(nullptr)
};

struct HostProfile
{
    RunLoopOptions loop;
    Embedder embedder = Embedder::kXEmbed;
    HostFocus focus;
    Teardown teardown = Teardown::kRemovedThenFrame;
    bool mapParentAfterAttach = false;
    bool noRunLoop = false;
};

class HostSession
{
public:
    // `sharedLoop`: the process's loop; null gives this session a loop of its own.
    HostSession(const HostProfile& profile, HostRunLoop* sharedLoop = nullptr);
    ~HostSession();

    // setFrame and attached(parent, "X11EmbedWindowID"); the view's answer.
    Steinberg::tresult attach(Steinberg::IPlugView* view);
    // Runs the loop (and the host's own window events) for `duration`.
    void run(std::chrono::milliseconds duration);
    // Runs the loop until `done()` holds, for at most `limit`; whether it held. Lets a test wait
    // for what the view does, however slowly a loaded machine does it.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(20));
    void detach();

    HostWindow& getWindow() { return window; }
    HostRunLoop* getRunLoop() const { return runLoop.get(); }
    HostPlugFrame* getPlugFrame() const { return plugFrame.get(); }

private:
    HostProfile profile;
    HostWindow window;
    Steinberg::IPtr<HostRunLoop> runLoop;
    Steinberg::IPtr<HostPlugFrame> plugFrame;
    Steinberg::IPtr<Steinberg::IPlugView> view;
};

} // namespace editor_host
