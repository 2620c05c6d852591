/*
 * Implements the Linux IRunLoop a plug-in registers descriptor handlers and timers with, keeping
 * them in a registry and dispatching them from runOnce. Each IRunLoop call first counts itself if
 * made off the constructing thread. It then applies the options: a duplicate descriptor may be
 * refused, and an unregistered handler may be kept alive in `released`. A pass runs the host's
 * idle work, then descriptors, then due timers. Dispatch walks copies, so handlers may register or
 * unregister during their own callbacks.
 */
#include "tools/editor_host/host_run_loop.h"

#include <poll.h>

#include <algorithm>

using namespace Steinberg;

namespace editor_host
{

HostRunLoop::HostRunLoop(const RunLoopOptions& options)
    : options(options)
    , uiThread(std::this_thread::get_id())
{
}

void HostRunLoop::checkThread()
{
    // Counted, not refused: the call still goes ahead.
    if (std::this_thread::get_id() != uiThread)
        ++foreignThreadCalls;
}

tresult PLUGIN_API HostRunLoop::registerEventHandler(Linux::IEventHandler* handler,
                                                     Linux::FileDescriptor fd)
{
    checkThread();
    // Duplicates are looked for only when the option asks. A duplicate and a registry refusal both
    // count in `rejected`.
    const bool duplicate = options.rejectDuplicateFd && registry.usesDescriptor(fd);
    if (duplicate || !registry.addEventHandler(handler, fd))
    {
        ++rejected;
        return kInvalidArgument;
    }
    return kResultTrue;
}

tresult PLUGIN_API HostRunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    checkThread();
    IPtr<Linux::IEventHandler> removed = registry.removeEventHandler(handler);
    if (!removed)
        return kInvalidArgument;
    // Holding the removed handler keeps the plug-in's object alive after it is unregistered, so
    // callReleasedHandlers can still reach it.
    if (options.keepUnregisteredHandlers)
        released.push_back(IPtr<FUnknown>(removed.get()));
    return kResultTrue;
}

tresult PLUGIN_API HostRunLoop::registerTimer(Linux::ITimerHandler* handler,
                                              Linux::TimerInterval ms)
{
    checkThread();
    if (!registry.addTimer(handler, ms))
    {
        ++rejected;
        return kInvalidArgument;
    }
    return kResultTrue;
}

std::vector<std::chrono::milliseconds> HostRunLoop::getTimerIntervals() const
{
    std::vector<std::chrono::milliseconds> intervals;
    for (const auto& timer : registry.timers())
        intervals.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(timer.interval));
    return intervals;
}

tresult PLUGIN_API HostRunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    checkThread();
    IPtr<Linux::ITimerHandler> removed = registry.removeTimer(handler);
    if (!removed)
        return kInvalidArgument;
    if (options.keepUnregisteredHandlers)
        released.push_back(IPtr<FUnknown>(removed.get()));
    return kResultTrue;
}

void HostRunLoop::runFor(std::chrono::milliseconds duration)
{
    // Passes wait at most 5 ms each, so the end is checked often. A pass already started runs to
    // its end.
    const auto end = Clock::now() + duration;
    while (Clock::now() < end)
        runOnce(std::chrono::milliseconds(5));
}

void HostRunLoop::runOnce(std::chrono::milliseconds wait)
{
    if (idle)
        idle();
    dispatchDescriptors(wait);
    dispatchTimers();
}

void HostRunLoop::callEventHandlersOnce()
{
    // Handlers are called whether or not their descriptor is readable.
    const auto snapshot = registry.eventHandlers();
    for (const auto& entry : snapshot)
        entry.handler->onFDIsSet(entry.fd);
}

void HostRunLoop::callReleasedHandlers()
{
    // A copy, because a handler called here may unregister another, which appends to `released`.
    const auto snapshot = released;
    for (const auto& object : snapshot)
    {
        // Each object is asked for both interfaces, so one implementing both gets both calls.
        // Descriptor 0 is passed because the one it was registered with is no longer kept.
        if (FUnknownPtr<Linux::IEventHandler> handler{object})
            handler->onFDIsSet(0);
        if (FUnknownPtr<Linux::ITimerHandler> handler{object})
            handler->onTimer();
    }
}

void HostRunLoop::dispatchDescriptors(std::chrono::milliseconds wait)
{
    const auto snapshot = registry.eventHandlers();
    std::vector<pollfd> fds;
    for (const auto& entry : snapshot)
        fds.push_back({entry.fd, POLLIN, 0});
    const int waitMs = static_cast<int>(wait.count());
    // Without readable-dispatch, or with nothing to poll, the pass sleeps 1 ms instead of `wait`.
    // kConstantly then calls every handler, and kNever calls none.
    if (options.fdDispatch != FdDispatch::kWhenReadable || fds.empty())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (options.fdDispatch == FdDispatch::kConstantly)
            for (const auto& entry : snapshot)
                entry.handler->onFDIsSet(entry.fd);
        return;
    }
    // A timeout (0) or an error (negative) skips the handlers for this pass.
    if (poll(fds.data(), fds.size(), waitMs) <= 0)
        return;
    // fds and snapshot share one order, so index i maps a poll result back to its handler. Hang-up
    // and error call the handler just as readable does.
    for (size_t i = 0; i < fds.size(); ++i)
        if (fds[i].revents & (POLLIN | POLLERR | POLLHUP))
            snapshot[i].handler->onFDIsSet(snapshot[i].fd);
}

void HostRunLoop::dispatchTimers()
{
    // One `now` serves the whole pass. A timer is due at or before it, and its next due time is
    // now plus its interval, so a late pass shifts the schedule rather than firing to catch up.
    // Example: interval 10 ms, due at 100, pass at 107: it fires once and is next due at 117.
    const auto now = Clock::now();
    std::vector<IPtr<Linux::ITimerHandler>> due;
    for (auto& entry : registry.timers())
    {
        if (entry.due > now)
            continue;
        due.push_back(entry.handler);
        entry.due = now + entry.interval;
    }
    // Handlers run after the scan, from references held in `due`. A handler that unregisters a
    // timer during onTimer therefore does not disturb the registry walk, and its object stays
    // alive until the call ends.
    for (auto& handler : due)
        handler->onTimer();
}

} // namespace editor_host
