#pragma once

#include "editor/toolkit/base_object.h"
#include "editor/toolkit/color.h"

// A linear gradient of two colour stops, at 0 and 1 of its extent.
namespace VSTGUI
{

class CGradient : public CBaseObject
{
public:
    CGradient(const CColor& startColor, const CColor& endColor)
        : startColor(startColor)
        , endColor(endColor)
    {
    }

    static CGradient* create(const CColor& startColor, const CColor& endColor)
    {
        return new CGradient(startColor, endColor);
    }

    const CColor& getStartColor() const { return startColor; }
    const CColor& getEndColor() const { return endColor; }

private:
    CColor startColor;
    CColor endColor;
};

} // namespace VSTGUI
