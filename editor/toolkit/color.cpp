/*
 * Finds a built-in colour by exact, case-sensitive comparison against a fixed name table. When no
 * name matches, the output colour is left unchanged.
 */
#include "editor/toolkit/color.h"

namespace VSTGUI
{

namespace
{
struct NamedColor
{
    const char* name;
    CColor color;
};

constexpr NamedColor kBuiltInColors[] = {
    {"~ TransparentCColor", kTransparentCColor},
    {"~ BlackCColor", kBlackCColor},
    {"~ WhiteCColor", kWhiteCColor},
    {"~ GreyCColor", kGreyCColor},
    {"~ RedCColor", kRedCColor},
    {"~ GreenCColor", kGreenCColor},
    {"~ BlueCColor", kBlueCColor},
    {"~ YellowCColor", kYellowCColor},
    {"~ CyanCColor", kCyanCColor},
    {"~ MagentaCColor", kMagentaCColor},
};
} // namespace

bool getBuiltInColor(const std::string& name, CColor& color)
{
    for (const auto& entry : kBuiltInColors)
    {
        if (name == entry.name)
        {
            color = entry.color;
            return true;
        }
    }
    return false;
}

} // namespace VSTGUI
