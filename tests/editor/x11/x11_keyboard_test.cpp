// The keyboard and a units field in a real X11 window: a click into the field keeps the keys
// with the editor while the edit is open, also when the host's toplevel answers the click by
// taking the keyboard to its own window (as a toolkit does when the window manager hands it the
// focus), and the host has its keys back once the edit ends. Clicks and drags on every other
// control leave the keyboard with the host.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "editor/toolkit/frame.h"
#include "editor/toolkit/x11/keyboard_holder.h"
#include "editor/toolkit/text_edit.h"
#include "editor/toolkit/x11/x11_frame.h"
#include "test_editor.h"
#include "tools/editor_host/host_session.h"

namespace
{

using namespace Steinberg;
using namespace editor_host;
using x11_test::TestEditor;
using Ms = std::chrono::milliseconds;

struct KeyboardRow
{
    const char* name;
    Embedder embedder;
    FocusRace race;
    bool focusProxy;
};

void PrintTo(const KeyboardRow& row, std::ostream* out)
{
    *out << row.name;
}

HostProfile profileOf(const KeyboardRow& row)
{
    HostProfile profile;
    profile.embedder = row.embedder;
    profile.focus.race = row.race;
    profile.focus.focusProxy = row.focusProxy;
    return profile;
}

struct KeyboardFixture
{
    explicit KeyboardFixture(const HostProfile& profile) : session(profile)
    {
        controller->setComponentHandler(handler);
        editor = owned(new TestEditor(controller));
    }
    ~KeyboardFixture()
    {
        session.detach();
        controller->setComponentHandler(nullptr);
    }

    // Attaches the view and waits until it shows; the host then has the keyboard.
    ::testing::AssertionResult open()
    {
        if (session.attach(editor) != kResultOk)
            return ::testing::AssertionFailure() << "attach refused";
        HostWindow& window = session.getWindow();
        if (!session.runUntil([&] { return window.childIsViewable(); }))
            return ::testing::AssertionFailure() << "the view never showed";
        window.takeKeyboard();
        return ::testing::AssertionSuccess();
    }

    VSTGUI::CTextEdit* edit() const { return editor->textEdit(); }

    VSTGUI::X11::X11Frame* platform() const
    {
        auto* frame = editor->getFrame();
        return frame ? dynamic_cast<VSTGUI::X11::X11Frame*>(frame->getPlatformFrame()) : nullptr;
    }

    int errors() const { return platform() ? platform()->getErrorCount() : -1; }
    int failedRequests() const { return platform() ? platform()->getFailedRequestCount() : -1; }

    void click(const VSTGUI::CRect& rect, int dragX = 0, int dragY = 0)
    {
        const int x = static_cast<int>(rect.left) + 10;
        const int y = static_cast<int>(rect.top) + 5;
        session.getWindow().drag(x, y, x + dragX, y + dragY);
    }

    VSTGUI::CView* focusView() const
    {
        auto* frame = editor->getFrame();
        return frame ? frame->getFocusView() : nullptr;
    }

    // The host has answered the click, the edit is open and the editor has the keyboard.
    bool editHoldsKeyboard()
    {
        HostWindow& window = session.getWindow();
        return session.runUntil(
            [&]
            {
                return window.raceSettled() && edit()->isEditingText() &&
                       window.focusedWindow() == window.firstChild();
            });
    }

    bool hostHasKeyboard()
    {
        HostWindow& window = session.getWindow();
        return session.runUntil([&]
                                { return window.focusedWindow() == window.getKeyboardWindow(); });
    }

    int hostSpaces()
    {
        const auto& keys = session.getWindow().getHostKeys();
        return static_cast<int>(std::count(keys.begin(), keys.end(), KeySym(XK_space)));
    }

    // The space bar goes to the host's own window.
    bool spaceReachesHost()
    {
        const int before = hostSpaces();
        session.getWindow().press(XK_space);
        return session.runUntil([&] { return hostSpaces() > before; });
    }

