#pragma once

#include <cstdint>

// The host's run loop as the X11 platform sees it: a plug-in runs no event thread of its own,
// so its X connection's descriptor and its timers are served by the host, on the UI thread.
namespace VSTGUI
{
namespace X11
{

class IEventHandler
{
public:
    virtual ~IEventHandler() = default;
    // The descriptor may be readable (hosts also call this when it is not).
    virtual void onEvent() = 0;
};

class ITimerHandler
{
public:
    virtual ~ITimerHandler() = default;
    virtual void onTimer() = 0;
};

class IRunLoop
{
public:
    virtual ~IRunLoop() = default;
    virtual bool registerEventHandler(int fd, IEventHandler* handler) = 0;
    virtual void unregisterEventHandler(IEventHandler* handler) = 0;
    virtual bool registerTimer(uint64_t intervalMs, ITimerHandler* handler) = 0;
    virtual void unregisterTimer(ITimerHandler* handler) = 0;
};

} // namespace X11
} // namespace VSTGUI
