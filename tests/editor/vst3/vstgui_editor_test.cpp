// The plug-in view's host entries when the heap is exhausted or the controller fails: each answers
// a result code, what failed half-way is undone, and the next ordinary call works. The view runs
// offscreen on the VST 2.4 bridge's frame, whose run loop is served by hand. Its own executable:
// it replaces the global allocation functions.
#include <gtest/gtest.h>

#include <public.sdk/source/vst/vsteditcontroller.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/failing_allocation.h"
#include "editor/toolkit/frame.h"
#include "editor/toolkit/timer.h"
#include "editor/toolkit/ui_description.h"
#include "editor/toolkit/x11/x11_timer_driver.h"
#include "editor/vst3/parameter_change_listener.h"
#include "editor/vst3/run_loop_bridge.h"
#include "editor/vst3/vst3_editor.h"
#include "editor/vst3/vst3_editor_delegate.h"
#include "vst2_bridge/editor_frame.h"

namespace
{

using namespace Steinberg;
using Tarnwick::Vst2::EditorFrame;

// Matches the control tag "Level" with tag 1 in the description, which binds the text edit to this
// parameter.
constexpr Vst::ParamID kLevel = 1;

// A single template named "Editor", which is the name SetUp passes to OffscreenEditor, holding one
// text edit bound to tag 1.
const char* const kDescription = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<vstgui-ui-description version="1">
	<control-tags>
		<control-tag name="Level" tag="1"/>
	</control-tags>
	<template name="Editor" class="CViewContainer" origin="0, 0" size="200, 100">
		<view class="CTextEdit" origin="10, 10" size="80, 16" control-tag="Level"/>
	</template>
</vstgui-ui-description>
)XML";

// Every piece of news goes into a log whose entries are long enough to need the heap, so that
// attaching, opening, closing and removing each allocate in the controller too.
class SpyController : public Vst::EditController, public VSTGUI::VST3EditorDelegate
{
public:
    SpyController()
    {
        parameters.addParameter(STR16("Level"), nullptr, 0, 0.5, Vst::ParameterInfo::kCanAutomate,
                                kLevel);
    }

    void editorAttached(Vst::EditorView*) override { log.emplace_back("the editor was attached"); }
    void editorRemoved(Vst::EditorView*) override { log.emplace_back("the editor was removed"); }
    void didOpen(VSTGUI::VST3Editor*) override { log.emplace_back("the editor has opened"); }
    // When failsWhenClosing is set, it throws instead of logging, so removing the editor has to
    // cope with an exception from the delegate.
    void willClose(VSTGUI::VST3Editor*) override
    {
        if (failsWhenClosing)
            throw std::runtime_error("the controller fails");
        log.emplace_back("the editor will close now");
    }

    std::vector<std::string> log;
    bool failsWhenClosing = false;
};

// The skinned editor, opened offscreen in place of the host's window.
class OffscreenEditor : public VSTGUI::VST3Editor
{
public:
    using VST3Editor::VST3Editor;
    // Passes no parent, so the made-up kParent handle is never used as a window.
    bool open(void* /*parent*/, const VSTGUI::PlatformType& type) override
    {
        return VST3Editor::open(nullptr, type);
    }
};

void* const kParent = reinterpret_cast<void*>(uintptr_t{0x1000}); // never drawn into

class ViewEntries : public ::testing::Test
{
protected:
    // The description is parsed before the editor takes it, and the editor is given the bridge's
    // frame before any attach.
    void SetUp() override
    {
        controller = owned(new SpyController);
        description = new VSTGUI::UIDescription(VSTGUI::UIDescription::XmlText{kDescription});
        ASSERT_TRUE(description->parse());
        editor = owned(new OffscreenEditor(description, controller, "Editor"));
        frame = owned(new EditorFrame);
        ASSERT_EQ(editor->setFrame(frame), kResultTrue);
    }
    // removed and setFrame(nullptr) run even when a test left the view attached, and both happen
    // before the editor reference is dropped. forget then releases the reference that new gave the
    // description.
    void TearDown() override
    {
        editor->removed();
        editor->setFrame(nullptr);
        editor = nullptr;
        description->forget();
    }

