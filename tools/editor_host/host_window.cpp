/*
 * Implements the host's X side on a connection of its own. The constructor makes the parent window
 * and, optionally, an InputOnly focus proxy. pump drains that connection: it acts as an XEmbed
 * embedder for children made under the parent and records the keys the host's windows get. XTest
 * clicks arm the focus race: pump settles it for kAfterTheView, and drag settles it at once for
 * kBeforeTheView. Screenshots and pixel reads use XGetImage on the parent. A static error handler
 * counts X errors process-wide and can report whether it is still installed.
 */
#include "tools/editor_host/host_window.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <thread>

namespace editor_host
{

namespace
{

// XEmbed message and flag values, sent in data.l[1] and read from the second long of _XEMBED_INFO.
constexpr long kEmbedEmbeddedNotify = 0;
constexpr long kEmbedWindowActivate = 1;
constexpr long kEmbedRequestFocus = 3;
constexpr long kEmbedFocusIn = 4;
constexpr long kEmbedFocusCurrent = 0;
constexpr long kEmbedFlagMapped = 1;
// Long enough for the server's clock to pass the click's time, so that a focus change made
// after it carries a later time than the click.
constexpr std::chrono::milliseconds kClockStep(5);
constexpr unsigned long kBackground = 0x203040;

// Static and atomic because the handler serves the whole process, for errors on any connection.
std::atomic<int> sentinelErrors{0};

int sentinelHandler(Display*, XErrorEvent*)
{
    ++sentinelErrors;
    // Returning 0 lets the program carry on past the error, where Xlib's default handler would
    // exit.
    return 0;
}

void sendKey(Display* display, KeySym keysym)
{
    // A press then a release of the same keycode, so no key is left held.
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
}

} // namespace

HostWindow::HostWindow(Embedder embedder, bool mapNow, HostFocus focus)
    : embedder(embedder)
    , focus(focus)
{
    display = XOpenDisplay(nullptr);
    // Without a server the object keeps no display and no parent, and isOpen answers false.
    if (!display)
        return;
    // Value-initialised, so only the fields named in the value mask matter.
    XSetWindowAttributes attributes{};
    attributes.background_pixel = kBackground;
    // Substructure events let pump see children made under the parent (CreateNotify). KeyPress
    // records the host's own keys.
    attributes.event_mask = SubstructureNotifyMask | StructureNotifyMask | KeyPressMask;
    parent =
        XCreateWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    if (focus.focusProxy)
    {
        XSetWindowAttributes proxyAttributes{};
        proxyAttributes.event_mask = KeyPressMask;
        // A 1x1 InputOnly window at (-1, -1) lies outside the parent's visible area, draws nothing
        // and is out of the pointer's reach.
        focusProxy = XCreateWindow(display, parent, -1, -1, 1, 1, 0, CopyFromParent, InputOnly,
                                   CopyFromParent, CWEventMask, &proxyAttributes);
        XMapWindow(display, focusProxy);
    }
    embedInfoAtom = XInternAtom(display, "_XEMBED_INFO", False);
    embedAtom = XInternAtom(display, "_XEMBED", False);
    if (mapNow)
        map();
    // Sync, so the windows exist on the server before the handle goes to a view on another
    // connection.
    XSync(display, False);
}

HostWindow::~HostWindow()
{
    if (!display)
        return;
    // parent is 0 only after destroyParent. The focus proxy, a child of the parent, goes with it.
    if (parent)
        XDestroyWindow(display, parent);
    XCloseDisplay(display);
}

void* HostWindow::getParentHandle() const
{
    // The XID travels to the view as a pointer-sized integer, the form the X11 embed platform type
    // takes.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(parent));
}

void HostWindow::map()
{
    XMapRaised(display, parent);
    // Sync, so the map request has reached the server when the caller goes on.
    XSync(display, False);
}

void HostWindow::destroyParent()
{
    destroyNow(parent);
}

void HostWindow::pump()
{
    // Stops when the queue is empty instead of waiting, so pump never blocks. Events of other
    // kinds are dropped.
    while (display && XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        // Only direct children of the parent count. The proxy's own CreateNotify, made by the same
        // mask and read at the first pump, is excluded.
        if (event.type == CreateNotify && event.xcreatewindow.parent == parent &&
            event.xcreatewindow.window != focusProxy)
            onCreateChild(event.xcreatewindow.window);
        else if (event.type == PropertyNotify && event.xproperty.atom == embedInfoAtom)
            onChildEmbedInfo(event.xproperty.window);
        else if (event.type == ClientMessage)
            onClientMessage(event.xclient);
        else if (event.type == KeyPress)
            hostKeys.push_back(XLookupKeysym(&event.xkey, 0));
    }
    // Tried after the queued events on every pump, until the take-backs run out.
    if (raceArmed && focus.race == FocusRace::kAfterTheView)
        takeKeyboardBackAfterTheView();
}

void HostWindow::takeKeyboardBackAfterTheView()
{
    const Window child = firstChild();
    // Nothing happens until the view's window holds the focus, and the race stays armed meanwhile.
    if (!child || focusedWindow() != child)
        return;
    // Disarms when the count runs out. With takeBacks 2, the first take-back leaves 1 and stays
    // armed, and the second leaves 0 and settles. With 0 or less, one take-back still happens.
    raceArmed = --takeBacksLeft > 0;
    takeKeyboard();
    if (embedder == Embedder::kXEmbed)
        sendEmbedMessage(child, kEmbedWindowActivate, 0);
}

void HostWindow::onClientMessage(const XClientMessageEvent& event)
{
    // A client asks the embedder for the focus: it gets it, as a socket in a focused window does.
    if (embedder != Embedder::kXEmbed || event.message_type != embedAtom || event.format != 32 ||
        event.data.l[1] != kEmbedRequestFocus || !embeddedChild)
        return;
    // FOCUS_IN goes to the child recorded by onCreateChild, not to the window the message names.
    sendEmbedMessage(embeddedChild, kEmbedFocusIn, kEmbedFocusCurrent);
    ++embedFocusInsSent;
}

void HostWindow::onCreateChild(Window child)
{
    if (embedder != Embedder::kXEmbed)
        return;
    // A child with no property (-1), or one already flagged mapped, counts as a fault, yet it is
    // still embedded.
    const long flags = readEmbedFlags(child);
    if (flags < 0 || (flags & kEmbedFlagMapped))
        ++embedInfoFaults;
    // Later _XEMBED_INFO changes on the child then reach pump as PropertyNotify.
    XSelectInput(display, child, PropertyChangeMask);
    // Only the latest child is remembered for focus requests.
    embeddedChild = child;
    sendEmbeddedNotify(child);
    // Reading the flags again after the notify maps a child that already asks to be mapped,
    // without waiting for a property change.
    onChildEmbedInfo(child);
}

void HostWindow::sendEmbeddedNotify(Window child)
{
    // The data slot carries the embedder's window, the parent.
    sendEmbedMessage(child, kEmbedEmbeddedNotify, 0, static_cast<long>(parent));
}

void HostWindow::sendEmbedMessage(Window child, long message, long detail, long data)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = child;
    event.xclient.message_type = embedAtom;
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = message;
    event.xclient.data.l[2] = detail;
    event.xclient.data.l[3] = data;
    // With an empty event mask and no propagation, X delivers the message to the client that
    // created the child.
    XSendEvent(display, child, False, NoEventMask, &event);
    XFlush(display);
}

