#include "editor/toolkit/x11/x11_error_hook.h"

#include <cstdlib>

// Last: it defines min and max as macros.
#include <X11/Xlibint.h>

namespace VSTGUI
{
namespace X11
{

namespace
{

// The counter is not Xlib's to free when the display closes.
int keepPrivateData(XExtData*)
{
    return 0;
}

XExtData** extensionListOf(Display* display)
{
    XEDataObject object;
    object.display = display;
    return XEHeadOfExtensionList(object);
}

// Xlib asks every extension hook before the process handler; answering true ends the error.
int onError(Display* display, xError*, XExtCodes* codes, int* returnCode)
{
    if (XExtData* data = XFindOnExtensionList(extensionListOf(display), codes->extension))
        reinterpret_cast<ErrorCounter*>(data->private_data)->note();
    *returnCode = 0;
    return 1;
}

} // namespace

void ErrorCounter::note()
{
    ++(expecting ? failedRequests : count);
}

bool installErrorHook(Display* display, ErrorCounter* counter)
{
    XExtCodes* codes = XAddExtension(display);
    if (!codes)
        return false;
    auto* data = static_cast<XExtData*>(std::calloc(1, sizeof(XExtData)));
    if (!data)
        return false;
    data->number = codes->extension;
    data->free_private = keepPrivateData;
    data->private_data = reinterpret_cast<XPointer>(counter);
    XAddToExtensionList(extensionListOf(display), data);
    XESetError(display, codes->extension, onError);
    return true;
}

} // namespace X11
} // namespace VSTGUI
