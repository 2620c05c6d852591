/*
 * Reference release, plus a default notify that handles no message.
 */
#include "editor/toolkit/base_object.h"

namespace VSTGUI
{

void CBaseObject::forget()
{
    if (--nbReference == 0)
        delete this;
}

CMessageResult CBaseObject::notify(CBaseObject*, IdStringPtr)
{
    return kMessageUnknown;
}

} // namespace VSTGUI
