/*
 * Ties one view to a host window, a frame and a run loop as the profile says, and drives them.
 * Members are made in declaration order. The window is left unmapped when the profile maps it
 * after attach. The loop is shared or owned, and the frame is given the loop unless the profile
 * has none. Each loop pass pumps the window's X events before the run loop.
 */
#include "tools/editor_host/host_session.h"

using namespace Steinberg;

namespace editor_host
{

HostSession::HostSession(const HostProfile& profile, HostRunLoop* sharedLoop)
    : profile(profile)
    , window(profile.embedder, !profile.mapParentAfterAttach, profile.focus)
    , runLoop(sharedLoop ? IPtr<HostRunLoop>(sharedLoop) : owned(new HostRunLoop(profile.loop)))
    , plugFrame(owned(new HostPlugFrame(profile.noRunLoop ? nullptr : runLoop.get())))
{
}

HostSession::~HostSession()
{
    // The profile's teardown runs before the frame and loop references are dropped.
    if (view)
        detach();
}

tresult HostSession::attach(IPlugView* newView)
{
    view = newView;
    view->setFrame(plugFrame);
    const tresult result = view->attached(window.getParentHandle(), kPlatformTypeX11EmbedWindowID);
    if (profile.mapParentAfterAttach)
        window.map();
    return result;
}

void HostSession::run(std::chrono::milliseconds duration)
{
    const auto end = HostRunLoop::Clock::now() + duration;
    // do-while, so there is at least one pass even for a zero duration.
    do
    {
        window.pump();
        runLoop->runOnce(std::chrono::milliseconds(2));
    } while (HostRunLoop::Clock::now() < end);
}

bool HostSession::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = HostRunLoop::Clock::now() + limit;
    // done is checked before the deadline, so a condition that already holds returns true at once,
    // even with a zero limit.
    while (!done())
    {
        if (HostRunLoop::Clock::now() >= end)
            return false;
        window.pump();
        runLoop->runOnce(std::chrono::milliseconds(2));
    }
    return true;
}

void HostSession::detach()
{
    if (!view)
        return;
    // Every order ends with the view cleared. kParentFirst destroys the X parent before the view
    // hears removed().
    switch (profile.teardown)
    {
        case Teardown::kRemovedThenFrame:
            view->removed();
            view->setFrame(nullptr);
            break;
        case Teardown::kFrameThenRemoved:
            view->setFrame(nullptr);
            view->removed();
            break;
        case Teardown::kParentFirst:
            window.destroyParent();
            view->removed();
            view->setFrame(nullptr);
            break;
    }
    view = nullptr;
}

} // namespace editor_host
