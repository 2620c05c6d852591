#pragma once

#include "editor/toolkit/base_object.h"

// A periodic timer. The platform (or a test, by hand) calls fire() once per period; each firing
// sends kMsgTimer to the target, which tells it apart by the pointer's identity.
namespace VSTGUI
{

class CVSTGUITimer;

// Schedules started timers on a run loop.
class ITimerDriver
{
public:
    virtual ~ITimerDriver() = default;
    virtual void timerStarted(CVSTGUITimer* timer) = 0;
    virtual void timerStopped(CVSTGUITimer* timer) = 0;
};

class CVSTGUITimer : public CBaseObject
{
public:
    static const IdStringPtr kMsgTimer;

    // fireTime in milliseconds.
    CVSTGUITimer(CBaseObject* timerObject, uint32 fireTime = 100, bool doStart = false,
                 ITimerDriver* driver = nullptr);
    ~CVSTGUITimer() override;
    CVSTGUITimer(const CVSTGUITimer&) = delete;
    CVSTGUITimer& operator=(const CVSTGUITimer&) = delete;

    bool start();
    bool stop();
    // A running timer restarts with the new period.
    bool setFireTime(uint32 newFireTime);
    uint32 getFireTime() const { return fireTime; }
    bool isRunning() const { return running; }
    void setDriver(ITimerDriver* newDriver);

    // One period has passed: notifies the target when the timer runs.
    void fire();

private:
    CBaseObject* timerObject;
    ITimerDriver* driver;
    uint32 fireTime;
    bool running = false;
};

} // namespace VSTGUI