    // Every attach uses the X11 embedded-window type with the made-up parent.
    tresult attach() { return editor->attached(kParent, kPlatformTypeX11EmbedWindowID); }

    // Nothing of an attach is left: no frame, no run-loop registration, no binding.
    void expectDetached()
    {
        EXPECT_FALSE(editor->isAttachedToHost());
        EXPECT_EQ(editor->getFrame(), nullptr);
        EXPECT_EQ(frame->getRegistrationCount(), 0u);
        EXPECT_EQ(editor->getParameterChangeListener(kLevel), nullptr);
    }

    // The ordinary use that follows: attached, a pass of the run loop, removed.
    void expectAttachesAndDetaches()
    {
        ASSERT_EQ(attach(), kResultOk);
        EXPECT_NE(editor->getFrame(), nullptr);
        EXPECT_GT(frame->getRegistrationCount(), 0u);
        EXPECT_NE(editor->getParameterChangeListener(kLevel), nullptr);
        // One idle pass serves the run loop by hand and runs whatever the attach registered.
        frame->idle();
        EXPECT_EQ(editor->removed(), kResultOk);
        expectDetached();
    }

    // Gives the first control bound to the Level parameter, or nullptr when nothing is bound, as
    // happens while the view is detached.
    VSTGUI::CControl* levelEdit() const
    {
        auto* listener = editor->getParameterChangeListener(kLevel);
        return listener && !listener->getControls().empty() ? listener->getControls().front()
                                                            : nullptr;
    }

    IPtr<SpyController> controller;
    VSTGUI::UIDescription* description = nullptr;
    IPtr<OffscreenEditor> editor;
    IPtr<EditorFrame> frame;
};

TEST_F(ViewEntries, AnAttachThatFailsAnywhereIsUndoneAndTheViewAttachesAgain)
{
    int failures = 0;
    // Fails the first, then the second and each later allocation of an attach in turn. The loop
    // stops at the first n where no allocation failed, meaning n has passed the number of
    // allocations an attach makes.
    for (int n = 1;; ++n)
    {
        SCOPED_TRACE(testing::Message() << "allocation " << n);
        // A new run loop each time, whose own stores allocate too.
        frame = owned(new EditorFrame);
        ASSERT_EQ(editor->setFrame(frame), kResultTrue);
        tresult result = kResultOk;
        bool failed = false;
        {
            // The failing window closes at the end of this block, so the checks that follow can
            // allocate freely.
            FailingNthAllocation failing(n);
            result = attach();
            failed = failing.failed();
        }
        if (!failed)
        {
            EXPECT_EQ(result, kResultOk);
            EXPECT_EQ(editor->removed(), kResultOk);
            break;
        }
        ++failures;
        // Each failed attach must answer kOutOfMemory, leave nothing behind, and still allow a
        // normal attach afterwards.
        EXPECT_EQ(result, kOutOfMemory);
        expectDetached();
        expectAttachesAndDetaches();
    }
    EXPECT_GT(failures, 5) << "the attach makes the view, its run loop and its timer";
}

TEST_F(ViewEntries, ARemovedThatFailsAnywhereStillTakesEverythingBack)
{
    int failures = 0;
    for (int n = 1;; ++n)
    {
        SCOPED_TRACE(testing::Message() << "allocation " << n);
        // Each round attaches normally, outside the failing window, so that only the removal can
        // fail.
        ASSERT_EQ(attach(), kResultOk);
        tresult result = kResultOk;
        bool failed = false;
        {
            FailingNthAllocation failing(n);
            result = editor->removed();
            failed = failing.failed();
        }
        // Checked whether or not an allocation failed: removal must take everything back either
        // way.
        expectDetached();
        if (!failed)
        {
            EXPECT_EQ(result, kResultOk);
            break;
        }
        ++failures;
        EXPECT_EQ(result, kOutOfMemory);
        expectAttachesAndDetaches();
    }
    EXPECT_GT(failures, 1) << "the controller is told of the closing and of the removal";
}