void HostWindow::onChildEmbedInfo(Window child)
{
    const long flags = readEmbedFlags(child);
    // flags > 0 rules out the -1 of a missing or unreadable property. The mapped bit then decides.
    if (flags > 0 && (flags & kEmbedFlagMapped))
        XMapWindow(display, child);
    XFlush(display);
}

long HostWindow::readEmbedFlags(Window child) const
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Reads at most two longs of a property typed _XEMBED_INFO. The flags are the second of them.
    if (XGetWindowProperty(display, child, embedInfoAtom, 0, 2, False, embedInfoAtom, &type,
                           &format, &count, &remaining, &data) != Success)
        return -1;
    // Any other type, format or length gives -1, the same as no property.
    const long flags = data && format == 32 && count >= 2 ? reinterpret_cast<long*>(data)[1] : -1;
    if (data)
        XFree(data);
    return flags;
}

std::vector<Window> HostWindow::viewWindows() const
{
    std::vector<Window> views;
    Window root = 0;
    Window parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // With no parent or a failed query, the list is empty.
    if (!parent || !XQueryTree(display, parent, &root, &parentOfParent, &children, &count))
        return views;
    for (unsigned int i = 0; i < count; ++i)
    {
        if (children[i] != focusProxy)
            views.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return views;
}

int HostWindow::countChildren() const
{
    return static_cast<int>(viewWindows().size());
}

Window HostWindow::firstChild() const
{
    const std::vector<Window> views = viewWindows();
    // XQueryTree lists children bottom-most first, so this is the lowest view window in stacking
    // order.
    return views.empty() ? 0 : views.front();
}

bool HostWindow::childIsViewable() const
{
    const Window child = firstChild();
    XWindowAttributes attributes;
    // A child of 0 short-circuits to false. IsViewable also needs every ancestor mapped, so it is
    // false while the parent is unmapped.
    return child && XGetWindowAttributes(display, child, &attributes) &&
           attributes.map_state == IsViewable;
}

int HostWindow::screenshot(const std::string& path) const
{
    XImage* image = XGetImage(display, parent, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    // If the read fails no image comes back, and the count is 0.
    if (!image)
        return 0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    // Stride in bytes divided by 4 gives pixels per row, since RGB24 keeps each pixel in 32 bits.
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    std::set<unsigned long> colours;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            // Masking to 24 bits keeps only the colour, so a window of one colour counts 1.
            const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
            colours.insert(pixel);
            pixels[y * stride + x] = static_cast<uint32_t>(pixel);
        }
    XDestroyImage(image);
    // cairo must be told of direct writes to its pixel data before it writes the PNG.
    cairo_surface_mark_dirty(surface);
    // With an empty path the pixels are only counted.
    if (!path.empty())
        cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return static_cast<int>(colours.size());
}

long HostWindow::pixelAt(int x, int y) const
{
    XImage* image = XGetImage(display, parent, x, y, 1, 1, AllPlanes, ZPixmap);
    // A point the read cannot cover returns no image, and so -1.
    if (!image)
        return -1;
    const long pixel = static_cast<long>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}

void HostWindow::click(int x, int y)
{
    // A click is a drag with no movement: press and release at one point, with no steps between.
    drag(x, y, x, y);
}

void HostWindow::drag(int x, int y, int toX, int toY)
{
    // Eight intermediate moves. Integer division puts each one on the line and the last exactly on
    // (toX, toY). From 0 to 100, step 3 lands at 37.
    constexpr int kSteps = 8;
    const auto moveTo = [&](int px, int py)
    {
        int rootX = 0;
        int rootY = 0;
        Window child = 0;
        // The point is given relative to the parent, but XTest moves the pointer in root
        // coordinates, so it is translated.
        XTranslateCoordinates(display, parent, DefaultRootWindow(display), px, py, &rootX, &rootY,
                              &child);
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    };
    moveTo(x, y);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    if (toX != x || toY != y)
    {
        for (int step = 1; step <= kSteps; ++step)
            moveTo(x + (toX - x) * step / kSteps, y + (toY - y) * step / kSteps);
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    // Every click re-arms the race and resets the take-back count, whatever the last click left.
    raceArmed = focus.race == FocusRace::kAfterTheView;
    takeBacksLeft = focus.takeBacks;
    if (focus.race == FocusRace::kBeforeTheView)
    {
        // The race is settled here, since raceArmed stays false for kBeforeTheView. The sync makes
        // the click reach the server before the wait starts.
        XSync(display, False);
        std::this_thread::sleep_for(kClockStep);
        takeKeyboard();
        if (const Window child = firstChild(); child && embedder == Embedder::kXEmbed)
            sendEmbedMessage(child, kEmbedWindowActivate, 0);
    }
}

void HostWindow::press(KeySym keysym)
{
    sendKey(display, keysym);
    XFlush(display);
}

Window HostWindow::getKeyboardWindow() const
{
    // Once destroyNow has zeroed the proxy, the parent becomes the keyboard window.
    return focusProxy ? focusProxy : parent;
}

void HostWindow::takeKeyboard()
{
    // RevertToParent: if the focused window goes away, the focus falls to its parent.
    XSetInputFocus(display, getKeyboardWindow(), RevertToParent, CurrentTime);
    XSync(display, False);
}

void HostWindow::destroyFocusProxy()
{
    destroyNow(focusProxy);
}

void HostWindow::destroyNow(Window& target)
{
    // A window already forgotten (0) is left alone, so calling twice does nothing.
    if (!target)
        return;
    XDestroyWindow(display, target);
    // Sync, so the server has destroyed the window before the caller goes on.
    XSync(display, False);
    target = 0;
}

Window HostWindow::focusedWindow() const
{
    Window focused = None;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    return focused;
}

void HostWindow::type(const std::string& text, bool withReturn)
{
    for (const char c : text)
    {
        const char name[2] = {c, 0};
        KeySym keysym = XStringToKeysym(name);
        // XStringToKeysym knows '.' and '-' only by the names period and minus, so those two are
        // set directly. Letters and digits resolve by their own name.
        if (c == '.')
            keysym = XK_period;
        else if (c == '-')
            keysym = XK_minus;
        sendKey(display, keysym);
    }
    if (withReturn)
        sendKey(display, XK_Return);
    XFlush(display);
}

void HostWindow::installSentinelErrorHandler()
{
    // Replaces the handler the whole process had, for every connection in it.
    XSetErrorHandler(sentinelHandler);
}

bool HostWindow::sentinelIsCurrent()
{
    // XSetErrorHandler answers the handler it replaces: put ours straight back.
    const XErrorHandler current = XSetErrorHandler(sentinelHandler);
    // The pointer returned shows whether anything replaced the sentinel since it was last
    // installed.
    return current == sentinelHandler;
}

int HostWindow::sentinelErrorCount()
{
    // Errors counted on all connections since the handler first saw one.
    return sentinelErrors.load();
}

} // namespace editor_host
