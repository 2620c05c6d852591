#include "editor/toolkit/x11/x11_timer_driver.h"

#include <algorithm>

namespace VSTGUI
{
namespace X11
{

class X11TimerDriver::Slot : public ITimerHandler
{
public:
    explicit Slot(CVSTGUITimer* timer) : timer(timer) {}
    // The timer's target may stop the timer, which deletes this slot: nothing follows fire().
    void onTimer() override { timer->fire(); }
    CVSTGUITimer* const timer;
};

X11TimerDriver::X11TimerDriver(IRunLoop* runLoop) : runLoop(runLoop) {}

X11TimerDriver::~X11TimerDriver()
{
    for (auto& slot : slots)
        runLoop->unregisterTimer(slot.get());
}

void X11TimerDriver::timerStarted(CVSTGUITimer* timer)
{
    auto slot = std::make_unique<Slot>(timer);
    const uint64_t period = std::max<uint32>(timer->getFireTime(), 1);
    // Room first: once the run loop holds the slot, keeping it must not fail.
    slots.reserve(slots.size() + 1);
    if (runLoop->registerTimer(period, slot.get()))
        slots.push_back(std::move(slot));
}

void X11TimerDriver::timerStopped(CVSTGUITimer* timer)
{
    const auto found = std::find_if(slots.begin(), slots.end(),
                                    [timer](const auto& slot) { return slot->timer == timer; });
    if (found == slots.end())
        return;
    std::unique_ptr<Slot> slot = std::move(*found);
    slots.erase(found);
    runLoop->unregisterTimer(slot.get());
}

} // namespace X11
} // namespace VSTGUI