TEST_F(ViewEntries, AControllerThatFailsWhileTheEditorClosesStillLetsItClose)
{
    ASSERT_EQ(attach(), kResultOk);
    controller->failsWhenClosing = true;
    // An exception from willClose turns into kInternalError, yet the view still ends fully
    // detached.
    EXPECT_EQ(editor->removed(), kInternalError);
    expectDetached();
    controller->failsWhenClosing = false;
    expectAttachesAndDetaches();
}

TEST_F(ViewEntries, AKeyThatFailsIsAnsweredAndTheNextKeyIsTaken)
{
    constexpr int16 kReturn = 4; // the host's virtual key
    ASSERT_EQ(attach(), kResultOk);
    int failures = 0;
    for (int n = 1;; ++n)
    {
        SCOPED_TRACE(testing::Message() << "allocation " << n);
        VSTGUI::CControl* edit = levelEdit();
        ASSERT_NE(edit, nullptr);
        // Typing starts afresh, whatever the failed key left of the last edit.
        editor->getFrame()->setFocusView(nullptr);
        editor->getFrame()->setFocusView(edit);
        // Types a digit into the focused edit so that Return has a value to commit to the
        // controller.
        ASSERT_EQ(editor->onKeyDown('7', 0, 0), kResultTrue);
        tresult result = kResultOk;
        bool failed = false;
        {
            FailingNthAllocation failing(n);
            result = editor->onKeyDown(0, kReturn, 0);
            failed = failing.failed();
        }
        if (!failed)
        {
            EXPECT_EQ(result, kResultTrue);
            break;
        }
        ++failures;
        EXPECT_EQ(result, kOutOfMemory);
        // After a failed Return, the test expects the matching key-up to be answered kResultFalse.
        EXPECT_EQ(editor->onKeyUp(0, kReturn, 0), kResultFalse);
    }
    EXPECT_GT(failures, 0) << "a typed value goes to the controller";
}

// A toolkit handler as the X11 frame and the timer driver register them.
struct CountingHandler : VSTGUI::X11::IEventHandler, VSTGUI::X11::ITimerHandler
{
    // The call is counted before throwing, so a failing call still shows in calls.
    void onEvent() override
    {
        ++calls;
        if (throws)
            throw std::runtime_error("the handler fails");
    }
    // Timers take the same path as events, so calls counts both kinds.
    void onTimer() override { onEvent(); }
    int calls = 0;
    bool throws = false;
};

TEST(RunLoopBridge, ARegistrationThatFailsAnywhereLeavesNothingWithTheHost)
{
    for (const bool timer : {false, true})
    {
        SCOPED_TRACE(timer ? "timer" : "descriptor handler");
        auto host = owned(new EditorFrame);
        Vst::RunLoopBridge bridge(host);
        CountingHandler handler;
        auto registerHandler = [&]
        {
            return timer ? bridge.registerTimer(10, &handler)
                         : bridge.registerEventHandler(0, &handler);
        };
        for (int n = 1;; ++n)
        {
            SCOPED_TRACE(testing::Message() << "allocation " << n);
            bool registered = false;
            bool failed = false;
            {
                FailingNthAllocation failing(n);
                // A bad_alloc that escapes registration is caught here, and registered then stays
                // false.
                try
                {
                    registered = registerHandler();
                }
                catch (const std::bad_alloc&)
                {
                }
                failed = failing.failed();
            }
            if (!failed)
            {
                EXPECT_TRUE(registered);
                break;
            }
            // After a failed registration, neither the bridge nor the host holds it, and an idle
            // pass must not call the handler.
            EXPECT_FALSE(registered);
            EXPECT_EQ(bridge.getRegistrationCount(), 0u);
            EXPECT_EQ(host->getRegistrationCount(), 0u);
            host->idle();
            EXPECT_EQ(handler.calls, 0);
        }
        EXPECT_EQ(bridge.getRegistrationCount(), 1u);
        EXPECT_EQ(host->getRegistrationCount(), 1u);
        // Unregistering through the bridge must also take the registration back from the host.
        bridge.unregisterAll();
        EXPECT_EQ(host->getRegistrationCount(), 0u);
    }
}

