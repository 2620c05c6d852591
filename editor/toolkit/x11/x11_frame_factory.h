#pragma once

#include "editor/toolkit/platform_frame.h"
#include "editor/toolkit/x11/run_loop.h"

// Makes X11 frames inside a host's window (the parent is the host's XID), served by the host's
// run loop.
namespace VSTGUI
{
namespace X11
{

class X11FrameFactory : public IPlatformFrameFactory
{
public:
    explicit X11FrameFactory(IRunLoop* runLoop) : runLoop(runLoop) {}

    std::unique_ptr<IPlatformFrame> createPlatformFrame(CFrame* frame, const CRect& size,
                                                        void* parent, PlatformType type) override;

private:
    IRunLoop* runLoop;
};

} // namespace X11
} // namespace VSTGUI
