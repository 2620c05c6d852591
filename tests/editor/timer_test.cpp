/*
 * Checks CVSTGUITimer. fire reaches the target only between start and stop, a driver is told of
 * each start and stop with the period then in force, and the target may drop its own reference
 * while it is being notified. Target counts ticks and accepts only the kMsgTimer pointer; Driver
 * logs "start" or "stop" with the fire time.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "editor/toolkit/timer.h"

using namespace VSTGUI;

namespace
{
struct Target : CBaseObject
{
    int ticks = 0;
    CBaseObject* lastSender = nullptr;
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override
    {
        if (message != CVSTGUITimer::kMsgTimer) // identity, not text
            return kMessageUnknown;
        ++ticks;
        lastSender = sender;
        return kMessageNotified;
    }
};

struct Driver : ITimerDriver
{
    std::vector<std::string> events;
    void timerStarted(CVSTGUITimer* timer) override
    {
        events.push_back("start " + std::to_string(timer->getFireTime()));
    }
    void timerStopped(CVSTGUITimer* timer) override
    {
        events.push_back("stop " + std::to_string(timer->getFireTime()));
    }
};
} // namespace

TEST(CVSTGUITimerTest, FiringTellsTheTargetOnlyWhileRunning)
{
    Target target;
    auto timer = makeOwned<CVSTGUITimer>(&target, 50);
    timer->fire();
    EXPECT_EQ(target.ticks, 0);
    timer->start();
    timer->fire();
    timer->fire();
    EXPECT_EQ(target.ticks, 2);
    EXPECT_EQ(target.lastSender, timer.get());
    timer->stop();
    timer->fire();
    EXPECT_EQ(target.ticks, 2);
    char sameText[] = "timer";
    // A buffer at a different address is not the timer message, whatever text it holds.
    EXPECT_EQ(target.notify(timer, sameText), kMessageUnknown);
}

TEST(CVSTGUITimerTest, DriverSeesStartsStopsAndNewPeriods)
{
    Target target;
    Driver driver;
    {
        // The timer starts at once with period 300. Changing a running timer's period to 50 stops
        // it and restarts it. Setting the same period again, or starting again, returns false and
        // tells the driver nothing. Leaving the scope stops the timer.
        auto timer = makeOwned<CVSTGUITimer>(&target, 300, true, &driver);
        EXPECT_TRUE(timer->isRunning());
        EXPECT_TRUE(timer->setFireTime(50));
        EXPECT_FALSE(timer->setFireTime(50));
        EXPECT_FALSE(timer->start());
    }
    EXPECT_THAT(driver.events,
                ::testing::ElementsAre("start 300", "stop 300", "start 50", "stop 50"));
}

TEST(CVSTGUITimerTest, TargetMayReleaseTheTimerWhileTold)
{
    struct Releaser : CBaseObject
    {
        CVSTGUITimer* timer = nullptr;
        CMessageResult notify(CBaseObject*, IdStringPtr) override
        {
            timer->stop();
            timer->forget();
            timer = nullptr;
            return kMessageNotified;
        }
    } releaser;
    releaser.timer = new CVSTGUITimer(&releaser, 10, true);
    CVSTGUITimer* timer = releaser.timer;
    // After new the timer holds one reference, and this call makes two. The forget in notify
    // brings it back to one, which the final forget releases.
    timer->remember(); // held here so that the test can look after the release
    timer->fire();
    EXPECT_EQ(releaser.timer, nullptr);
    EXPECT_EQ(timer->getNbReference(), 1);
    EXPECT_FALSE(timer->isRunning());
    timer->forget();
}
