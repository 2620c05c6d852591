#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <optional>

#include "editor/toolkit/offscreen_context.h"
#include "editor/toolkit/platform_frame.h"
#include "editor/toolkit/x11/keyboard_holder.h"
#include "editor/toolkit/x11/run_loop.h"
#include "editor/toolkit/x11/x11_error_hook.h"

typedef struct _cairo_surface cairo_surface_t;

// A frame's window inside a host's X11 window. Each frame has its own X connection, whose
// descriptor and a repaint timer it registers on the host's run loop; both are taken back and
// the window destroyed when the frame closes. The frame paints into a back buffer and copies
// the dirty part to the window; the window carries _XEMBED_INFO and is mapped when the embedder
// says so, or by the frame itself at its first timer tick for hosts that send no XEmbed
// messages. X errors on the connection are counted, never passed to the process's handler.
// The keyboard is its KeyboardHolder's to take and give back.
namespace VSTGUI
{
namespace X11
{

class X11Frame : public IPlatformFrame, public IEventHandler, public ITimerHandler
{
public:
    static constexpr uint64_t kRepaintIntervalMs = 20;
    static constexpr int kDoubleClickMs = 250;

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
    int getErrorCount() const { return errors.getCount(); }
    // Errors of requests about the host's windows, which may go at any time (see ErrorCounter).
    int getFailedRequestCount() const { return errors.getFailedRequestCount(); }
    // Null until the window is open.
    KeyboardHolder* getKeyboard() { return keyboard ? &*keyboard : nullptr; }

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
    void noteTime(Time time);
    void paint();
    void copyToWindow(const CRect& area);

    CFrame* frame;
    CRect size;
    Display* display;
    IRunLoop* runLoop;
    ErrorCounter errors; // before all that may make requests, and after the connection
    Window window = 0;
    Atom embedInfoAtom = 0;
    Atom embedAtom = 0;
    std::optional<KeyboardHolder> keyboard;
    cairo_surface_t* windowSurface = nullptr;
    SharedPointer<COffscreenContext> backBuffer;
    CRect exposedArea;
    std::shared_ptr<int> lifeToken = std::make_shared<int>(0);
    uint32 extraButtons = 0; // buttons 8 and 9, which X's state mask does not carry
    Time lastPressTime = 0;
    unsigned int lastPressButton = 0;
    bool eventHandlerRegistered = false;
    bool timerRegistered = false;
    bool mapped = false;
    bool windowGone = false;
};

} // namespace X11
} // namespace VSTGUI
