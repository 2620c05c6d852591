#include "vst2_bridge/editor_frame.h"

#include <algorithm>

namespace Tarnwick
{
namespace Vst2
{

using namespace Steinberg;

void EditorFrame::idle()
{
    // Handlers may unregister themselves or others: each pass calls from a copy, and skips
    // what went away during the pass.
    const std::vector<EventEntry> events = eventHandlers;
    for (const EventEntry& entry : events)
        if (isRegistered(entry.handler.get()))
            entry.handler->onFDIsSet(entry.fd);

    const Clock::time_point now = Clock::now();
    std::vector<IPtr<Linux::ITimerHandler>> due;
    for (TimerEntry& entry : timers)
    {
        if (entry.due > now)
            continue;
        due.push_back(entry.handler);
        // An idle call late by several intervals fires once, not once per missed interval.
        entry.due += entry.interval;
        if (entry.due <= now)
            entry.due = now + entry.interval;
    }
    for (const auto& handler : due)
        if (isRegistered(handler.get()))
            handler->onTimer();
}

tresult PLUGIN_API EditorFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    return view && newSize ? kResultFalse : kInvalidArgument;
}

tresult PLUGIN_API EditorFrame::registerEventHandler(Linux::IEventHandler* handler,
                                                     Linux::FileDescriptor fd)
{
    if (!handler || fd < 0 || isRegistered(handler))
        return kInvalidArgument;
    eventHandlers.push_back({handler, fd});
    return kResultTrue;
}

tresult PLUGIN_API EditorFrame::unregisterEventHandler(Linux::IEventHandler* handler)
{
    const auto found =
        std::find_if(eventHandlers.begin(), eventHandlers.end(),
                     [handler](const EventEntry& entry) { return entry.handler == handler; });
    if (!handler || found == eventHandlers.end())
        return kInvalidArgument;
    eventHandlers.erase(found);
    return kResultTrue;
}

tresult PLUGIN_API EditorFrame::registerTimer(Linux::ITimerHandler* handler,
                                              Linux::TimerInterval ms)
{
    if (!handler || ms == 0 || isRegistered(handler))
        return kInvalidArgument;
    const Clock::duration interval = std::chrono::milliseconds(ms);
    timers.push_back({handler, interval, Clock::now() + interval});
    return kResultTrue;
}

tresult PLUGIN_API EditorFrame::unregisterTimer(Linux::ITimerHandler* handler)
{
    const auto found =
        std::find_if(timers.begin(), timers.end(),
                     [handler](const TimerEntry& e) { return e.handler == handler; });
    if (!handler || found == timers.end())
        return kInvalidArgument;
    timers.erase(found);
    return kResultTrue;
}

bool EditorFrame::isRegistered(Linux::IEventHandler* handler) const
{
    return std::any_of(eventHandlers.begin(), eventHandlers.end(),
                       [handler](const EventEntry& entry) { return entry.handler == handler; });
}

bool EditorFrame::isRegistered(Linux::ITimerHandler* handler) const
{
    return std::any_of(timers.begin(), timers.end(),
                       [handler](const TimerEntry& entry) { return entry.handler == handler; });
}

} // namespace Vst2
} // namespace Tarnwick
