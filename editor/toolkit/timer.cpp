/*
 * Keeps a running flag for the timer and reports each real start and stop to the driver, if there
 * is one. fire() notifies the target only while the timer runs.
 */
#include "editor/toolkit/timer.h"

namespace VSTGUI
{

const IdStringPtr CVSTGUITimer::kMsgTimer = "timer";

CVSTGUITimer::CVSTGUITimer(CBaseObject* timerObject, uint32 fireTime, bool doStart,
                           ITimerDriver* driver)
    : timerObject(timerObject)
    , driver(driver)
    , fireTime(fireTime)
{
    if (doStart)
        start();
}

CVSTGUITimer::~CVSTGUITimer()
{
    stop();
}

bool CVSTGUITimer::start()
{
    // Starting a running timer, or stopping a stopped one, returns false and leaves the driver
    // untold.
    if (running)
        return false;
    running = true;
    if (driver)
        driver->timerStarted(this);
    return true;
}

bool CVSTGUITimer::stop()
{
    if (!running)
        return false;
    running = false;
    if (driver)
        driver->timerStopped(this);
    return true;
}

bool CVSTGUITimer::setFireTime(uint32 newFireTime)
{
    if (newFireTime == fireTime)
        return false;
    // stop() returns whether the timer was running, so only a running timer is started again and
    // its driver hears of the new period.
    const bool wasRunning = stop();
    fireTime = newFireTime;
    if (wasRunning)
        start();
    return true;
}

void CVSTGUITimer::setDriver(ITimerDriver* newDriver)
{
    const bool wasRunning = stop();
    driver = newDriver;
    if (wasRunning)
        start();
}

void CVSTGUITimer::fire()
{
    if (!running || !timerObject)
        return;
    remember(); // the target may release the timer while it is told
    timerObject->notify(this, kMsgTimer);
    forget();
}

} // namespace VSTGUI
