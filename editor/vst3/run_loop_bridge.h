#pragma once

#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/gui/iplugview.h>

#include <vector>

#include "editor/toolkit/x11/run_loop.h"

// The toolkit's run loop over the host's Linux::IRunLoop. Each registration is a small
// reference-counted handler of its own that forwards to the toolkit's handler until it is
// unregistered; a host that calls it later, or keeps it longer, reaches nothing. A registration
// that fails leaves nothing registered: a host's refusal answers false, while what it throws,
// and its kOutOfMemory as std::bad_alloc, pass on to the caller. The host's calls of a handler
// let no exception out.
namespace Steinberg
{
namespace Vst
{

class RunLoopBridge : public VSTGUI::X11::IRunLoop
{
public:
    explicit RunLoopBridge(Linux::IRunLoop* hostRunLoop);
    // Unregisters whatever is still registered.
    ~RunLoopBridge() override;
    RunLoopBridge(const RunLoopBridge&) = delete;
    RunLoopBridge& operator=(const RunLoopBridge&) = delete;

    bool registerEventHandler(int fd, VSTGUI::X11::IEventHandler* handler) override;
    void unregisterEventHandler(VSTGUI::X11::IEventHandler* handler) override;
    bool registerTimer(uint64_t intervalMs, VSTGUI::X11::ITimerHandler* handler) override;
    void unregisterTimer(VSTGUI::X11::ITimerHandler* handler) override;

    void unregisterAll();
    size_t getRegistrationCount() const { return eventLinks.size() + timerLinks.size(); }

private:
    class EventLink;
    class TimerLink;

    IPtr<Linux::IRunLoop> hostRunLoop;
    std::vector<IPtr<EventLink>> eventLinks;
    std::vector<IPtr<TimerLink>> timerLinks;
};

} // namespace Vst
} // namespace Steinberg
