// A host's UI run loop for plug-in views, with the differences between Linux hosts as switches:
// how descriptors are dispatched, whether a descriptor may be registered twice, and whether
// handlers stay referenced after they are unregistered. Handlers are called from a snapshot, on
// the thread that made the loop; calls from any other thread are counted as faults.
#pragma once

#include <base/source/fobject.h>
#include <pluginterfaces/gui/iplugview.h>

#include "vst3_hosting/run_loop_registry.h"

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace editor_host
{

enum class FdDispatch
{
    kWhenReadable, // poll() says readable (or hung up)
    kConstantly,   // every pass of the loop, readable or not
    kNever         // descriptors registered but never called
};

struct RunLoopOptions
{
    FdDispatch fdDispatch = FdDispatch::kWhenReadable;
    bool rejectDuplicateFd = true;
    // Keeps unregistered handlers referenced until the loop goes, as some hosts do.
    bool keepUnregisteredHandlers = true;
};

class HostRunLoop : public Steinberg::FObject, public Steinberg::Linux::IRunLoop
{
public:
    using Clock = Tarnwick::Hosting::RunLoopRegistry::Clock;

    explicit HostRunLoop(const RunLoopOptions& options = {});

    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd)
        SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler)
        SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval ms) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler)
        SMTG_OVERRIDE;

    // Runs the loop for `duration`; `idle` (the host's own work) runs once per pass.
    void runFor(std::chrono::milliseconds duration);
    void setIdle(std::function<void()> work) { idle = std::move(work); }
    // One pass: descriptors per the dispatch switch, then due timers. Waits at most `wait`.
    void runOnce(std::chrono::milliseconds wait);

    // Calls every registered descriptor handler once, as a host polling blindly does.
    void callEventHandlersOnce();
    // Calls handlers that were unregistered but are still held, as late hosts do.
    void callReleasedHandlers();

    size_t getEventHandlerCount() const { return registry.eventHandlers().size(); }
    size_t getTimerCount() const { return registry.timers().size(); }
    // The intervals of the registered timers, in registration order.
    std::vector<std::chrono::milliseconds> getTimerIntervals() const;
    int getForeignThreadCalls() const { return foreignThreadCalls; }
    int getRejectedRegistrations() const { return rejected; }

    OBJ_METHODS(HostRunLoop, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Linux::IRunLoop)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    void checkThread();
    void dispatchDescriptors(std::chrono::milliseconds wait);
    void dispatchTimers();

    RunLoopOptions options;
    std::thread::id uiThread;
    Tarnwick::Hosting::RunLoopRegistry registry;
    std::vector<Steinberg::IPtr<Steinberg::FUnknown>> released;
    std::function<void()> idle;
    int foreignThreadCalls = 0;
    int rejected = 0;
};

} // namespace editor_host
