// The bookkeeping of a host's Linux run loop: which descriptor handlers and timers a plug-in view
// registered, each handler once. Dispatching is the owner's: a host serves them its own way.
#pragma once

#include <base/source/fobject.h>
#include <pluginterfaces/gui/iplugview.h>

#include <chrono>
#include <vector>

namespace Tarnwick
{
namespace Hosting
{

class RunLoopRegistry
{
public:
    using Clock = std::chrono::steady_clock;

    struct EventEntry
    {
        Steinberg::IPtr<Steinberg::Linux::IEventHandler> handler;
        Steinberg::Linux::FileDescriptor fd;
    };
    struct TimerEntry
    {
        Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler;
        Clock::duration interval;
        Clock::time_point due; // first due one interval after registration
    };

    // False, and nothing added, for a null handler, a negative descriptor or a handler already
    // registered. An add that cannot allocate throws std::bad_alloc, also adding nothing.
    bool addEventHandler(Steinberg::Linux::IEventHandler* handler,
                         Steinberg::Linux::FileDescriptor fd);
    // False, and nothing added, for a null handler, an interval of 0 or a handler already
    // registered.
    bool addTimer(Steinberg::Linux::ITimerHandler* handler, Steinberg::Linux::TimerInterval ms);

    // The removed handler, still referenced, or null when it was not registered.
    Steinberg::IPtr<Steinberg::Linux::IEventHandler>
    removeEventHandler(Steinberg::Linux::IEventHandler* handler);
    Steinberg::IPtr<Steinberg::Linux::ITimerHandler>
    removeTimer(Steinberg::Linux::ITimerHandler* handler);

    bool isRegistered(Steinberg::Linux::IEventHandler* handler) const;
    bool isRegistered(Steinberg::Linux::ITimerHandler* handler) const;
    bool usesDescriptor(Steinberg::Linux::FileDescriptor fd) const;

    // In registration order.
    const std::vector<EventEntry>& eventHandlers() const { return events_; }
    const std::vector<TimerEntry>& timers() const { return timers_; }
    std::vector<TimerEntry>& timers() { return timers_; }

private:
    std::vector<EventEntry> events_;
    std::vector<TimerEntry> timers_;
};

} // namespace Hosting
} // namespace Tarnwick
