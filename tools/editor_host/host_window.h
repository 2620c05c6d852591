// The host's side of X: its own connection, the parent window a plug-in view is attached to
// (a plain window, or an XEmbed embedder that tells the client it is embedded and maps it by
// its _XEMBED_INFO), screenshots of it, XTest input, and a process error handler of its own
// whose staying current the tests check.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace editor_host
{

enum class Embedder
{
    kPlain, // no XEmbed messages at all
    kXEmbed // EMBEDDED_NOTIFY to each new child; maps it per XEMBED_MAPPED; answers
            // REQUEST_FOCUS with FOCUS_IN and tells the child when it takes the keyboard back
};

// How the host's toplevel answers a click into the view, as a toolkit does when the window
// manager hands the toplevel the keyboard for that click.
enum class FocusRace
{
    kNone,          // the host leaves the keyboard alone
    kAfterTheView,  // once the view has taken the keyboard, the host takes it back (takeBacks
                    // times: each time the view has it again)
    kBeforeTheView, // the host takes the keyboard, with a later time, before the view sees it
};

// The host's keyboard: where its own keys go and how it answers a click.
struct HostFocus
{
    FocusRace race = FocusRace::kNone;
    // A 1x1 window of its own for the keys, out of the pointer's reach (as GTK has); else the
    // toplevel itself.
    bool focusProxy = false;
    int takeBacks = 1;
};

class HostWindow
{
public:
    static constexpr int kWidth = 890;
    static constexpr int kHeight = 564;

    // Opens the host's connection and makes the parent window (mapped unless told not to).
    HostWindow(Embedder embedder, bool mapNow = true, HostFocus focus = HostFocus());
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool isOpen() const { return display && parent; }
    Display* getDisplay() const { return display; }
    Window getParent() const { return parent; }
    void* getParentHandle() const;

    void map();
    // The host's own event handling: XEmbed for new children; never blocks.
    void pump();
    // Destroys the parent window (as hosts do that tear down before removed()).
    void destroyParent();

    // Children that had no _XEMBED_INFO, or one already saying mapped, when the host first saw
    // them (a strict embedder refuses those).
    int getEmbedInfoFaults() const { return embedInfoFaults; }

    int countChildren() const;
    // Whether the first child of the parent is mapped and viewable.
    bool childIsViewable() const;
    // Reads the parent's pixels back; writes a PNG when `path` is not empty. Returns the number
    // of distinct colours seen (1 for a blank window), 0 when nothing could be read.
    int screenshot(const std::string& path) const;
    // The colour at a point of the parent as 0xRRGGBB, or -1.
    long pixelAt(int x, int y) const;

    // XTest: moves the pointer to (x, y) of the parent and clicks button 1; the host then
    // answers the click as its focus race says.
    void click(int x, int y);
    // The same with the pointer moved to (toX, toY) while the button is down.
    void drag(int x, int y, int toX, int toY);
    // XTest: types the characters of `text` (letters, digits, '.', '-') and then Return.
    void type(const std::string& text, bool withReturn);
    // XTest: presses and releases one key.
    void press(KeySym keysym);

    // The host's keyboard: the window its own keys go to, and taking the keyboard there.
    Window getKeyboardWindow() const;
    void takeKeyboard();
    // The focus proxy goes (as a host's window may while the view has the keyboard); the
    // parent takes its place as the keyboard window.
    void destroyFocusProxy();
    // The window with the X input focus now.
    Window focusedWindow() const;
    // The first child of the parent (the view's window), or 0.
    Window firstChild() const;
    // Whether the host has answered the last click (always, without a race).
    bool raceSettled() const { return !raceArmed; }
    // The keys the host's own windows received, in order.
    const std::vector<KeySym>& getHostKeys() const { return hostKeys; }
    // XEmbed focus messages the host sent to the child.
    int getEmbedFocusInsSent() const { return embedFocusInsSent; }

    // The process's X error handler of the host; counts every error it sees on any connection.
    static void installSentinelErrorHandler();
    static bool sentinelIsCurrent();
    static int sentinelErrorCount();

private:
    void onCreateChild(Window child);
    void onChildEmbedInfo(Window child);
    // -1: no _XEMBED_INFO; else its flags.
    long readEmbedFlags(Window child) const;
    void sendEmbeddedNotify(Window child);
    // The parent's children but the focus proxy: the views' windows.
    std::vector<Window> viewWindows() const;
    void sendEmbedMessage(Window child, long message, long detail, long data = 0);
    void onClientMessage(const XClientMessageEvent& event);
    void takeKeyboardBackAfterTheView();
    // Destroys `target` if there is one, waits until the server has, and forgets it.
    void destroyNow(Window& target);

    Display* display = nullptr;
    Window parent = 0;
    Embedder embedder;
    HostFocus focus;
    Window focusProxy = 0;
    Window embeddedChild = 0;
    std::vector<KeySym> hostKeys;
    int embedFocusInsSent = 0;
    bool raceArmed = false;
    int takeBacksLeft = 0;
    Atom embedInfoAtom = 0;
    Atom embedAtom = 0;
    int embedInfoFaults = 0;
};

} // namespace editor_host
