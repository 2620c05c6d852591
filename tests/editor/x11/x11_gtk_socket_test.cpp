// The editor in a real GTK 3 socket. The GTK toplevel keeps the keys it has bindings for (as a
// DAW's plug-in window does) and lets the others go on to the socket, which forwards them to the
// view; so a key reaches a units field whole only while the view has the X keyboard, and the
// toplevel's own keys work again only once the view has given it back (or never took it, as with
// clicks and drags on the other controls). No window
// manager runs here: the test sends the toplevel WM_TAKE_FOCUS for a click, as a window manager
// activating it does, and GTK answers by moving the keyboard to its own focus window, after the
// view took it for the click, or before the view has seen the click.
// gtest first: X's macro None would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "editor/toolkit/frame.h"
#include "editor/toolkit/text_edit.h"
#include "test_editor.h"
#include "tools/editor_host/host_plug_frame.h"
#include "tools/editor_host/host_run_loop.h"

// GTK keeps process-lifetime allocations it never frees; they are not this code's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
           "leak:libfontconfig.so\nleak:libpango\nleak:libharfbuzz.so\nleak:libcairo.so\n"
           "leak:libgio-2.0.so\nleak:libatk\n";
}

namespace
{

using namespace Steinberg;
using editor_host::HostPlugFrame;
using editor_host::HostRunLoop;
using x11_test::TestEditor;
using Clock = std::chrono::steady_clock;

// Long enough for the server's clock to pass the click's time.
constexpr std::chrono::milliseconds kClockStep(5);

bool isBound(guint keyval)
{
    switch (keyval)
    {
        case GDK_KEY_period:
        case GDK_KEY_7:
        case GDK_KEY_End:
        case GDK_KEY_Left:
        case GDK_KEY_Escape:
        case GDK_KEY_Return:
        case GDK_KEY_space:
            return true;
        default:
            return false;
    }
}

enum class Race
{
    kAfterTheView,
    kBeforeTheView
};

void PrintTo(Race race, std::ostream* out)
{
    *out << (race == Race::kAfterTheView ? "after the view" : "before the view");
}

class GtkHost
{
public:
    GtkHost()
    {
        toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(toplevel), TestEditor::kWidth, TestEditor::kHeight);
        socket = gtk_socket_new();
        gtk_widget_set_size_request(socket, TestEditor::kWidth, TestEditor::kHeight);
        gtk_container_add(GTK_CONTAINER(toplevel), socket);
        g_signal_connect(toplevel, "key-press-event", G_CALLBACK(onKey), this);
        gtk_widget_show_all(toplevel);
        test = XOpenDisplay(nullptr);
        pump();
    }
    ~GtkHost()
    {
        gtk_widget_destroy(toplevel);
        pump();
        if (test)
            XCloseDisplay(test);
    }
    GtkHost(const GtkHost&) = delete;
    GtkHost& operator=(const GtkHost&) = delete;

    void* socketHandle() const
    {
        return reinterpret_cast<void*>(
            static_cast<uintptr_t>(gtk_socket_get_id(GTK_SOCKET(socket))));
    }
    Window toplevelWindow() const { return GDK_WINDOW_XID(gtk_widget_get_window(toplevel)); }
    Window viewWindow() const
    {
        GdkWindow* plug = gtk_socket_get_plug_window(GTK_SOCKET(socket));
        return plug ? GDK_WINDOW_XID(plug) : 0;
    }

    // GTK's own events, all that are pending.
    void pump()
    {
        gdk_display_sync(gdk_display_get_default());
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
    }

    Window focusedWindow() const
    {
        Window focused = None;
        int revert = 0;
        XGetInputFocus(test, &focused, &revert);
        return focused;
    }

