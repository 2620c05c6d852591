#include "editor/toolkit/x11/x11_frame.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <cstdint>

#include "editor/toolkit/frame.h"
#include "editor/toolkit/x11/x11_error_hook.h"
#include "editor/toolkit/x11/x11_events.h"

namespace VSTGUI
{
namespace X11
{

namespace
{

constexpr long kEmbedVersion = 0;
constexpr long kEmbedFlagMapped = 1;
constexpr long kEmbedEmbeddedNotify = 0;
constexpr long kEmbedWindowActivate = 1;
constexpr long kEmbedRequestFocus = 3;
constexpr long kEmbedFocusIn = 4;

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            StructureNotifyMask | FocusChangeMask | PropertyChangeMask;
constexpr long kKeyMask = KeyPressMask | KeyReleaseMask;
constexpr int kMaxWindowDepth = 64; // a guard against a tree that never reaches the root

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

bool isRealWindow(Window window)
{
    return window != None && window != PointerRoot;
}

// Server times wrap at 2^32 ms: the later of two is the one less than half the range ahead.
bool isLater(Time time, Time than)
{
    return static_cast<int32_t>(static_cast<uint32_t>(time) - static_cast<uint32_t>(than)) > 0;
}

struct PropertyMatch
{
    Window window;
    Atom atom;
};

Bool isPropertyChange(Display*, XEvent* event, XPointer data)
{
    const auto* match = reinterpret_cast<const PropertyMatch*>(data);
    return event->type == PropertyNotify && event->xproperty.window == match->window &&
           event->xproperty.atom == match->atom;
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
    if (!installErrorHook(display, platformFrame.get()) || !platformFrame->openWindow(parent) ||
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
    if (keyboardHeld && !windowGone)
        releaseKeyboard();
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
    if (!XGetWindowAttributes(display, parent, &parentAttributes) || errorCount)
        return false;
    XSetWindowAttributes attributes{};
    attributes.event_mask = kEventMask;
    attributes.background_pixmap = None;
    const auto width = static_cast<unsigned int>(size.getWidth());
    const auto height = static_cast<unsigned int>(size.getHeight());
    window = XCreateWindow(display, parent, 0, 0, width, height, 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWEventMask | CWBackPixmap, &attributes);
    parentWindow = parent;
    embedInfoAtom = XInternAtom(display, "_XEMBED_INFO", False);
    embedAtom = XInternAtom(display, "_XEMBED", False);
    timestampAtom = XInternAtom(display, "_TARNWICK_TIMESTAMP", False);
    setEmbedInfo(false); // before the first flush: strict embedders read it at CreateNotify
    XSync(display, False);
    if (errorCount || !window)
        return false;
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
    const long info[2] = {kEmbedVersion, mappedFlag ? kEmbedFlagMapped : 0};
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
    if (keyboardCheckDue)
    {
        keyboardCheckDue = false;
        keepKeyboard();
        if (alive.expired())
            return;
    }
    syncKeyboard();
    paint();
}

void X11Frame::handleEvent(XEvent& event)
{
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
            keyboardCheckDue = true;
            break;
        case PropertyNotify:
            noteTime(event.xproperty.time);
            break;
        case MapNotify:
            mapped = true;
            break;
        case DestroyNotify:
            windowGone = true;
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
    // Hosts rarely forward keys: a view that took the focus gets them from X directly.
    if (!alive.expired() && frame->getFocusView())
        holdKeyboard(event.time);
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
        case kEmbedEmbeddedNotify:
            embedder = static_cast<Window>(event.data.l[3]);
            mapWindow();
            break;
        case kEmbedWindowActivate:
        case kEmbedFocusIn:
            // The embedder's toplevel became active, or its focus reached us: the host's focus
            // change for the click has settled, so a held keyboard is checked now.
            keyboardCheckDue = true;
            break;
        default:
            break;
    }
}

void X11Frame::selectKeys(bool wanted)
{
    if (wanted == keysSelected || windowGone)
        return;
    keysSelected = wanted;
    XSelectInput(display, window, wanted ? kEventMask | kKeyMask : kEventMask);
}

void X11Frame::holdKeyboard(Time time)
{
    if (!isViewable(window))
        return;
    selectKeys(true); // before the focus moves, so that no key typed right after it is missed
    const Window focus = focusedWindow();
    if (!keyboardHeld && focus != window && isRealWindow(focus))
        handBackWindow = focus;
    keyboardHeld = true;
    keyboardRetakesLeft = kKeyboardRetakes;
    if (embedder)
        sendEmbedMessage(kEmbedRequestFocus, 0, time);
    XSetInputFocus(display, window, RevertToParent, time);
    // A focus change for this click that the server already made carries a later time and wins
    // over the request above: that shows at once, with no event to tell.
    keyboardCheckDue = true;
}

void X11Frame::keepKeyboard()
{
    if (!keyboardHeld || windowGone)
        return;
    if (!frame->getFocusView())
    {
        releaseKeyboard();
        return;
    }
    const Window focus = focusedWindow();
    if (focus == window)
        return;
    // The pointer first: one round trip, where each toplevel is a walk up the tree.
    if (isRealWindow(focus) && pointerIsInside() && toplevelOf(focus) == toplevelOf(window))
    {
        // The host's own window took it, as its toolkit does when the window manager activates
        // the toplevel for the same click.
        if (keyboardRetakesLeft > 0)
        {
            --keyboardRetakesLeft;
            handBackWindow = focus;
            XSetInputFocus(display, window, RevertToParent, serverTime());
            XFlush(display);
        }
        return;
    }
    // Another window has the keyboard now: the edit ends as with a click outside it.
    keyboardHeld = false;
    frame->setFocusView(nullptr);
}

void X11Frame::releaseKeyboard()
{
    keyboardHeld = false;
    if (windowGone || focusedWindow() != window)
        return; // someone else has it already
    Window target = handBackWindow;
    if (!isRealWindow(target) || !isViewable(target))
        target = parentWindow; // ours is viewable, so its parent is too
    XSetInputFocus(display, target, RevertToParent, lastEventTime);
    XFlush(display);
}

void X11Frame::syncKeyboard()
{
    if (windowGone)
        return;
    if (keyboardHeld && !frame->getFocusView())
        releaseKeyboard();
    selectKeys(frame->getFocusView() || frame->getModalView());
}

void X11Frame::sendEmbedMessage(long message, long detail, Time time)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = embedder;
    event.xclient.message_type = embedAtom;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(time);
    event.xclient.data.l[1] = message;
    event.xclient.data.l[2] = detail;
    XSendEvent(display, embedder, False, NoEventMask, &event);
}

Window X11Frame::focusedWindow() const
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

Window X11Frame::toplevelOf(Window child) const
{
    for (int depth = 0; depth < kMaxWindowDepth; ++depth)
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, child, &root, &parent, &children, &count))
            return None;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            return child;
        child = parent;
    }
    return None;
}

bool X11Frame::isViewable(Window target) const
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, target, &attributes) && attributes.map_state == IsViewable;
}

bool X11Frame::pointerIsInside() const
{
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask))
        return false; // on another screen
    return x >= 0 && y >= 0 && x < size.getWidth() && y < size.getHeight();
}

Time X11Frame::serverTime()
{
    // A zero-length append changes nothing but is answered with a PropertyNotify carrying the
    // server's time; after the sync that event is in the queue.
    XChangeProperty(display, window, timestampAtom, timestampAtom, 8, PropModeAppend, nullptr, 0);
    XSync(display, False);
    PropertyMatch match{window, timestampAtom};
    XEvent event;
    if (XCheckIfEvent(display, &event, isPropertyChange, reinterpret_cast<XPointer>(&match)))
        noteTime(event.xproperty.time);
    return lastEventTime;
}

void X11Frame::noteTime(Time time)
{
    if (time != CurrentTime && (lastEventTime == CurrentTime || isLater(time, lastEventTime)))
        lastEventTime = time;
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
