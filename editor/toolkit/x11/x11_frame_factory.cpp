/*
 * Makes the platform frame for a host window: the parent pointer carries the host's XID, and the
 * X11 frame is built on the run loop the factory was given.
 */
#include "editor/toolkit/x11/x11_frame_factory.h"

#include <cstdint>

#include "editor/toolkit/x11/x11_frame.h"

namespace VSTGUI
{
namespace X11
{

std::unique_ptr<IPlatformFrame> X11FrameFactory::createPlatformFrame(CFrame* frame,
                                                                     const CRect& size,
                                                                     void* parent,
                                                                     PlatformType type)
{
    // Only an X11 window ID parent is served; any other platform type gets no frame.
    if (type != PlatformType::kX11EmbedWindowID)
        return nullptr;
    // The pointer's bits are the window ID itself, not an address.
    const auto parentWindow = static_cast<Window>(reinterpret_cast<uintptr_t>(parent));
    return X11Frame::create(frame, size, parentWindow, runLoop);
}

} // namespace X11
} // namespace VSTGUI