    // What a window manager sends a toplevel it activates.
    void sendTakeFocus()
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = toplevelWindow();
        event.xclient.message_type = XInternAtom(test, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(test, "WM_TAKE_FOCUS", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(test, toplevelWindow(), False, NoEventMask, &event);
        XSync(test, False);
    }

    // GTK takes the keyboard as a window manager's activation makes it; whether it did.
    bool answerActivation()
    {
        const Window view = viewWindow();
        sendTakeFocus();
        for (int i = 0; i < 1000; ++i)
        {
            pump();
            const Window focused = focusedWindow();
            if (focused != view && focused != None && focused != PointerRoot)
                return true;
        }
        return false;
    }

    // Button 1 down at (x, y), moved by (dragX, dragY) in a few steps, and up.
    void click(int x, int y, int dragX = 0, int dragY = 0)
    {
        constexpr int kSteps = 8;
        moveTo(x, y);
        XTestFakeButtonEvent(test, 1, True, CurrentTime);
        for (int step = 1; (dragX || dragY) && step <= kSteps; ++step)
            moveTo(x + dragX * step / kSteps, y + dragY * step / kSteps);
        XTestFakeButtonEvent(test, 1, False, CurrentTime);
        XSync(test, False);
    }

    void press(KeySym keysym)
    {
        const KeyCode code = XKeysymToKeycode(test, keysym);
        XTestFakeKeyEvent(test, code, True, CurrentTime);
        XTestFakeKeyEvent(test, code, False, CurrentTime);
        XSync(test, False);
    }

    int kept(guint keyval) const
    {
        return static_cast<int>(std::count(keptKeys.begin(), keptKeys.end(), keyval));
    }

private:
    void moveTo(int x, int y)
    {
        int rootX = 0;
        int rootY = 0;
        Window child = 0;
        XTranslateCoordinates(test, toplevelWindow(), DefaultRootWindow(test), x, y, &rootX, &rootY,
                              &child);
        XTestFakeMotionEvent(test, DefaultScreen(test), rootX, rootY, CurrentTime);
    }

    static gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer data)
    {
        if (!isBound(event->keyval))
            return FALSE;
        static_cast<GtkHost*>(data)->keptKeys.push_back(event->keyval);
        return TRUE;
    }

    GtkWidget* toplevel = nullptr;
    GtkWidget* socket = nullptr;
    Display* test = nullptr;
    std::vector<guint> keptKeys;
};

