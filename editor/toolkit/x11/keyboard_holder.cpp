#include "editor/toolkit/x11/keyboard_holder.h"

#include <cstdint>

#include "editor/toolkit/frame.h"
#include "editor/toolkit/text_edit.h"
#include "editor/toolkit/x11/x11_error_hook.h"
#include "editor/toolkit/x11/xembed.h"

namespace VSTGUI
{
namespace X11
{

namespace
{

constexpr long kKeyMask = KeyPressMask | KeyReleaseMask;
constexpr int kMaxWindowDepth = 64; // a guard against a tree that never reaches the root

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

KeyboardHolder::KeyboardHolder(CFrame* frame, Display* display, ErrorCounter& errors, Window window,
                               Window parent, const CRect& size, long eventMask)
    : frame(frame)
    , display(display)
    , errors(errors)
    , window(window)
    , parent(parent)
    , size(size)
    , eventMask(eventMask)
    , embedAtom(XInternAtom(display, "_XEMBED", False))
    , timestampAtom(XInternAtom(display, "_TARNWICK_TIMESTAMP", False))
{
}

void KeyboardHolder::noteTime(Time time)
{
    if (time != CurrentTime && (lastTime == CurrentTime || isLater(time, lastTime)))
        lastTime = time;
}

void KeyboardHolder::clicked(Time time)
{
    if (!gone && editIsOpen())
        hold(time);
}

void KeyboardHolder::windowDestroyed(Window destroyed)
{
    if (destroyed == handBack)
        handBack = 0;
}

void KeyboardHolder::check()
{
    checkDue = false;
    if (!held || gone || !editIsOpen())
        return; // an edit that ended gives the keyboard back in sync()
    const Window focus = focusedWindow();
    if (focus == window)
        return;
    // The pointer first: one round trip, where each toplevel is a walk up the tree.
    if (retakesLeft > 0 && isRealWindow(focus) && pointerIsInside() && sameToplevel(focus))
    {
        // The host's own window took it, as its toolkit does when the window manager activates
        // the toplevel for the same click.
        --retakesLeft;
        watchHandBack(focus);
        XSetInputFocus(display, window, RevertToParent, serverTime());
        XFlush(display);
        return;
    }
    // Another window has the keyboard, or the host keeps taking it: the edit ends as with a
    // click outside it, and the keyboard stays where it went.
    held = false;
    frame->setFocusView(nullptr); // may close the editor: nothing after this
}

void KeyboardHolder::sync()
{
    if (gone)
        return;
    const bool editing = editIsOpen();
    if (held && !editing)
        release();
    selectKeys(editing || frame->getModalView());
}

void KeyboardHolder::close()
{
    if (held && !gone)
        release();
}

bool KeyboardHolder::editIsOpen() const
{
    const auto* edit = dynamic_cast<const CTextEdit*>(frame->getFocusView());
    return edit && edit->isEditingText();
}

void KeyboardHolder::hold(Time time)
{
    if (!isViewable(window))
        return;
    selectKeys(true); // before the focus moves, so that no key typed right after it is missed
    const Window focus = focusedWindow();
    if (!held && focus != window && isRealWindow(focus))
        watchHandBack(focus);
    held = true;
    retakesLeft = kRetakes;
    if (embedder)
        sendEmbedMessage(XEmbed::kRequestFocus, 0, time);
    XSetInputFocus(display, window, RevertToParent, time);
    // A focus change for this click that the server already made carries a later time and wins
    // over the request above: that shows at once, with no event to tell.
    checkDue = true;
}

void KeyboardHolder::release()
{
    held = false;
    if (focusedWindow() != window)
        return; // someone else has it already
    // The host's window may have gone an instant ago, or be unmapped: then the parent, which is
    // viewable since ours has the keyboard.
    const bool handedBack =
        handBack &&
        !errors.failed(display,
                       [this] { XSetInputFocus(display, handBack, RevertToParent, lastTime); });
    if (!handedBack)
        XSetInputFocus(display, parent, RevertToParent, lastTime);
    XFlush(display);
}

void KeyboardHolder::selectKeys(bool wanted)
{
    if (wanted == keysSelected || gone)
        return;
    keysSelected = wanted;
    XSelectInput(display, window, wanted ? eventMask | kKeyMask : eventMask);
    XFlush(display); // at once: a key pressed next must find the window as it is now
}

void KeyboardHolder::watchHandBack(Window focus)
{
    if (focus == handBack)
        return;
    // Its end comes as a DestroyNotify, so that giving the keyboard back asks nothing of a window
    // that is gone. The selection is our connection's own: the host's events stay as they are.
    const bool lost =
        errors.failed(display, [&] { XSelectInput(display, focus, StructureNotifyMask); });
    handBack = lost ? 0 : focus;
}

void KeyboardHolder::sendEmbedMessage(long message, long detail, Time time)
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

Window KeyboardHolder::focusedWindow() const
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

Window KeyboardHolder::toplevelOf(Window child) const
{
    for (int depth = 0; depth < kMaxWindowDepth; ++depth)
    {
        Window root = 0;
        Window up = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, child, &root, &up, &children, &count))
            return None;
        if (children)
            XFree(children);
        if (up == root || up == None)
            return child;
        child = up;
    }
    return None;
}

bool KeyboardHolder::sameToplevel(Window focus)
{
    Window focusToplevel = None;
    // The host's window may go while it is walked: then it was no answer to our click.
    if (errors.failed(display, [&] { focusToplevel = toplevelOf(focus); }))
        return false;
    return focusToplevel != None && focusToplevel == toplevelOf(window);
}

bool KeyboardHolder::isViewable(Window target) const
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, target, &attributes) && attributes.map_state == IsViewable;
}

bool KeyboardHolder::pointerIsInside() const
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

Time KeyboardHolder::serverTime()
{
    // A zero-length append changes nothing but is answered with a PropertyNotify carrying the
    // server's time; after the sync that event is in the queue.
    XChangeProperty(display, window, timestampAtom, timestampAtom, 8, PropModeAppend, nullptr, 0);
    XSync(display, False);
    PropertyMatch match{window, timestampAtom};
    XEvent event;
    if (XCheckIfEvent(display, &event, isPropertyChange, reinterpret_cast<XPointer>(&match)))
        noteTime(event.xproperty.time);
    return lastTime;
}

} // namespace X11
} // namespace VSTGUI
