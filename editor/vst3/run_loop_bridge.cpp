#include "editor/vst3/run_loop_bridge.h"

#include "vst3_plugin_base/caught_exception.h"

#include <base/source/fobject.h>

#include <algorithm>
#include <new>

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
        // The host's call: a failure ends this event's handling, never the host.
        Tarnwick::guarded(
            [this]
            {
                if (target)
                    target->onEvent();
            },
            [] {});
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
        Tarnwick::guarded(
            [this]
            {
                if (target)
                    target->onTimer();
            },
            [] {});
    }
    VSTGUI::X11::ITimerHandler* target;

    OBJ_METHODS(TimerLink, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::ITimerHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

namespace
{

// Registers a new link with the host and keeps it; on any failure the link is inert and the
// list unchanged. Exceptions are passed on (the caller answers them), and so is a host's
// kOutOfMemory, as std::bad_alloc.
template <class Link, class Target, class HostRegister>
bool addLink(std::vector<IPtr<Link>>& links, Target* target, HostRegister&& hostRegister)
{
    links.reserve(links.size() + 1); // nothing can fail once the host holds the link
    auto link = owned(new Link(target));
    tresult answer = kResultFalse;
    try
    {
        answer = hostRegister(link.get());
    }
    catch (...)
    {
        link->target = nullptr;
        throw;
    }
    if (answer != kResultTrue)
    {
        link->target = nullptr;
        // A host out of memory fails the caller as this module's own allocation would.
        if (answer == kOutOfMemory)
            throw std::bad_alloc();
        return false;
    }
    links.push_back(link);
    return true;
}

// Takes the link of `target` out of the list and the host's run loop. A host that fails to
// unregister it keeps an inert link: unregistering is reached from destructors.
template <class Link, class Target, class HostUnregister>
void removeLink(std::vector<IPtr<Link>>& links, Target* target, HostUnregister&& hostUnregister)
{
    const auto found = std::find_if(links.begin(), links.end(),
                                    [target](const auto& link) { return link->target == target; });
    if (found == links.end())
        return;
    IPtr<Link> link = *found;
    links.erase(found);
    link->target = nullptr;
    Tarnwick::guarded([&] { hostUnregister(link.get()); }, [] {});
}

} // namespace

RunLoopBridge::RunLoopBridge(Linux::IRunLoop* hostRunLoop) : hostRunLoop(hostRunLoop) {}

RunLoopBridge::~RunLoopBridge()
{
    unregisterAll();
}

bool RunLoopBridge::registerEventHandler(int fd, VSTGUI::X11::IEventHandler* handler)
{
    return addLink(eventLinks, handler,
                   [this, fd](EventLink* link)
                   { return hostRunLoop->registerEventHandler(link, fd); });
}

void RunLoopBridge::unregisterEventHandler(VSTGUI::X11::IEventHandler* handler)
{
    removeLink(eventLinks, handler,
               [this](EventLink* link) { hostRunLoop->unregisterEventHandler(link); });
}

bool RunLoopBridge::registerTimer(uint64_t intervalMs, VSTGUI::X11::ITimerHandler* handler)
{
    return addLink(timerLinks, handler,
                   [this, intervalMs](TimerLink* link)
                   { return hostRunLoop->registerTimer(link, intervalMs); });
}

void RunLoopBridge::unregisterTimer(VSTGUI::X11::ITimerHandler* handler)
{
    removeLink(timerLinks, handler,
               [this](TimerLink* link) { hostRunLoop->unregisterTimer(link); });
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
