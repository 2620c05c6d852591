// The editor's view in a real X11 window under a private Xvfb, run by the test host under the
// host profiles that Linux hosts differ by.
#include <dirent.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "editor/toolkit/frame.h"
#include "editor/toolkit/x11/x11_frame.h"
#include "test_editor.h"
#include "tools/editor_host/host_session.h"

namespace
{

using namespace Steinberg;
using namespace editor_host;
using x11_test::TestEditor;
using Ms = std::chrono::milliseconds;

#ifndef REOPEN_CYCLES
// Can be set at build time for longer or shorter runs.
#define REOPEN_CYCLES 300
#endif
constexpr int kReopenCycles = REOPEN_CYCLES;

// Counts the entries of /proc/self/fd; ".", ".." and the directory's own descriptor add a constant
// amount, so only comparisons between two calls mean anything. Returns 0 when the directory cannot
// be opened.
int openDescriptorCount()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

// The handler is given to the controller before the editor is made, and removed again on
// destruction; members are built in declaration order, so both exist when the constructor body
// runs.
struct Fixture
{
    Fixture()
    {
        controller->setComponentHandler(handler);
        editor = owned(new TestEditor(controller));
    }
    ~Fixture() { controller->setComponentHandler(nullptr); }

    IPtr<x11_test::SpyComponentHandler> handler = owned(new x11_test::SpyComponentHandler);
    IPtr<Vst::EditController> controller = owned(new Vst::EditController);
    IPtr<TestEditor> editor;
};

// Returns -1 when there is no frame or its platform frame is not an X11 frame, which keeps that
// case apart from zero errors.
int errorsOf(TestEditor* editor)
{
    auto* frame = editor->getFrame();
    auto* platform =
        frame ? dynamic_cast<VSTGUI::X11::X11Frame*>(frame->getPlatformFrame()) : nullptr;
    return platform ? platform->getErrorCount() : -1;
}

// One combination of host behaviours: how the run loop dispatches the display descriptor, how the
// editor window is embedded, in which order teardown happens and whether the parent is mapped
// after attach.
struct ProfileRow
{
    const char* name;
    FdDispatch fd;
    Embedder embedder;
    Teardown teardown;
    bool mapParentAfterAttach;
};

// Every other profile field keeps its default.
HostProfile profileOf(const ProfileRow& row)
{
    HostProfile profile;
    profile.loop.fdDispatch = row.fd;
    profile.embedder = row.embedder;
    profile.teardown = row.teardown;
    profile.mapParentAfterAttach = row.mapParentAfterAttach;
    return profile;
}

class X11EditorProfile : public ::testing::TestWithParam<ProfileRow>
{
};

TEST_P(X11EditorProfile, ShowsTicksTakesClicksAndKeysAndLeavesNothingBehind)
{
    Fixture fixture;
    // Counted before the session exists, so everything the session and editor open must be closed
    // by the end.
    const int descriptorsBefore = openDescriptorCount();
    {
        HostSession session(profileOf(GetParam()));
        ASSERT_EQ(session.attach(fixture.editor), kResultOk);
        HostWindow& window = session.getWindow();
        // Ticks keep coming, from a 50 ms timer on the host's loop.
        auto& ticks = fixture.editor->ticks;
        // At least six ticks of the 50 ms timer, and a viewable editor window, before anything is
        // checked.
        ASSERT_TRUE(session.runUntil([&] { return ticks.size() >= 6 && window.childIsViewable(); }))
            << ticks.size() << " ticks";
        const auto timers = session.getRunLoop()->getTimerIntervals();
        EXPECT_NE(std::find(timers.begin(), timers.end(), Ms(50)), timers.end());
        // Exactly one child, the editor's window, under the host window.
        EXPECT_EQ(window.countChildren(), 1);
        EXPECT_EQ(window.getEmbedInfoFaults(), 0);
        const std::string png = std::string(SCREENSHOT_DIR) + "/x11_" + GetParam().name + ".png";
        EXPECT_GT(window.screenshot(png), 2) << "a blank editor";

        const auto& edits = fixture.handler->edits;
        const auto& button = TestEditor::kButtonRect;
        // One click on the on/off button turns it on, giving edit (2, 1.0).
        window.click(static_cast<int>(button.left) + 5, static_cast<int>(button.top) + 5);
        ASSERT_TRUE(session.runUntil([&] { return edits.size() >= 1; }));
        const auto& edit = TestEditor::kEditRect;
        window.click(static_cast<int>(edit.left) + 10, static_cast<int>(edit.top) + 5);
        auto* frame = fixture.editor->getFrame();
        ASSERT_TRUE(session.runUntil([&] { return frame->getFocusView() != nullptr; }));
        // "3" in the units field becomes 0.3 through the editor's divide-by-ten conversion.
        window.type("3", true);
        ASSERT_TRUE(session.runUntil([&] { return edits.size() >= 2; }));
        // The extra 50 ms catches duplicate or late edits before the count is checked.
        session.run(Ms(50)); // nothing more follows
        ASSERT_EQ(edits.size(), 2u);
        EXPECT_EQ(edits[0].first, 2u);
        EXPECT_EQ(edits[0].second, 1.0);
        EXPECT_EQ(edits[1].first, 1u);
        EXPECT_NEAR(edits[1].second, 0.3, 1e-6);
        EXPECT_EQ(errorsOf(fixture.editor), 0);

        session.detach();
        EXPECT_EQ(session.getRunLoop()->getEventHandlerCount(), 0u);
        EXPECT_EQ(session.getRunLoop()->getTimerCount(), 0u);
        EXPECT_EQ(window.countChildren(), 0);
        // No handler or timer was called from a thread other than the loop's.
        EXPECT_EQ(session.getRunLoop()->getForeignThreadCalls(), 0);
        // A host that still holds the handlers and calls them reaches nothing.
        session.getRunLoop()->callReleasedHandlers();
        session.run(Ms(20));
    }
    // Checked after the session is destroyed, so the descriptors of its window and display
    // connection must be closed by now.
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
    EXPECT_EQ(HostWindow::sentinelErrorCount(), 0);
    EXPECT_TRUE(HostWindow::sentinelIsCurrent());
    EXPECT_EQ(fixture.editor->removed(), kResultFalse); // a second removed() is harmless
}

// Ardour-like, Carla-like (polls constantly, maps its parent after attach, clears the frame
// first), Qtractor-like, a host whose descriptor never fires and that destroys the parent
// before removed(), and a strict XEmbed embedder.
const ProfileRow kProfiles[] = {
    {"gtk_socket", FdDispatch::kWhenReadable, Embedder::kXEmbed, Teardown::kRemovedThenFrame,
     false},
    {"polling_frame_first", FdDispatch::kConstantly, Embedder::kPlain, Teardown::kFrameThenRemoved,
     true},
    {"plain_window", FdDispatch::kConstantly, Embedder::kPlain, Teardown::kRemovedThenFrame, false},
    {"no_fd_events_parent_first", FdDispatch::kNever, Embedder::kXEmbed, Teardown::kParentFirst,
     false},
};

// The profile name becomes the test name suffix and part of the screenshot file name.
INSTANTIATE_TEST_SUITE_P(Hosts, X11EditorProfile, ::testing::ValuesIn(kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a run loop attach fails before open, so nothing is opened, registered or embedded, and
// removed reports that nothing was attached.
TEST(X11Editor, AttachedFailsCleanlyWithoutARunLoop)
{
    Fixture fixture;
    HostProfile profile;
    profile.noRunLoop = true;
    HostSession session(profile);
    EXPECT_NE(session.attach(fixture.editor), kResultOk);
    EXPECT_EQ(session.getWindow().countChildren(), 0);
    EXPECT_EQ(fixture.editor->opens, 0);
    EXPECT_EQ(fixture.editor->removed(), kResultFalse);
    EXPECT_EQ(session.getRunLoop()->getEventHandlerCount(), 0u);
    EXPECT_EQ(session.getRunLoop()->getTimerCount(), 0u);
    session.detach();
}

// A null parent and a foreign platform type are both rejected as invalid arguments, and neither
// creates a child window.
TEST(X11Editor, AttachedRefusesOtherPlatformsAndANullParent)
{
    Fixture fixture;
    EXPECT_EQ(fixture.editor->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(fixture.editor->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ(fixture.editor->isPlatformTypeSupported(nullptr), kResultFalse);
    EXPECT_EQ(fixture.editor->attached(nullptr, kPlatformTypeX11EmbedWindowID), kInvalidArgument);
    HostSession session{HostProfile()};
    EXPECT_EQ(fixture.editor->attached(session.getWindow().getParentHandle(), kPlatformTypeHWND),
              kInvalidArgument);
    EXPECT_EQ(session.getWindow().countChildren(), 0);
}

TEST(X11Editor, AWindowThatIsNoWindowFailsCleanly)
{
    Fixture fixture;
    HostSession session{HostProfile()};
    // The plug frame is set by hand, without the host's attach, so attached runs against an
    // invalid window handle.
    fixture.editor->setFrame(session.getPlugFrame());
    void* bogus = reinterpret_cast<void*>(uintptr_t{0x7ffffff0});
    // The handle names no window, so attached fails and leaves no handler or timer registered.
    EXPECT_EQ(fixture.editor->attached(bogus, kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_EQ(session.getRunLoop()->getEventHandlerCount(), 0u);
    EXPECT_EQ(session.getRunLoop()->getTimerCount(), 0u);
    EXPECT_EQ(HostWindow::sentinelErrorCount(), 0);
    // Cleared before the session, declared after the fixture, is destroyed, so the editor never
    // holds the session's plug frame once it is gone.
    fixture.editor->setFrame(nullptr);
}

// The view has one fixed size: a size constraint check rewrites even a zero rectangle to 890 x
// 564, onSize accepts only that size, only scale 1 is accepted and 0 is an invalid argument.
TEST(X11Editor, HasOneSizeAndDeclinesScaling)
{
    Fixture fixture;
    ViewRect size;
    ASSERT_EQ(fixture.editor->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 890);
    EXPECT_EQ(size.getHeight(), 564);
    EXPECT_EQ(fixture.editor->canResize(), kResultFalse);
    ViewRect zero;
    EXPECT_EQ(fixture.editor->checkSizeConstraint(&zero), kResultTrue);
    EXPECT_EQ(zero.getWidth(), 890);
    EXPECT_EQ(zero.getHeight(), 564);
    ViewRect other(0, 0, 400, 300);
    EXPECT_EQ(fixture.editor->onSize(&other), kResultFalse);
    ViewRect same(0, 0, 890, 564);
    EXPECT_EQ(fixture.editor->onSize(&same), kResultTrue);
    for (const float factor : {2.f, 1.5f, 0.5f})
        EXPECT_EQ(fixture.editor->setContentScaleFactor(factor), kResultFalse);
    EXPECT_EQ(fixture.editor->setContentScaleFactor(1.f), kResultTrue);
    EXPECT_EQ(fixture.editor->setContentScaleFactor(0.f), kInvalidArgument);
    EXPECT_EQ(fixture.editor->getContentScaleFactor(), 1.f);
    ASSERT_EQ(fixture.editor->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 890);
}

TEST(X11Editor, AFrameSizedWhileOpeningBecomesTheViewSizeAndTheHostIsAsked)
{
    Fixture fixture;
    // The frame opens at 640 x 480 instead of the fixed size, so the view size must follow it and
    // the host must get one resize request.
    fixture.editor->frameSizeOnOpen = VSTGUI::CPoint(640, 480);
    HostSession session{HostProfile()};
    ASSERT_EQ(session.attach(fixture.editor), kResultOk);
    ViewRect size;
    ASSERT_EQ(fixture.editor->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 640);
    EXPECT_EQ(size.getHeight(), 480);
    EXPECT_EQ(session.getPlugFrame()->getResizeRequests(), 1);
    session.detach();
}

TEST(X11Editor, ADescriptorCallWithNothingPendingReturnsAtOnce)
{
    Fixture fixture;
    HostSession session{HostProfile()};
    ASSERT_EQ(session.attach(fixture.editor), kResultOk);
    ASSERT_TRUE(session.runUntil([&] { return fixture.editor->ticks.size() >= 2; }));
    // A call that waited for an event would never return: the watchdog ends the test then.
    alarm(60);
    // A thousand descriptor calls with no event pending must each return.
    for (int i = 0; i < 1000; ++i)
        session.getRunLoop()->callEventHandlersOnce();
    alarm(0);
    EXPECT_EQ(errorsOf(fixture.editor), 0);
    session.detach();
}

TEST(X11Editor, KeysForwardedByTheHostReachTheFocusedEdit)
{
    Fixture fixture;
    HostSession session{HostProfile()};
    ASSERT_EQ(session.attach(fixture.editor), kResultOk);
    ASSERT_TRUE(session.runUntil([&] { return session.getWindow().childIsViewable(); }));
    const auto& edit = TestEditor::kEditRect;
    session.getWindow().click(static_cast<int>(edit.left) + 10, static_cast<int>(edit.top) + 5);
    auto* frame = fixture.editor->getFrame();
    ASSERT_TRUE(session.runUntil([&] { return frame->getFocusView() != nullptr; }));
    // The host forwards '5' to the focused edit.
    EXPECT_EQ(fixture.editor->onKeyDown('5', 0, 0), kResultTrue);
    EXPECT_EQ(fixture.editor->onKeyDown(0, 4, 0), kResultTrue);    // Return
    EXPECT_EQ(fixture.editor->onKeyDown('x', 0, 0), kResultFalse); // nothing has the focus now
    ASSERT_EQ(fixture.handler->edits.size(), 1u);
    // 0.5 is "5" divided by ten, committed by Return.
    EXPECT_NEAR(fixture.handler->edits[0].second, 0.5, 1e-6);
    session.detach();
}

// Open and close many times, one editor and three interleaved on the process's loop: every
// descriptor, window and timer comes back, and each editor still draws.
TEST(X11Editor, ReopeningLeavesNothingStale)
{
    // Three editors share one run loop, as plugins in one host process do.
    Fixture fixtures[3];
    IPtr<HostRunLoop> loop = owned(new HostRunLoop);
    const int descriptorsBefore = openDescriptorCount();
    // With the default 300 cycles this is 100 rounds.
    for (int round = 0; round < kReopenCycles / 3; ++round)
    {
        std::unique_ptr<HostSession> sessions[3];
        for (int i = 0; i < 3; ++i)
        {
            sessions[i] = std::make_unique<HostSession>(HostProfile(), loop);
            ASSERT_EQ(sessions[i]->attach(fixtures[i].editor), kResultOk) << "round " << round;
        }
        // The last window made is on top: the others' pixels are hidden under it.
        sessions[2]->run(Ms(30));
        // Each attached editor registers exactly one event handler on the shared loop.
        EXPECT_EQ(loop->getEventHandlerCount(), 3u);
        // Screenshots are slow, so only every 25th round checks that the top editor still draws.
        if (round % 25 == 0)
        {
            HostSession& top = *sessions[2];
            EXPECT_TRUE(top.runUntil([&] { return top.getWindow().screenshot("") > 2; }))
                << "round " << round;
        }
        for (int i = 0; i < 3; ++i)
            sessions[(i + round) % 3]->detach();
        ASSERT_EQ(loop->getEventHandlerCount(), 0u);
        ASSERT_EQ(loop->getTimerCount(), 0u);
    }
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
    EXPECT_EQ(HostWindow::sentinelErrorCount(), 0);
}

TEST(X11Editor, ReopeningOneEditorManyTimes)
{
    Fixture fixture;
    const int descriptorsBefore = openDescriptorCount();
    HostSession session{HostProfile()};
    // One host session is reused, so each cycle attaches and detaches the same editor in the same
    // window.
    for (int cycle = 0; cycle < kReopenCycles; ++cycle)
    {
        ASSERT_EQ(session.attach(fixture.editor), kResultOk) << "cycle " << cycle;
        session.run(Ms(1));
        if (cycle % 50 == 0)
        {
            EXPECT_TRUE(session.runUntil([&] { return session.getWindow().screenshot("") > 2; }))
                << "cycle " << cycle;
        }
        session.detach();
        ASSERT_EQ(session.getWindow().countChildren(), 0);
        ASSERT_EQ(session.getRunLoop()->getEventHandlerCount(), 0u);
        ASSERT_EQ(session.getRunLoop()->getTimerCount(), 0u);
    }
    // Each successful attach opened the editor exactly once.
    EXPECT_EQ(fixture.editor->opens, kReopenCycles);
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore + 1); // the host window's connection
    EXPECT_EQ(HostWindow::sentinelErrorCount(), 0);
}

} // namespace
