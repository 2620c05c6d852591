#pragma once

#include <string>

#include "editor/toolkit/types.h"

// 8-bit RGBA colour and the built-in colours named "~ ...".
namespace VSTGUI
{

struct CColor
{
    uint8 red = 255;
    uint8 green = 255;
    uint8 blue = 255;
    uint8 alpha = 255;

    constexpr CColor() = default;
    constexpr CColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) : red(r), green(g), blue(b), alpha(a)
    {
    }

    bool operator==(const CColor& other) const
    {
        return red == other.red && green == other.green && blue == other.blue &&
               alpha == other.alpha;
    }
    bool operator!=(const CColor& other) const { return !(*this == other); }
};

constexpr CColor kTransparentCColor(255, 255, 255, 0);
constexpr CColor kBlackCColor(0, 0, 0);
constexpr CColor kWhiteCColor(255, 255, 255);
constexpr CColor kGreyCColor(127, 127, 127);
constexpr CColor kRedCColor(255, 0, 0);
constexpr CColor kGreenCColor(0, 255, 0);
constexpr CColor kBlueCColor(0, 0, 255);
constexpr CColor kYellowCColor(255, 255, 0);
constexpr CColor kCyanCColor(0, 255, 255);
constexpr CColor kMagentaCColor(255, 0, 255);

// The colour of a built-in name such as "~ BlackCColor"; false for any other text.
bool getBuiltInColor(const std::string& name, CColor& color);

} // namespace VSTGUI
