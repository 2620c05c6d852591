/*
 * Implements the frame handed to a plug-in view. Resize requests are counted and refused.
 * Interface queries answer IPlugFrame, and also Linux::IRunLoop when a run loop was given.
 */
#include "tools/editor_host/host_plug_frame.h"

using namespace Steinberg;

namespace editor_host
{

tresult PLUGIN_API HostPlugFrame::resizeView(IPlugView*, ViewRect*)
{
    ++resizeRequests;
    return kResultFalse;
}

tresult PLUGIN_API HostPlugFrame::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IPlugFrame)
    QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
    if (runLoop && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
    {
        // The caller gets a reference of its own, which it releases through the returned
        // interface.
        runLoop->addRef();
        *obj = static_cast<Linux::IRunLoop*>(runLoop.get());
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

} // namespace editor_host
