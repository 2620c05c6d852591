#include "vst2_bridge/editor_frame.h"

#include <vector>

namespace Tarnwick
{
namespace Vst2
{

using namespace Steinberg;

void EditorFrame::idle()
{
    using Clock = Hosting::RunLoopRegistry::Clock;
    // Handlers may unregister themselves or others: each pass calls from a copy, and skips
    // what went away during the pass.
    const auto events = registry.eventHandlers();
    for (const auto& entry : events)
        if (registry.isRegistered(entry.handler.get()))
            entry.handler->onFDIsSet(entry.fd);

    const Clock::time_point now = Clock::now();
    std::vector<IPtr<Linux::ITimerHandler>> due;
    for (auto& entry : registry.timers())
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
        if (registry.isRegistered(handler.get()))
            handler->onTimer();
}

tresult PLUGIN_API EditorFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    return view && newSize ? kResultFalse : kInvalidArgument;
}

tresult PLUGIN_API EditorFrame::registerEventHandler(Linux::IEventHandler* handler,
                                                     Linux::FileDescriptor fd)
{
    return registry.addEventHandler(handler, fd) ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API EditorFrame::unregisterEventHandler(Linux::IEventHandler* handler)
{
    return registry.removeEventHandler(handler) ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API EditorFrame::registerTimer(Linux::ITimerHandler* handler,
                                              Linux::TimerInterval ms)
{
    return registry.addTimer(handler, ms) ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API EditorFrame::unregisterTimer(Linux::ITimerHandler* handler)
{
    return registry.removeTimer(handler) ? kResultTrue : kInvalidArgument;
}

} // namespace Vst2
} // namespace Tarnwick
