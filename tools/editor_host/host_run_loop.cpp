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
    if (std::this_thread::get_id() != uiThread)
        ++foreignThreadCalls;
}

tresult PLUGIN_API HostRunLoop::registerEventHandler(Linux::IEventHandler* handler,
                                                     Linux::FileDescriptor fd)
{
    checkThread();
    const bool duplicate = std::any_of(eventHandlers.begin(), eventHandlers.end(),
                                       [fd](const EventEntry& entry) { return entry.fd == fd; });
    if (!handler || fd < 0 || (duplicate && options.rejectDuplicateFd) ||
        isEventHandlerRegistered(handler))
    {
        ++rejected;
        return kInvalidArgument;
    }
    eventHandlers.push_back({handler, fd});
    return kResultTrue;
}

tresult PLUGIN_API HostRunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    checkThread();
    const auto found =
        std::find_if(eventHandlers.begin(), eventHandlers.end(),
                     [handler](const EventEntry& entry) { return entry.handler == handler; });
    if (found == eventHandlers.end())
        return kInvalidArgument;
    if (options.keepUnregisteredHandlers)
        released.push_back(IPtr<FUnknown>(found->handler.get()));
    eventHandlers.erase(found);
    return kResultTrue;
}

tresult PLUGIN_API HostRunLoop::registerTimer(Linux::ITimerHandler* handler,
                                              Linux::TimerInterval ms)
{
    checkThread();
    if (!handler || ms == 0 || isTimerRegistered(handler))
    {
        ++rejected;
        return kInvalidArgument;
    }
    const auto interval = std::chrono::milliseconds(ms);
    timers.push_back({handler, interval, Clock::now() + interval});
    return kResultTrue;
}

std::vector<std::chrono::milliseconds> HostRunLoop::getTimerIntervals() const
{
    std::vector<std::chrono::milliseconds> intervals;
    for (const TimerEntry& timer : timers)
        intervals.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(timer.interval));
    return intervals;
}

tresult PLUGIN_API HostRunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    checkThread();
    const auto found =
        std::find_if(timers.begin(), timers.end(),
                     [handler](const TimerEntry& e) { return e.handler == handler; });
    if (found == timers.end())
        return kInvalidArgument;
    if (options.keepUnregisteredHandlers)
        released.push_back(IPtr<FUnknown>(found->handler.get()));
    timers.erase(found);
    return kResultTrue;
}

bool HostRunLoop::isEventHandlerRegistered(Linux::IEventHandler* handler) const
{
    return std::any_of(eventHandlers.begin(), eventHandlers.end(),
                       [handler](const EventEntry& entry) { return entry.handler == handler; });
}

bool HostRunLoop::isTimerRegistered(Linux::ITimerHandler* handler) const
{
    return std::any_of(timers.begin(), timers.end(),
                       [handler](const TimerEntry& entry) { return entry.handler == handler; });
}

void HostRunLoop::runFor(std::chrono::milliseconds duration)
{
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
    const std::vector<EventEntry> snapshot = eventHandlers;
    for (const EventEntry& entry : snapshot)
        entry.handler->onFDIsSet(entry.fd);
}

void HostRunLoop::callReleasedHandlers()
{
    const auto snapshot = released;
    for (const auto& object : snapshot)
    {
        if (FUnknownPtr<Linux::IEventHandler> handler{object})
            handler->onFDIsSet(0);
        if (FUnknownPtr<Linux::ITimerHandler> handler{object})
            handler->onTimer();
    }
}

void HostRunLoop::dispatchDescriptors(std::chrono::milliseconds wait)
{
    const std::vector<EventEntry> snapshot = eventHandlers;
    std::vector<pollfd> fds;
    for (const EventEntry& entry : snapshot)
        fds.push_back({entry.fd, POLLIN, 0});
    const int waitMs = static_cast<int>(wait.count());
    if (options.fdDispatch != FdDispatch::kWhenReadable || fds.empty())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (options.fdDispatch == FdDispatch::kConstantly)
            for (const EventEntry& entry : snapshot)
                entry.handler->onFDIsSet(entry.fd);
        return;
    }
    if (poll(fds.data(), fds.size(), waitMs) <= 0)
        return;
    for (size_t i = 0; i < fds.size(); ++i)
        if (fds[i].revents & (POLLIN | POLLERR | POLLHUP))
            snapshot[i].handler->onFDIsSet(snapshot[i].fd);
}

void HostRunLoop::dispatchTimers()
{
    const auto now = Clock::now();
    std::vector<IPtr<Linux::ITimerHandler>> due;
    for (TimerEntry& entry : timers)
    {
        if (entry.due > now)
            continue;
        due.push_back(entry.handler);
        entry.due = now + entry.interval;
    }
    for (auto& handler : due)
        handler->onTimer();
}

} // namespace editor_host