    std::string focusReport()
    {
        std::ostringstream report;
        HostWindow& window = session.getWindow();
        report << "focus 0x" << std::hex << window.focusedWindow() << ", view 0x"
               << window.firstChild() << ", host 0x" << window.getKeyboardWindow() << std::dec
               << ", race settled " << window.raceSettled() << ", editing "
               << (edit() && edit()->isEditingText());
        return report.str();
    }

    IPtr<x11_test::SpyComponentHandler> handler = owned(new x11_test::SpyComponentHandler);
    IPtr<Vst::EditController> controller = owned(new Vst::EditController);
    IPtr<TestEditor> editor;
    HostSession session;
};

class X11Keyboard : public ::testing::TestWithParam<KeyboardRow>
{
};

TEST_P(X11Keyboard, AnOpenEditKeepsTheKeysAndTheHostHasThemBackAfter)
{
    KeyboardFixture fixture(profileOf(GetParam()));
    HostSession& session = fixture.session;
    HostWindow& window = session.getWindow();
    ASSERT_TRUE(fixture.open());
    VSTGUI::CTextEdit* edit = fixture.edit();
    ASSERT_NE(edit, nullptr);
    const auto& edits = fixture.handler->edits;

    // Keys a host would bind reach the field; Return commits and gives the keyboard back.
    fixture.click(TestEditor::kEditRect);
    ASSERT_TRUE(fixture.editHoldsKeyboard()) << fixture.focusReport();
    for (const KeySym key : {XK_period, XK_7, XK_Left, XK_Left, XK_End, XK_Left, XK_5})
        window.press(key);
    EXPECT_TRUE(session.runUntil([&] { return edit->getEditText() == ".57"; }))
        << '"' << edit->getEditText() << '"';
    window.press(XK_Return);
    ASSERT_TRUE(session.runUntil([&] { return edits.size() >= 1; }));
    EXPECT_EQ(edits[0].first, 1u);
    EXPECT_NEAR(edits[0].second, 0.057, 1e-6);
    ASSERT_TRUE(fixture.hostHasKeyboard()) << fixture.focusReport();
    EXPECT_TRUE(fixture.spaceReachesHost());
    if (GetParam().embedder == Embedder::kXEmbed)
    {
        EXPECT_GT(window.getEmbedFocusInsSent(), 0) << "the embedder was never asked for focus";
    }

    // Escape cancels and gives the keyboard back too.
    fixture.click(TestEditor::kEditRect);
    ASSERT_TRUE(fixture.editHoldsKeyboard()) << fixture.focusReport();
    window.press(XK_9);
    EXPECT_TRUE(session.runUntil([&] { return edit->getEditText() == "9"; }));
    window.press(XK_Escape);
    EXPECT_TRUE(session.runUntil([&] { return !edit->isEditingText(); }));
    ASSERT_TRUE(fixture.hostHasKeyboard()) << fixture.focusReport();
    EXPECT_TRUE(fixture.spaceReachesHost());
    EXPECT_EQ(edits.size(), 1u);

    // A click on the switch commits an open edit and gives the keyboard back; a click on it
    // with no edit open leaves the keyboard with the host.
    fixture.click(TestEditor::kEditRect);
    ASSERT_TRUE(fixture.editHoldsKeyboard()) << fixture.focusReport();
    window.press(XK_4);
    EXPECT_TRUE(session.runUntil([&] { return edit->getEditText() == "4"; }));
    fixture.click(TestEditor::kButtonRect);
    ASSERT_TRUE(session.runUntil([&] { return edits.size() >= 3; }));
    EXPECT_NEAR(edits[1].second, 0.4, 1e-6);
    EXPECT_EQ(edits[2].first, 2u);
    ASSERT_TRUE(fixture.hostHasKeyboard()) << fixture.focusReport();
    fixture.click(TestEditor::kButtonRect);
    ASSERT_TRUE(session.runUntil([&] { return edits.size() >= 4; }));
    session.run(Ms(50)); // whatever the click would do to the keyboard is done by now
    EXPECT_EQ(window.focusedWindow(), window.getKeyboardWindow()) << fixture.focusReport();
    EXPECT_TRUE(fixture.spaceReachesHost());

    EXPECT_EQ(fixture.errors(), 0);
    EXPECT_EQ(HostWindow::sentinelErrorCount(), 0);
}

// Knobs, sliders, segment buttons and pads take the frame's focus (for their drawing and for keys
// a host forwards) but never the keyboard: after a click or a drag on one, the host has its keys.
TEST_P(X11Keyboard, ClicksAndDragsOnControlsLeaveTheKeysWithTheHost)
{
    KeyboardFixture fixture(profileOf(GetParam()));
    HostSession& session = fixture.session;
    HostWindow& window = session.getWindow();
    ASSERT_TRUE(fixture.open());
    for (const x11_test::ControlDrag& control : x11_test::kControlDrags)
    {
        for (const bool drag : {false, true})
        {
            SCOPED_TRACE(std::string(control.name) + (drag ? ", drag" : ", click"));
            window.takeKeyboard();
            fixture.editor->getFrame()->setFocusView(nullptr);
            session.run(Ms(300)); // no double click
            fixture.click(control.rect, drag ? control.dragX : 0, drag ? control.dragY : 0);
            ASSERT_TRUE(session.runUntil(
                [&]
                {
                    const VSTGUI::CView* view = fixture.focusView();
                    return view && view->getViewSize() == control.rect;
                }));
            session.run(Ms(100)); // whatever the click would do to the keyboard is done by now
            EXPECT_TRUE(fixture.hostHasKeyboard()) << fixture.focusReport();
            EXPECT_TRUE(fixture.spaceReachesHost());
        }
    }
    EXPECT_EQ(fixture.errors(), 0);
    EXPECT_EQ(HostWindow::sentinelErrorCount(), 0);
}

// A toplevel that takes the keyboard back once the view has it, or that takes it with a later
// time before the view has seen the click; with XEmbed messages and without; keys to a focus
// window of the host's own (out of the pointer's reach) or to the toplevel itself.
const KeyboardRow kKeyboardRows[] = {
    {"takes_back_after_plain", Embedder::kPlain, FocusRace::kAfterTheView, true},
    {"takes_back_after_xembed", Embedder::kXEmbed, FocusRace::kAfterTheView, true},
    {"takes_first_xembed", Embedder::kXEmbed, FocusRace::kBeforeTheView, true},
    {"takes_first_plain_toplevel_keys", Embedder::kPlain, FocusRace::kBeforeTheView, false},
    {"takes_back_after_xembed_toplevel_keys", Embedder::kXEmbed, FocusRace::kAfterTheView, false},
    {"no_race_plain", Embedder::kPlain, FocusRace::kNone, true},
};

INSTANTIATE_TEST_SUITE_P(Hosts, X11Keyboard, ::testing::ValuesIn(kKeyboardRows),
                         [](const auto& info) { return std::string(info.param.name); });

// News of focus changes that reach the editor together (an embedder's activations here) are
// checked against the server once for the batch: the check asks where the focus is now, which is
// the same for each of them.
TEST(X11KeyboardChecks, ABatchOfFocusNewsIsCheckedOnce)
{
    KeyboardFixture fixture{HostProfile()};
    HostSession& session = fixture.session;
    HostWindow& window = session.getWindow();
    ASSERT_TRUE(fixture.open());
    fixture.click(TestEditor::kEditRect);
    ASSERT_TRUE(fixture.editHoldsKeyboard()) << fixture.focusReport();
    session.run(Ms(50));

    VSTGUI::X11::X11Frame* platform = fixture.platform();
    ASSERT_NE(platform, nullptr);
    Display* display = platform->getDisplay();
    constexpr int kMessages = 16;
    XEvent activate{};
    activate.xclient.type = ClientMessage;
    activate.xclient.window = platform->getWindow();
    activate.xclient.message_type = XInternAtom(display, "_XEMBED", False);
    activate.xclient.format = 32;
    activate.xclient.data.l[1] = 1; // XEMBED_WINDOW_ACTIVATE
    for (int i = 0; i < kMessages; ++i)
        XSendEvent(display, platform->getWindow(), False, NoEventMask, &activate);
    XSync(display, False); // all of them are in the frame's queue now

    const unsigned long before = XNextRequest(display);
    platform->onEvent();
    const unsigned long requests = XNextRequest(display) - before;
    EXPECT_LT(requests, kMessages / 2u) << requests;
    EXPECT_TRUE(fixture.edit()->isEditingText());
    EXPECT_EQ(window.focusedWindow(), window.firstChild()) << fixture.focusReport();
    EXPECT_EQ(fixture.errors(), 0);
}

// A host that takes the keyboard back from an open edit more often than the editor takes it again
// for one click wins: the edit ends as with a click outside it, and the host keeps its keys.
TEST(X11KeyboardChecks, AHostThatKeepsTakingTheKeyboardEndsTheEdit)
{
    HostProfile profile;
    profile.focus.race = FocusRace::kAfterTheView;
    profile.focus.focusProxy = true;
    profile.focus.takeBacks = VSTGUI::X11::KeyboardHolder::kRetakes + 1;
    KeyboardFixture fixture(profile);
    HostSession& session = fixture.session;
    HostWindow& window = session.getWindow();
    ASSERT_TRUE(fixture.open());
    fixture.click(TestEditor::kEditRect);
    ASSERT_TRUE(session.runUntil([&] { return window.raceSettled(); }, std::chrono::seconds(5)))
        << fixture.focusReport();
    EXPECT_TRUE(
        session.runUntil([&] { return !fixture.edit()->isEditingText(); }, std::chrono::seconds(5)))
        << fixture.focusReport();
    session.run(Ms(100));
    EXPECT_EQ(window.focusedWindow(), window.getKeyboardWindow()) << fixture.focusReport();
    EXPECT_TRUE(fixture.spaceReachesHost());
    EXPECT_EQ(fixture.errors(), 0);
}

// The host's window that had the keyboard goes while an edit is open: the keyboard goes to the
// parent when the edit ends. When its end is known by then, nothing is asked of the window that
// went; when it is not yet (the edit ended from the host's side of the run loop), the one request
// that hands it the keyboard fails, and no other.
TEST(X11KeyboardChecks, AHandBackWindowThatWentLeavesTheKeysWithTheParent)
{
    for (const bool newsFirst : {true, false})
    {
        SCOPED_TRACE(newsFirst ? "its end read first" : "its end not yet read");
        HostProfile profile;
        profile.focus.focusProxy = true;
        KeyboardFixture fixture(profile);
        HostSession& session = fixture.session;
        HostWindow& window = session.getWindow();
        ASSERT_TRUE(fixture.open());
        fixture.click(TestEditor::kEditRect);
        ASSERT_TRUE(fixture.editHoldsKeyboard()) << fixture.focusReport();
        window.destroyFocusProxy();
        ASSERT_EQ(window.getKeyboardWindow(), window.getParent());
        if (newsFirst)
        {
            window.press(XK_Return);
        }
        else
        {
            fixture.editor->getFrame()->setFocusView(nullptr);
            fixture.platform()->getKeyboard()->sync();
        }
        EXPECT_TRUE(session.runUntil([&] { return !fixture.edit()->isEditingText(); }));
        ASSERT_TRUE(fixture.hostHasKeyboard()) << fixture.focusReport();
        EXPECT_TRUE(fixture.spaceReachesHost());
        EXPECT_EQ(fixture.errors(), 0);
        EXPECT_EQ(fixture.failedRequests(), newsFirst ? 0 : 1);
        // Errors the host's connection read; the count is the process's, never reset, so it
        // covers the cases before this one too.
        EXPECT_EQ(HostWindow::sentinelErrorCount(), 0);
    }
}

} // namespace
