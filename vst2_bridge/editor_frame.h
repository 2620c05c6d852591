// The IPlugFrame a VST 2.4 host cannot give: the bridge hands it to the editor's view, and its
// Linux run loop is served from the host's effEditIdle calls, on the host's UI thread.
#pragma once

#include <base/source/fobject.h>
#include <pluginterfaces/gui/iplugview.h>

#include "vst3_hosting/run_loop_registry.h"

namespace Tarnwick
{
namespace Vst2
{

class EditorFrame : public Steinberg::FObject,
                    public Steinberg::IPlugFrame,
                    public Steinberg::Linux::IRunLoop
{
public:
    EditorFrame() = default;

    // One pass: every descriptor handler once (it reads without blocking, readable or not, and
    // also drains what its X library has already queued), then the timers that are due. Never
    // throws: a failing handler ends its own call, and a stage that cannot allocate its copy
    // waits for the next pass.
    void idle();

    size_t getRegistrationCount() const
    {
        return registry.eventHandlers().size() + registry.timers().size();
    }

    //---IPlugFrame: the editor has one size; the host's window is not resized.
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) SMTG_OVERRIDE;

    //---Linux::IRunLoop: a registration that cannot be stored answers kOutOfMemory, adding nothing.
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd)
        SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler)
        SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval ms) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler)
        SMTG_OVERRIDE;

    OBJ_METHODS(EditorFrame, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::IPlugFrame)
    DEF_INTERFACE(Steinberg::Linux::IRunLoop)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    void serveEventHandlers();
    void serveTimers();

    Hosting::RunLoopRegistry registry;
};

} // namespace Vst2
} // namespace Tarnwick