// A timer the driver cannot keep is never left with the host: the host would call a freed slot.
TEST(RunLoopBridge, ATimerThatCannotBeKeptIsNotLeftWithTheHost)
{
    auto host = owned(new EditorFrame);
    Vst::RunLoopBridge bridge(host);
    VSTGUI::X11::X11TimerDriver driver(&bridge);
    // first is started before the failing loop, so every failed start of second must leave exactly
    // one running timer and one host registration.
    VSTGUI::CVSTGUITimer first(nullptr, 10, false, &driver);
    ASSERT_TRUE(first.start());
    VSTGUI::CVSTGUITimer second(nullptr, 20, false, &driver);
    for (int n = 1;; ++n)
    {
        SCOPED_TRACE(testing::Message() << "allocation " << n);
        bool failed = false;
        {
            FailingNthAllocation failing(n);
            try
            {
                second.start();
            }
            catch (const std::bad_alloc&)
            {
            }
            failed = failing.failed();
        }
        if (!failed)
            break;
        // Stopping second after a failed start must leave first untouched.
        second.stop();
        EXPECT_EQ(driver.getRunningCount(), 1u);
        EXPECT_EQ(host->getRegistrationCount(), 1u);
    }
    EXPECT_EQ(driver.getRunningCount(), 2u);
    EXPECT_EQ(host->getRegistrationCount(), 2u);
    second.stop();
    first.stop();
    EXPECT_EQ(host->getRegistrationCount(), 0u);
}

// A host's run loop that keeps what was registered last, to call it as the host would.
class KeepingRunLoop : public FObject, public Linux::IRunLoop
{
public:
    // Keeps only the latest handler of each kind and never calls one itself; unregistering does
    // nothing, so the test calls the kept handlers directly.
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler,
                                            Linux::FileDescriptor) SMTG_OVERRIDE
    {
        eventHandler = handler;
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler*) SMTG_OVERRIDE
    {
        return kResultTrue;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler,
                                     Linux::TimerInterval) SMTG_OVERRIDE
    {
        timerHandler = handler;
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler*) SMTG_OVERRIDE { return kResultTrue; }

    IPtr<Linux::IEventHandler> eventHandler;
    IPtr<Linux::ITimerHandler> timerHandler;

    // These FObject macros supply the IRunLoop interface query and the reference counting that
    // owned() and the IPtr members rely on.
    OBJ_METHODS(KeepingRunLoop, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IRunLoop)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

TEST(RunLoopBridge, AHandlerThatFailsLetsNothingOutToTheHost)
{
    auto host = owned(new KeepingRunLoop);
    Vst::RunLoopBridge bridge(host);
    CountingHandler handler;
    handler.throws = true;
    ASSERT_TRUE(bridge.registerEventHandler(0, &handler));
    ASSERT_TRUE(bridge.registerTimer(10, &handler));
    // Calls into the bridge's handlers as a host would. If the handler's exception got through, it
    // would escape this test uncaught.
    host->eventHandler->onFDIsSet(0);
    host->timerHandler->onTimer();
    // Both calls reached the handler even though it threw each time.
    EXPECT_EQ(handler.calls, 2);
    // The handlers still work afterwards.
    handler.throws = false;
    host->eventHandler->onFDIsSet(0);
    EXPECT_EQ(handler.calls, 3);
}

} // namespace
