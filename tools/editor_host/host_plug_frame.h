// The IPlugFrame a host gives a plug-in view: it may also serve the host's run loop (its own or
// one shared by every frame of the process), or none at all.
#pragma once

#include "tools/editor_host/host_run_loop.h"

namespace editor_host
{

class HostPlugFrame : public Steinberg::FObject, public Steinberg::IPlugFrame
{
public:
    // A null run loop: the frame answers no Linux::IRunLoop.
    explicit HostPlugFrame(HostRunLoop* runLoop) : runLoop(runLoop) {}

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) SMTG_OVERRIDE;
    int getResizeRequests() const { return resizeRequests; }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid,
                                                 void** obj) SMTG_OVERRIDE;
    REFCOUNT_METHODS(FObject)

private:
    Steinberg::IPtr<HostRunLoop> runLoop;
    int resizeRequests = 0;
};

} // namespace editor_host
