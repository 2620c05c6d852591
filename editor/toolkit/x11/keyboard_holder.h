#pragma once

#include <X11/Xlib.h>

#include "editor/toolkit/geometry.h"

// Who has the X keyboard while a frame's window is in a host's window, and when it goes back.
//
// Only an open text edit takes the keyboard: a click that opens one (or places its caret) takes
// the X input focus for the window, with the click's time, and asks an XEmbed embedder for its
// focus too. Other views may hold the frame's focus, for their drawing and for keys a host
// forwards, but leave the keyboard with the host. The host's own answer to the click (its toolkit
// focusing its toplevel when the window manager activates it) may land after the request; while
// the edit is open such a loss to a window of the same toplevel, with the pointer still over the
// editor, is answered by taking the keyboard again, a bounded number of times per click. Past
// that, or at any other loss, the edit ends as with a click outside it. When the edit ends, the
// keyboard goes back to the host window that last had it, or to the parent once that window is
// gone. Keys are only selected on the window while an edit is open or a modal view is up, so that
// otherwise they pass to the host even with the pointer over the editor.
namespace VSTGUI
{

class CFrame;

namespace X11
{

class ErrorCounter;

class KeyboardHolder
{
public:
    // How often one click may take the keyboard back from its host's own focus change.
    static constexpr int kRetakes = 4;

    // `window` is the frame's, inside `parent`; `eventMask` what it selects besides keys.
    KeyboardHolder(CFrame* frame, Display* display, ErrorCounter& errors, Window window,
                   Window parent, const CRect& size, long eventMask);
    KeyboardHolder(const KeyboardHolder&) = delete;
    KeyboardHolder& operator=(const KeyboardHolder&) = delete;

    // XEMBED_EMBEDDED_NOTIFY named the embedder.
    void setEmbedder(Window embedderWindow) { embedder = embedderWindow; }
    // A server time seen in an event.
    void noteTime(Time time);
    // A click was handled: takes the keyboard if it left a text edit open.
    void clicked(Time time);
    // Focus news (a FocusOut, an embedder's activation): checked once after the batch.
    void focusNews() { checkDue = true; }
    // A window we watch was destroyed.
    void windowDestroyed(Window destroyed);
    // The frame's window is gone: nothing more is asked of it.
    void windowGone() { gone = true; }

    // After a batch of events. Takes the keyboard again after the host's answer to the click, or
    // ends the edit when it went elsewhere; the edit's end may close the editor, so the caller
    // must check that the frame still exists before anything else.
    void check();
    bool isCheckDue() const { return checkDue; }
    // After a batch: once no edit is open, gives the keyboard back; selects keys as wanted.
    void sync();
    // The frame closes: the keyboard goes back if we have it.
    void close();

    bool isHeld() const { return held; }

private:
    bool editIsOpen() const;
    void hold(Time time);
    void release();
    void selectKeys(bool wanted);
    void watchHandBack(Window focus);
    void sendEmbedMessage(long message, long detail, Time time);
    Window focusedWindow() const;
    Window toplevelOf(Window window) const;
    bool isViewable(Window window) const;
    bool pointerIsInside() const;
    bool sameToplevel(Window focus);
    // A timestamp of the server's current time (for a request no event of ours has caused).
    Time serverTime();

    CFrame* frame;
    Display* display;
    ErrorCounter& errors;
    Window window;
    Window parent;
    CRect size;
    long eventMask;
    Atom embedAtom;
    Atom timestampAtom;
    Window embedder = 0; // 0 with a plain parent
    Window handBack = 0; // the host's window that last had the keyboard, watched for its end
    Time lastTime = 0;   // the newest server time seen
    int retakesLeft = 0;
    bool held = false;
    bool checkDue = false;
    bool keysSelected = false;
    bool gone = false;
};

} // namespace X11
} // namespace VSTGUI