bool gtkReady()
{
    static const bool ready = []
    {
        setenv("NO_AT_BRIDGE", "1", 1);
        setenv("GDK_BACKEND", "x11", 1);
        return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    return ready;
}

struct GtkSession
{
    GtkSession()
    {
        controller->setComponentHandler(handler);
        editor = owned(new TestEditor(controller));
    }
    ~GtkSession()
    {
        if (attached)
        {
            editor->removed();
            editor->setFrame(nullptr);
        }
        controller->setComponentHandler(nullptr);
    }

    bool runUntil(const std::function<bool()>& done)
    {
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (!done())
        {
            if (Clock::now() >= end)
                return false;
            host.pump();
            loop->runOnce(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Attaches the view to the socket; the toplevel then has the keyboard.
    bool attach()
    {
        editor->setFrame(plugFrame);
        if (editor->attached(host.socketHandle(), kPlatformTypeX11EmbedWindowID) != kResultOk)
            return false;
        attached = true;
        return runUntil(
                   [&]
                   {
                       const Window view = host.viewWindow();
                       XWindowAttributes attributes;
                       return view &&
                              XGetWindowAttributes(gdk_x11_get_default_xdisplay(), view,
                                                   &attributes) &&
                              attributes.map_state == IsViewable;
                   }) &&
               host.answerActivation();
    }

    VSTGUI::CTextEdit* edit() const { return editor->textEdit(); }

    // A click into the field, the host's answer to it, and then the field editing with the
    // keyboard.
    bool clickIntoTheField(Race race)
    {
        const auto& rect = TestEditor::kEditRect;
        host.click(static_cast<int>(rect.left) + 10, static_cast<int>(rect.top) + 5);
        if (race == Race::kBeforeTheView)
        {
            std::this_thread::sleep_for(kClockStep);
            if (!host.answerActivation())
                return false;
        }
        else
        {
            if (!runUntil([&] { return host.focusedWindow() == host.viewWindow(); }))
                return false;
            if (!host.answerActivation())
                return false;
        }
        return runUntil(
            [&] { return edit()->isEditingText() && host.focusedWindow() == host.viewWindow(); });
    }

    IPtr<x11_test::SpyComponentHandler> handler = owned(new x11_test::SpyComponentHandler);
    IPtr<Vst::EditController> controller = owned(new Vst::EditController);
    IPtr<TestEditor> editor;
    IPtr<HostRunLoop> loop = owned(new HostRunLoop);
    IPtr<HostPlugFrame> plugFrame = owned(new HostPlugFrame(loop));
    GtkHost host;
    bool attached = false;
};

// Each test's session, its view attached to the socket; skipped where GTK cannot open the display.
class X11GtkSocket : public ::testing::TestWithParam<Race>
{
protected:
    void SetUp() override
    {
        if (!gtkReady())
            GTEST_SKIP() << "GTK cannot open the display";
        attached.emplace();
        ASSERT_TRUE(attached->attach());
    }

    std::optional<GtkSession> attached;
};

TEST_P(X11GtkSocket, BoundKeysReachAnOpenEditAndTheToplevelHasThemBackAfter)
{
    GtkSession& session = *attached;
    GtkHost& host = session.host;
    VSTGUI::CTextEdit* edit = session.edit();
    ASSERT_NE(edit, nullptr);
    const auto& edits = session.handler->edits;

    ASSERT_TRUE(session.clickIntoTheField(GetParam()))
        << "focus 0x" << std::hex << host.focusedWindow() << ", view 0x" << host.viewWindow();
    for (const KeySym key : {XK_period, XK_7, XK_Left, XK_Left, XK_End, XK_Left, XK_5})
        host.press(key);
    EXPECT_TRUE(session.runUntil([&] { return edit->getEditText() == ".57"; }))
        << '"' << edit->getEditText() << '"';
    host.press(XK_Return);
    ASSERT_TRUE(session.runUntil([&] { return edits.size() >= 1; }));
    EXPECT_NEAR(edits[0].second, 0.057, 1e-6);
    host.press(XK_space);
    EXPECT_TRUE(session.runUntil([&] { return host.kept(GDK_KEY_space) == 1; }));

    ASSERT_TRUE(session.clickIntoTheField(GetParam()));
    host.press(XK_9);
    EXPECT_TRUE(session.runUntil([&] { return edit->getEditText() == "9"; }));
    host.press(XK_Escape);
    EXPECT_TRUE(session.runUntil([&] { return !edit->isEditingText(); }));
    host.press(XK_space);
    EXPECT_TRUE(session.runUntil([&] { return host.kept(GDK_KEY_space) == 2; }));
    EXPECT_EQ(host.kept(GDK_KEY_Escape), 0);
    EXPECT_EQ(host.kept(GDK_KEY_period), 0);
    EXPECT_EQ(edits.size(), 1u);
}

// A click or a drag on a knob, a slider, a segment button or a pad, with the window manager's
// activation of the toplevel for it before or after the view has seen it: the toplevel has the
// keyboard after it, and its bound keys work.
TEST_P(X11GtkSocket, ClicksAndDragsOnControlsLeaveTheKeysWithTheToplevel)
{
    GtkSession& session = *attached;
    GtkHost& host = session.host;
    int spaces = 0;
    for (const x11_test::ControlDrag& control : x11_test::kControlDrags)
    {
        for (const bool drag : {false, true})
        {
            SCOPED_TRACE(std::string(control.name) + (drag ? ", drag" : ", click"));
            session.editor->getFrame()->setFocusView(nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // no double click
            host.click(static_cast<int>(control.rect.left) + 10,
                       static_cast<int>(control.rect.top) + 5, drag ? control.dragX : 0,
                       drag ? control.dragY : 0);
            if (GetParam() == Race::kBeforeTheView)
            {
                std::this_thread::sleep_for(kClockStep);
                ASSERT_TRUE(host.answerActivation());
            }
            ASSERT_TRUE(session.runUntil(
                [&]
                {
                    const VSTGUI::CView* view = session.editor->getFrame()->getFocusView();
                    return view && view->getViewSize() == control.rect;
                }));
            if (GetParam() == Race::kAfterTheView)
            {
                ASSERT_TRUE(host.answerActivation());
            }
            const auto settle = Clock::now() + std::chrono::milliseconds(100);
            session.runUntil([&] { return Clock::now() >= settle; });
            EXPECT_NE(host.focusedWindow(), host.viewWindow());
            host.press(XK_space);
            EXPECT_TRUE(session.runUntil([&] { return host.kept(GDK_KEY_space) == spaces + 1; }));
            spaces = host.kept(GDK_KEY_space);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Races, X11GtkSocket,
                         ::testing::Values(Race::kAfterTheView, Race::kBeforeTheView),
                         [](const auto& info) {
                             return info.param == Race::kAfterTheView ? "AfterTheView"
                                                                      : "BeforeTheView";
                         });

} // namespace
