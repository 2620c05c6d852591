#pragma once

#include <X11/Xlib.h>

// Keeps X errors of a connection away from the process's error handler, which belongs to the
// host: a per-connection hook counts them on the connection's own counter instead.
namespace VSTGUI
{
namespace X11
{

// The errors of one connection. A request about a window of another client may fail through
// no fault of ours (the window went, or was unmapped, an instant before): such requests are made
// through failed(), whose errors tell the caller and are counted apart from the others.
class ErrorCounter
{
public:
    int getCount() const { return count; }
    int getFailedRequestCount() const { return failedRequests; }
    void note();

    // Makes the requests `send` writes and waits for the server's answer; whether any failed.
    template <typename Send>
    bool failed(Display* display, Send&& send)
    {
        XSync(display, False); // errors of earlier requests are counted, not taken as these
        const int before = failedRequests;
        expecting = true;
        send();
        XSync(display, False);
        expecting = false;
        return failedRequests > before;
    }

private:
    int count = 0;
    int failedRequests = 0;
    bool expecting = false;
};

// Installs the hook on `display`, whose errors `counter` then counts. False on failure.
bool installErrorHook(Display* display, ErrorCounter* counter);

} // namespace X11
} // namespace VSTGUI
