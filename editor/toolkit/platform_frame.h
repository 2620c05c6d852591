#pragma once

#include <memory>

#include "editor/toolkit/geometry.h"

// What a frame needs from a window system. A frame opened without a window paints offscreen and
// needs none of this.
namespace VSTGUI
{

class CFrame;

class IPlatformFrame
{
public:
    virtual ~IPlatformFrame() = default;
    // Part of the frame needs painting: the window system should send a paint event for it.
    virtual void invalidRect(const CRect& rect) = 0;
    virtual bool setSize(const CRect& size) = 0;
};

class IPlatformFrameFactory
{
public:
    virtual ~IPlatformFrameFactory() = default;
    // A window inside `parent` that sends the frame's platform events; null on failure.
    virtual std::unique_ptr<IPlatformFrame>
    createPlatformFrame(CFrame* frame, const CRect& size, void* parent, PlatformType type) = 0;
};

} // namespace VSTGUI
