#include "editor/vst3/run_loop_bridge.h"

#include <base/source/fobject.h>

#include <algorithm>

namespace Steinberg
{
namespace Vst
{

class RunLoopBridge::EventLink : public FObject, public Linux::IEventHandler
{
public:
    explicit EventLink(VSTGUI::X11::IEventHandler* target) : target(target) {}
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) SMTG_OVERRIDE
    {
        IPtr<EventLink> keep(this); // the handler may unregister this link
        if (target)
            target->onEvent();
    }
    VSTGUI::X11::IEventHandler* target;

    OBJ_METHODS(EventLink, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IEventHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

class RunLoopBridge::TimerLink : public FObject, public Linux::ITimerHandler
{
public:
    explicit TimerLink(VSTGUI::X11::ITimerHandler* target) : target(target) {}
    void PLUGIN_API onTimer() SMTG_OVERRIDE
    {
        IPtr<TimerLink> keep(this);
        if (target)
            target->onTimer();
    }
    VSTGUI::X11::ITimerHandler* target;

    OBJ_METHODS(TimerLink, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::ITimerHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

RunLoopBridge::RunLoopBridge(Linux::IRunLoop* hostRunLoop) : hostRunLoop(hostRunLoop) {}

RunLoopBridge::~RunLoopBridge()
{
    unregisterAll();
}

bool RunLoopBridge::registerEventHandler(int fd, VSTGUI::X11::IEventHandler* handler)
{
    auto link = owned(new EventLink(handler));
    if (hostRunLoop->registerEventHandler(link, fd) != kResultTrue)
    {
        link->target = nullptr;
        return false;
    }
    eventLinks.push_back(link);
    return true;
}

void RunLoopBridge::unregisterEventHandler(VSTGUI::X11::IEventHandler* handler)
{
    const auto found =
        std::find_if(eventLinks.begin(), eventLinks.end(),
                     [handler](const auto& link) { return link->target == handler; });
    if (found == eventLinks.end())
        return;
    IPtr<EventLink> link = *found;
    eventLinks.erase(found);
    link->target = nullptr;
    hostRunLoop->unregisterEventHandler(link);
}

bool RunLoopBridge::registerTimer(uint64_t intervalMs, VSTGUI::X11::ITimerHandler* handler)
{
    auto link = owned(new TimerLink(handler));
    if (hostRunLoop->registerTimer(link, intervalMs) != kResultTrue)
    {
        link->target = nullptr;
        return false;
    }
    timerLinks.push_back(link);
    return true;
}

void RunLoopBridge::unregisterTimer(VSTGUI::X11::ITimerHandler* handler)
{
    const auto found =
        std::find_if(timerLinks.begin(), timerLinks.end(),
                     [handler](const auto& link) { return link->target == handler; });
    if (found == timerLinks.end())
        return;
    IPtr<TimerLink> link = *found;
    timerLinks.erase(found);
    link->target = nullptr;
    hostRunLoop->unregisterTimer(link);
}

void RunLoopBridge::unregisterAll()
{
    while (!eventLinks.empty())
        unregisterEventHandler(eventLinks.back()->target);
    while (!timerLinks.empty())
        unregisterTimer(timerLinks.back()->target);
}

} // namespace Vst
} // namespace Steinberg
