#pragma once

#include <X11/Xlib.h>

// Keeps X errors of a connection away from the process's error handler, which belongs to the
// host: a per-connection hook counts them on the frame that owns the connection instead.
namespace VSTGUI
{
namespace X11
{

class X11Frame;

// Installs the hook on `display`, which must be used by `frame` alone. False on failure.
bool installErrorHook(Display* display, X11Frame* frame);

} // namespace X11
} // namespace VSTGUI
