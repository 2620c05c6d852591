#include "editor/toolkit/x11/x11_frame.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include "editor/toolkit/frame.h"
#include "editor/toolkit/x11/x11_error_hook.h"
#include "editor/toolkit/x11/x11_events.h"
#include "editor/toolkit/x11/xembed.h"

namespace VSTGUI
{
namespace X11
{

namespace
{

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            StructureNotifyMask | FocusChangeMask | PropertyChangeMask;

CPoint pointOf(int x, int y)
{
    return CPoint(static_cast<CCoord>(x), static_cast<CCoord>(y));
}

// cairo keeps a record of each shared-memory upload to a window until the server has processed
// it, and drops the records still kept when its device finishes without freeing them. It frees
// the processed ones whenever it makes a new shared-memory image: after a sync, every one.
void releaseProcessedUploads(Display* display, cairo_surface_t* windowSurface)
{
    constexpr int kImageSide = 64; // large enough for shared memory
    XSync(display, False);
    cairo_surface_destroy(cairo_surface_create_similar_image(windowSurface, CAIRO_FORMAT_ARGB32,
                                                             kImageSide, kImageSide));
}

} // namespace

std::unique_ptr<X11Frame> X11Frame::create(CFrame* frame, const CRect& size, Window parent,
                                           IRunLoop* runLoop)
{
    if (!frame || !runLoop || parent == 0)
        return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    std::unique_ptr<X11Frame> platformFrame;
    try
    {
        platformFrame.reset(new X11Frame(frame, size, display, runLoop));
    }
    catch (...)
    {
        XCloseDisplay(display); // the frame owns the connection only once it exists
        throw;
    }
    if (!installErrorHook(display, &platformFrame->errors) || !platformFrame->openWindow(parent) ||
        !platformFrame->registerWithRunLoop())
        return nullptr;
    XFlush(display);
    return platformFrame;
}

X11Frame::X11Frame(CFrame* frame, const CRect& size, Display* display, IRunLoop* runLoop)
    : frame(frame)
    , size(size)
    , display(display)
    , runLoop(runLoop)
{
}

X11Frame::~X11Frame()
{
    lifeToken.reset();
    if (keyboard)
        keyboard->close();
    if (timerRegistered)
        runLoop->unregisterTimer(this);
    if (eventHandlerRegistered)
        runLoop->unregisterEventHandler(this);
    backBuffer = nullptr;
    if (windowSurface)
    {
        // The device is this connection's: finished before the connection closes, so cairo
        // keeps nothing for a display pointer that a later connection may reuse.
        releaseProcessedUploads(display, windowSurface);
        cairo_device_t* device = cairo_device_reference(cairo_surface_get_device(windowSurface));
        cairo_surface_finish(windowSurface);
        cairo_surface_destroy(windowSurface);
        if (device)
        {
            cairo_device_finish(device);
            cairo_device_destroy(device);
        }
    }
    if (window && !windowGone)
        XDestroyWindow(display, window); // gone with a destroyed parent: the hook takes BadWindow
    XSync(display, False);
    XCloseDisplay(display);
}

bool X11Frame::openWindow(Window parent)
{
    XWindowAttributes parentAttributes;
    if (!XGetWindowAttributes(display, parent, &parentAttributes) || errors.getCount())
        return false;
    XSetWindowAttributes attributes{};
    attributes.event_mask = kEventMask;
    attributes.background_pixmap = None;
    const auto width = static_cast<unsigned int>(size.getWidth());
    const auto height = static_cast<unsigned int>(size.getHeight());
    window = XCreateWindow(display, parent, 0, 0, width, height, 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWEventMask | CWBackPixmap, &attributes);
    embedInfoAtom = XInternAtom(display, "_XEMBED_INFO", False);
    embedAtom = XInternAtom(display, "_XEMBED", False);
    setEmbedInfo(false); // before the first flush: strict embedders read it at CreateNotify
    XSync(display, False);
    if (errors.getCount() || !window)
        return false;
    keyboard.emplace(frame, display, errors, window, parent, size, kEventMask);
    windowSurface = cairo_xlib_surface_create(display, window, parentAttributes.visual,
                                              static_cast<int>(width), static_cast<int>(height));
    backBuffer = COffscreenContext::create(static_cast<int32>(width), static_cast<int32>(height));
    return cairo_surface_status(windowSurface) == CAIRO_STATUS_SUCCESS && backBuffer;
}

bool X11Frame::registerWithRunLoop()
{
    eventHandlerRegistered = runLoop->registerEventHandler(ConnectionNumber(display), this);
    timerRegistered = runLoop->registerTimer(kRepaintIntervalMs, this);
    return eventHandlerRegistered && timerRegistered;
}

void X11Frame::setEmbedInfo(bool mappedFlag)
{
    const long info[2] = {XEmbed::kVersion, mappedFlag ? XEmbed::kFlagMapped : 0};
    XChangeProperty(display, window, embedInfoAtom, embedInfoAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);
}

void X11Frame::mapWindow()
{
    if (mapped || windowGone)
        return;
    mapped = true;
    setEmbedInfo(true);
    XMapWindow(display, window);
    XFlush(display);
}

void X11Frame::invalidRect(const CRect&)
{
    // The frame collects the area; it is painted at the end of the next run-loop call.
}

bool X11Frame::setSize(const CRect& newSize)
{
    // Fixed-size editors: the window keeps the size it was made with.
    return newSize.getWidth() == size.getWidth() && newSize.getHeight() == size.getHeight();
}

void X11Frame::onEvent()
{
    drain();
}

void X11Frame::onTimer()
{
    mapWindow();
    drain();
}

void X11Frame::drain()
{
    const std::weak_ptr<int> alive = lifeToken;
    // XPending reads what the socket holds without blocking and counts Xlib's own queue too.
    while (!windowGone && XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        handleEvent(event);
        if (alive.expired())
            return; // a handler closed the editor
    }
    // Once for the whole batch: the check asks the server, not the events, where the focus is.
    if (keyboard->isCheckDue())
    {
        keyboard->check();
        if (alive.expired())
            return;
    }
    keyboard->sync();
    paint();
}

void X11Frame::handleEvent(XEvent& event)
{
    if (event.type == DestroyNotify && event.xdestroywindow.window != window)
    {
        keyboard->windowDestroyed(event.xdestroywindow.window); // a host window it watches
        return;
    }
    if (event.xany.window != window)
        return;
    switch (event.type)
    {
        case Expose:
            exposedArea.unite(CRect(event.xexpose.x, event.xexpose.y,
                                    event.xexpose.x + event.xexpose.width,
                                    event.xexpose.y + event.xexpose.height));
            break;
        case ButtonPress:
            handleButtonPress(event.xbutton);
            break;
        case ButtonRelease:
            handleButtonRelease(event.xbutton);
            break;
        case MotionNotify:
            handleMotion(event.xmotion);
            break;
        case KeyPress:
            handleKey(event.xkey, true);
            break;
        case KeyRelease:
            handleKey(event.xkey, false);
            break;
        case ClientMessage:
            handleClientMessage(event.xclient);
            break;
        case FocusOut:
            keyboard->focusNews();
            break;
        case PropertyNotify:
            noteTime(event.xproperty.time);
            break;
        case MapNotify:
            mapped = true;
            break;
        case DestroyNotify:
            windowGone = true;
            keyboard->windowGone();
            break;
        default:
            break;
    }
}

void X11Frame::handleButtonPress(const XButtonEvent& event)
{
    noteTime(event.time);
    CPoint where = pointOf(event.x, event.y);
    const float wheel = wheelDistanceOf(event.button);
    if (wheel != 0.f)
    {
        frame->platformOnMouseWheel(where, wheel, buttonStateOf(event.state));
        return;
    }
    const uint32 bit = buttonBitOf(event.button);
    if (!bit)
        return;
    if (bit == kButton4 || bit == kButton5)
        extraButtons |= bit;
    CButtonState buttons(bit | modifierBitsOf(event.state));
    if (event.button == lastPressButton && event.time - lastPressTime <= kDoubleClickMs)
        buttons |= kDoubleClick;
    lastPressButton = event.button;
    lastPressTime = event.time;
    const std::weak_ptr<int> alive = lifeToken;
    frame->platformOnMouseDown(where, buttons);
    // Hosts rarely forward keys: an edit the click opened gets them from X directly.
    if (!alive.expired())
        keyboard->clicked(event.time);
}

void X11Frame::handleButtonRelease(const XButtonEvent& event)
{
    const uint32 bit = buttonBitOf(event.button);
    if (!bit)
        return;
    extraButtons &= ~bit;
    noteTime(event.time);
    CPoint where = pointOf(event.x, event.y);
    frame->platformOnMouseUp(where, CButtonState(bit | modifierBitsOf(event.state)));
}

void X11Frame::handleMotion(const XMotionEvent& event)
{
    CPoint where = pointOf(event.x, event.y);
    CButtonState buttons = buttonStateOf(event.state);
    buttons |= extraButtons;
    frame->platformOnMouseMoved(where, buttons);
}

void X11Frame::handleKey(XKeyEvent& event, bool down)
{
    noteTime(event.time);
    KeySym keysym = NoSymbol;
    char latin1[8];
    XLookupString(&event, latin1, sizeof(latin1), &keysym, nullptr);
    TranslatedKey key = translateKey(keysym, event.state);
    if (key.code.character == 0 && key.code.virt == VKEY_NONE)
        return;
    if (down)
        frame->platformOnKeyDown(key.code);
    else
        frame->platformOnKeyUp(key.code);
}

void X11Frame::handleClientMessage(const XClientMessageEvent& event)
{
    if (event.message_type != embedAtom || event.format != 32)
        return;
    switch (event.data.l[1])
    {
        case XEmbed::kEmbeddedNotify:
            keyboard->setEmbedder(static_cast<Window>(event.data.l[3]));
            mapWindow();
            break;
        case XEmbed::kWindowActivate:
        case XEmbed::kFocusIn:
            // The embedder's toplevel became active, or its focus reached us: the host's focus
            // change for the click has settled, so a held keyboard is checked now.
            keyboard->focusNews();
            break;
        default:
            break;
    }
}

void X11Frame::noteTime(Time time)
{
    keyboard->noteTime(time);
}

void X11Frame::paint()
{
    if (windowGone)
        return;
    CRect area = frame->getInvalidArea();
    frame->paintInvalidArea(backBuffer);
    area.unite(exposedArea);
    exposedArea = CRect();
    if (!area.isEmpty() && mapped)
        copyToWindow(area);
    XFlush(display);
}

void X11Frame::copyToWindow(const CRect& area)
{
    cairo_surface_flush(backBuffer->getSurface());
    cairo_t* cairo = cairo_create(windowSurface);
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cairo, backBuffer->getSurface(), 0, 0);
    cairo_rectangle(cairo, area.left, area.top, area.getWidth(), area.getHeight());
    cairo_fill(cairo);
    cairo_destroy(cairo);
    cairo_surface_flush(windowSurface);
}

} // namespace X11
} // namespace VSTGUI
