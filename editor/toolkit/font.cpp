#include "editor/toolkit/font.h"

namespace VSTGUI
{

SharedPointer<CFontDesc> getBuiltInFont(const std::string& name)
{
    if (name == kNormalFontName)
        return makeOwned<CFontDesc>(name, kNormalFontSize);
    if (name == kNormalFontSmallName)
        return makeOwned<CFontDesc>(name, kNormalFontSmallSize);
    return {};
}

} // namespace VSTGUI
