/*
 * Keeps the lists of descriptor handlers and timers that a plug-in view registered, each handler
 * at most once in its list. A null handler, a bad descriptor or interval, or a repeat is refused.
 * Both removal paths share one template, which hands the removed handler back.
 */
#include "vst3_hosting/run_loop_registry.h"

#include <algorithm>

namespace Tarnwick
{
namespace Hosting
{

using namespace Steinberg;

namespace
{

template <class Entries, class Handler>
auto findHandler(Entries& entries, Handler* handler)
{
    return std::find_if(entries.begin(), entries.end(),
                        [handler](const auto& entry) { return entry.handler == handler; });
}

template <class Entries, class Handler>
IPtr<Handler> removeHandler(Entries& entries, Handler* handler)
{
    const auto found = findHandler(entries, handler);
    // A null handler is refused outright. The copy into `removed` takes its own reference before
    // erase drops the entry's, so the handler stays alive for the caller.
    if (!handler || found == entries.end())
        return nullptr;
    IPtr<Handler> removed = found->handler;
    entries.erase(found);
    return removed;
}

} // namespace

bool RunLoopRegistry::addEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (!handler || fd < 0 || isRegistered(handler))
        return false;
    events_.push_back({handler, fd});
    return true;
}

bool RunLoopRegistry::addTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms)
{
    if (!handler || ms == 0 || isRegistered(handler))
        return false;
    // The first due time is one interval after now, so a 50 ms timer added at time t is first due
    // at t+50 ms.
    const Clock::duration interval = std::chrono::milliseconds(ms);
    timers_.push_back({handler, interval, Clock::now() + interval});
    return true;
}

IPtr<Linux::IEventHandler> RunLoopRegistry::removeEventHandler(Linux::IEventHandler* handler)
{
    return removeHandler(events_, handler);
}

IPtr<Linux::ITimerHandler> RunLoopRegistry::removeTimer(Linux::ITimerHandler* handler)
{
    return removeHandler(timers_, handler);
}

bool RunLoopRegistry::isRegistered(Linux::IEventHandler* handler) const
{
    return findHandler(events_, handler) != events_.end();
}

bool RunLoopRegistry::isRegistered(Linux::ITimerHandler* handler) const
{
    return findHandler(timers_, handler) != timers_.end();
}

bool RunLoopRegistry::usesDescriptor(Linux::FileDescriptor fd) const
{
    return std::any_of(events_.begin(), events_.end(),
                       [fd](const EventEntry& entry) { return entry.fd == fd; });
}

} // namespace Hosting
} // namespace Tarnwick
