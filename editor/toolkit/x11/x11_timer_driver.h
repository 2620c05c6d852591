#pragma once

#include <memory>
#include <vector>

#include "editor/toolkit/timer.h"
#include "editor/toolkit/x11/run_loop.h"

// Runs the toolkit's timers on the host's run loop: each started timer is one run-loop timer
// at its period, taken back when it stops or when the driver goes.
namespace VSTGUI
{
namespace X11
{

class X11TimerDriver : public ITimerDriver
{
public:
    explicit X11TimerDriver(IRunLoop* runLoop);
    ~X11TimerDriver() override;
    X11TimerDriver(const X11TimerDriver&) = delete;
    X11TimerDriver& operator=(const X11TimerDriver&) = delete;

    void timerStarted(CVSTGUITimer* timer) override;
    void timerStopped(CVSTGUITimer* timer) override;
    size_t getRunningCount() const { return slots.size(); }

private:
    class Slot;
    std::vector<std::unique_ptr<Slot>> slots;
    IRunLoop* runLoop;
};

} // namespace X11
} // namespace VSTGUI
