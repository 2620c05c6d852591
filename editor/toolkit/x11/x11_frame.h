#pragma once

#include <X11/Xlib.h>

#include <memory>

#include "editor/toolkit/offscreen_context.h"
#include "editor/toolkit/platform_frame.h"
#include "editor/toolkit/x11/run_loop.h"

typedef struct _cairo_surface cairo_surface_t;

// A frame's window inside a host's X11 window. Each frame has its own X connection, whose
// descriptor and a repaint timer it registers on the host's run loop; both are taken back and
// the window destroyed when the frame closes. The frame paints into a back buffer and copies
// the dirty part to the window; the window carries _XEMBED_INFO and is mapped when the embedder
// says so, or by the frame itself at its first timer tick for hosts that send no XEmbed
// messages. X errors on the connection are counted, never passed to the process's handler.
//
// The keyboard: a click that leaves a view with the focus (an open text edit) takes the X input
// focus for the window, with the click's time, and asks an XEmbed embedder for its focus too.
// The host's own answer to the same click (its toolkit focusing its toplevel when the window
// manager activates it) may land after that request; while the edit is open such a loss to a
// window of the same toplevel, with the pointer still over the editor, is answered by taking the
// keyboard again, a bounded number of times per click. Any other loss ends the edit. When the
// edit ends, the keyboard goes back to the host window that last had it. Keys are only selected
// while a view has the focus (or a modal view is up), so that otherwise they pass to the host
// even with the pointer over the editor.
namespace VSTGUI
{
namespace X11
{

class X11Frame : public IPlatformFrame, public IEventHandler, public ITimerHandler
{
public:
    static constexpr uint64_t kRepaintIntervalMs = 20;
    static constexpr int kDoubleClickMs = 250;
    // How often one click may take the keyboard back from its host's own focus change.
    static constexpr int kKeyboardRetakes = 4;

    // Null when there is no X display, the parent is not a window or the run loop refuses.
    static std::unique_ptr<X11Frame> create(CFrame* frame, const CRect& size, Window parent,
                                            IRunLoop* runLoop);
    ~X11Frame() override;
    X11Frame(const X11Frame&) = delete;
    X11Frame& operator=(const X11Frame&) = delete;

    //---IPlatformFrame
    void invalidRect(const CRect& rect) override;
    bool setSize(const CRect& size) override;

    //---IEventHandler: drains what is pending without blocking, then paints.
    void onEvent() override;
    //---ITimerHandler: maps a window nobody mapped, drains, paints.
    void onTimer() override;

    Display* getDisplay() const { return display; }
    Window getWindow() const { return window; }
    int getErrorCount() const { return errorCount; }
    // Counts an error on this frame's connection (called from the connection's error hook).
    void noteError() { ++errorCount; }

private:
    X11Frame(CFrame* frame, const CRect& size, Display* display, IRunLoop* runLoop);
    bool openWindow(Window parent);
    bool registerWithRunLoop();
    void setEmbedInfo(bool mapped);
    void mapWindow();
    void drain();
    void handleEvent(XEvent& event);
    void handleButtonPress(const XButtonEvent& event);
    void handleButtonRelease(const XButtonEvent& event);
    void handleMotion(const XMotionEvent& event);
    void handleKey(XKeyEvent& event, bool down);
    void handleClientMessage(const XClientMessageEvent& event);
    // Keys are selected only while some view wants them.
    void selectKeys(bool wanted);
    void holdKeyboard(Time time);
    // Checks a held keyboard: takes it again after the host's answer to the click, or ends the
    // edit when it went elsewhere. The edit's end may close the editor. Events only mark the
    // check as due (keyboardCheckDue); drain makes it once after the batch.
    void keepKeyboard();
    // Once no view has the focus, gives the keyboard back to the host's window.
    void releaseKeyboard();
    void syncKeyboard();
    void sendEmbedMessage(long message, long detail, Time time);
    Window focusedWindow() const;
    Window toplevelOf(Window window) const;
    bool isViewable(Window window) const;
    bool pointerIsInside() const;
    // A timestamp of the server's current time (for a request no event of ours has caused).
    Time serverTime();
    void noteTime(Time time);
    void paint();
    void copyToWindow(const CRect& area);

    CFrame* frame;
    CRect size;
    Display* display;
    IRunLoop* runLoop;
    Window window = 0;
    Atom embedInfoAtom = 0;
    Atom embedAtom = 0;
    Atom timestampAtom = 0;
    Window parentWindow = 0;
    Window embedder = 0;       // from XEMBED_EMBEDDED_NOTIFY; 0 with a plain parent
    Window handBackWindow = 0; // the host's window that last had the keyboard
    Time lastEventTime = 0;    // the newest server time seen
    int keyboardRetakesLeft = 0;
    bool keyboardHeld = false;
    bool keyboardCheckDue = false;
    bool keysSelected = false;
    cairo_surface_t* windowSurface = nullptr;
    SharedPointer<COffscreenContext> backBuffer;
    CRect exposedArea;
    std::shared_ptr<int> lifeToken = std::make_shared<int>(0);
    uint32 extraButtons = 0; // buttons 8 and 9, which X's state mask does not carry
    Time lastPressTime = 0;
    unsigned int lastPressButton = 0;
    int errorCount = 0;
    bool eventHandlerRegistered = false;
    bool timerRegistered = false;
    bool mapped = false;
    bool windowGone = false;
};

} // namespace X11
} // namespace VSTGUI
