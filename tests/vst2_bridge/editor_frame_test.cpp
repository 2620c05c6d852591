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

// Registered as a descriptor handler or as a timer: counts the calls, and fails them on demand.
class SpyHandler : public FObject, public Linux::IEventHandler, public Linux::ITimerHandler
{
public:
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) SMTG_OVERRIDE { call(); }
    void PLUGIN_API onTimer() SMTG_OVERRIDE { call(); }
    int calls = 0;
    bool throws = false;

    OBJ_METHODS(SpyHandler, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IEventHandler)
    DEF_INTERFACE(Linux::ITimerHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    void call()
    {
        ++calls;
        if (throws)
            throw std::runtime_error("handler failed");
    }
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

tresult registerHandler(EditorFrame& frame, bool timer, SpyHandler* handler)
{
    return timer ? frame.registerTimer(handler, 100) : frame.registerEventHandler(handler, 0);
}

tresult unregisterHandler(EditorFrame& frame, bool timer, SpyHandler* handler)
{
    return timer ? frame.unregisterTimer(handler) : frame.unregisterEventHandler(handler);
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
            ASSERT_EQ(registerHandler(*frame, row.timer, owned(new SpyHandler)), kResultTrue);
        // The handler exists before the allocation that fails: the registry's own store fails.
        IPtr<SpyHandler> handler = owned(new SpyHandler);
        tresult result = kResultTrue;
        bool failed = false;
        {
            FailingNthAllocation failing(1);
            result = registerHandler(*frame, row.timer, handler);
            failed = failing.failed();
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(result, kOutOfMemory);
        EXPECT_EQ(frame->getRegistrationCount(), static_cast<size_t>(row.registeredBefore));
        // Nothing half-stored: the same handler registers, once, and unregisters.
        EXPECT_EQ(registerHandler(*frame, row.timer, handler), kResultTrue);
        EXPECT_EQ(frame->getRegistrationCount(), static_cast<size_t>(row.registeredBefore + 1));
        EXPECT_EQ(unregisterHandler(*frame, row.timer, handler), kResultTrue);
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
        auto handler = owned(new SpyHandler);
        if (row.timer)
            ASSERT_EQ(frame->registerTimer(handler, kShortInterval), kResultTrue);
        else
            ASSERT_EQ(frame->registerEventHandler(handler, 0), kResultTrue);
        waitForShortInterval();
        bool failed = false;
        {
            FailingNthAllocation failing(1);
            frame->idle();
            failed = failing.failed();
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(handler->calls, 0);
        frame->idle();
        EXPECT_EQ(handler->calls, 1);
    }
}

TEST(EditorFrame, AHandlerThatFailsEndsOnlyItsOwnCall)
{
    auto frame = owned(new EditorFrame);
    auto failingEvents = owned(new SpyHandler);
    auto events = owned(new SpyHandler);
    auto failingTimer = owned(new SpyHandler);
    auto timer = owned(new SpyHandler);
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
