// The run loop the VST 2.4 bridge serves from effEditIdle, when the heap is exhausted or a handler
// fails: registrations answer a code and add nothing, and idle() lets nothing out. Its own
// executable: it replaces the global allocation functions.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "common/failing_allocation.h"
#include "vst2_bridge/editor_frame.h"

namespace
{

using namespace Steinberg;
using Tarnwick::Vst2::EditorFrame;

class SpyEventHandler : public FObject, public Linux::IEventHandler
{
public:
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) SMTG_OVERRIDE
    {
        ++calls;
        if (throws)
            throw std::runtime_error("event handler failed");
    }
    int calls = 0;
    bool throws = false;

    OBJ_METHODS(SpyEventHandler, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IEventHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

class SpyTimerHandler : public FObject, public Linux::ITimerHandler
{
public:
    void PLUGIN_API onTimer() SMTG_OVERRIDE
    {
        ++calls;
        if (throws)
            throw std::runtime_error("timer handler failed");
    }
    int calls = 0;
    bool throws = false;

    OBJ_METHODS(SpyTimerHandler, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::ITimerHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

constexpr Linux::TimerInterval kShortInterval = 1; // ms

// Lets a timer of kShortInterval come due: waits at least that long, however long it takes.
void waitForShortInterval()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kShortInterval));
}

struct RegistrationRow
{
    const char* name;
    bool timer;
    int registeredBefore; // handlers of the same kind already there
};

tresult registerOne(EditorFrame& frame, const RegistrationRow& row)
{
    if (row.timer)
        return frame.registerTimer(owned(new SpyTimerHandler), 100);
    return frame.registerEventHandler(owned(new SpyEventHandler), 0);
}

TEST(EditorFrame, ARegistrationThatCannotBeStoredAnswersOutOfMemoryAndAddsNothing)
{
    const RegistrationRow rows[] = {
        {"first event handler", false, 0},
        {"second event handler", false, 1},
        {"first timer", true, 0},
        {"second timer", true, 1},
    };
    for (const RegistrationRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto frame = owned(new EditorFrame);
        for (int i = 0; i < row.registeredBefore; ++i)
            ASSERT_EQ(registerOne(*frame, row), kResultTrue);
        // The handler exists before the allocation that fails: the registry's own store fails.
        IPtr<SpyEventHandler> eventHandler = owned(new SpyEventHandler);
        IPtr<SpyTimerHandler> timerHandler = owned(new SpyTimerHandler);
        tresult result = kResultTrue;
        bool failed = false;
        {
            FailingNthAllocation failing(1);
            result = row.timer ? frame->registerTimer(timerHandler, 100)
                               : frame->registerEventHandler(eventHandler, 0);
            failed = failing.failed();
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(result, kOutOfMemory);
        EXPECT_EQ(frame->getRegistrationCount(), static_cast<size_t>(row.registeredBefore));
        // Nothing half-stored: the same handler registers, once, and unregisters.
        const tresult again = row.timer ? frame->registerTimer(timerHandler, 100)
                                        : frame->registerEventHandler(eventHandler, 0);
        EXPECT_EQ(again, kResultTrue);
        EXPECT_EQ(frame->getRegistrationCount(), static_cast<size_t>(row.registeredBefore + 1));
        const tresult removed = row.timer ? frame->unregisterTimer(timerHandler)
                                          : frame->unregisterEventHandler(eventHandler);
        EXPECT_EQ(removed, kResultTrue);
        EXPECT_EQ(frame->getRegistrationCount(), static_cast<size_t>(row.registeredBefore));
    }
}

TEST(EditorFrame, AnIdlePassThatCannotTakeItsCopyIsServedAtTheNext)
{
    struct Row
    {
        const char* name;
        bool timer;
    };
    const Row rows[] = {{"descriptor handler", false}, {"due timer", true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto frame = owned(new EditorFrame);
        auto eventHandler = owned(new SpyEventHandler);
        auto timerHandler = owned(new SpyTimerHandler);
        if (row.timer)
            ASSERT_EQ(frame->registerTimer(timerHandler, kShortInterval), kResultTrue);
        else
            ASSERT_EQ(frame->registerEventHandler(eventHandler, 0), kResultTrue);
        waitForShortInterval();
        bool failed = false;
        {
            FailingNthAllocation failing(1);
            frame->idle();
            failed = failing.failed();
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(eventHandler->calls + timerHandler->calls, 0);
        frame->idle();
        EXPECT_EQ(eventHandler->calls + timerHandler->calls, 1);
    }
}

TEST(EditorFrame, AHandlerThatFailsEndsOnlyItsOwnCall)
{
    auto frame = owned(new EditorFrame);
    auto failingEvents = owned(new SpyEventHandler);
    auto events = owned(new SpyEventHandler);
    auto failingTimer = owned(new SpyTimerHandler);
    auto timer = owned(new SpyTimerHandler);
    failingEvents->throws = true;
    failingTimer->throws = true;
    ASSERT_EQ(frame->registerEventHandler(failingEvents, 0), kResultTrue);
    ASSERT_EQ(frame->registerEventHandler(events, 0), kResultTrue);
    ASSERT_EQ(frame->registerTimer(failingTimer, kShortInterval), kResultTrue);
    ASSERT_EQ(frame->registerTimer(timer, kShortInterval), kResultTrue);
    waitForShortInterval();
    frame->idle();
    EXPECT_EQ(failingEvents->calls, 1);
    EXPECT_EQ(events->calls, 1);
    EXPECT_EQ(failingTimer->calls, 1);
    EXPECT_EQ(timer->calls, 1);
    EXPECT_EQ(frame->getRegistrationCount(), 4u);
}

} // namespace
