#include "vst2_bridge/editor_frame.h"

#include <vector>

#include "vst3_plugin_base/caught_exception.h"

namespace Tarnwick
{
namespace Vst2
{

using namespace Steinberg;

void EditorFrame::idle()
{
    // Reached from the host's effEditIdle, which has no answer for a failure: a stage that
    // cannot take its copy is skipped this pass, and served at the next.
    Tarnwick::guarded([this] { serveEventHandlers(); }, [] {});
    Tarnwick::guarded([this] { serveTimers(); }, [] {});
}

void EditorFrame::serveEventHandlers()
{
    // Handlers may unregister themselves or others: each pass calls from a copy, and skips
    // what went away during the pass.
    const auto events = registry.eventHandlers();
    for (const auto& entry : events)
        if (registry.isRegistered(entry.handler.get()))
            // A handler's failure ends its own call, not the others' turns.
            Tarnwick::guarded([&entry] { entry.handler->onFDIsSet(entry.fd); }, [] {});
}

void EditorFrame::serveTimers()
{
    using Clock = Hosting::RunLoopRegistry::Clock;
    std::vector<IPtr<Linux::ITimerHandler>> due;
    due.reserve(registry.timers().size()); // the only allocation: before any due time moves
    const Clock::time_point now = Clock::now();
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
            Tarnwick::guarded([&handler] { handler->onTimer(); }, [] {});
}

tresult PLUGIN_API EditorFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    return view && newSize ? kResultFalse : kInvalidArgument;
}

tresult PLUGIN_API EditorFrame::registerEventHandler(Linux::IEventHandler* handler,
                                                     Linux::FileDescriptor fd)
try
{
    return registry.addEventHandler(handler, fd) ? kResultTrue : kInvalidArgument;
}
catch (...)
{
    return Tarnwick::resultOfCaughtException();
}

tresult PLUGIN_API EditorFrame::unregisterEventHandler(Linux::IEventHandler* handler)
try
{
    return registry.removeEventHandler(handler) ? kResultTrue : kInvalidArgument;
}
catch (...)
{
    return Tarnwick::resultOfCaughtException();
}

tresult PLUGIN_API EditorFrame::registerTimer(Linux::ITimerHandler* handler,
                                              Linux::TimerInterval ms)
try
{
    return registry.addTimer(handler, ms) ? kResultTrue : kInvalidArgument;
}
catch (...)
{
    return Tarnwick::resultOfCaughtException();
}

tresult PLUGIN_API EditorFrame::unregisterTimer(Linux::ITimerHandler* handler)
try
{
    return registry.removeTimer(handler) ? kResultTrue : kInvalidArgument;
}
catch (...)
{
    return Tarnwick::resultOfCaughtException();
}

} // namespace Vst2
} // namespace Tarnwick
