// A UI description that answers lookups from small tables: tags by name, named colours, and one
// listener for every control-tag name.
#pragma once

#include "editor/toolkit/color.h"
#include "editor/toolkit/ui_description_interfaces.h"

#include <map>
#include <string>

// A single instance of this listener is returned for every getControlListener lookup, and it
// ignores every value change.
class SpyListener : public VSTGUI::IControlListener
{
public:
    void valueChanged(VSTGUI::CControl* /*control*/) override {}
};

class SpyDescription : public VSTGUI::IUIDescription
{
public:
    VSTGUI::CBitmap* getBitmap(VSTGUI::UTF8StringPtr) const override { return nullptr; }
    VSTGUI::UTF8StringPtr lookupBitmapName(const VSTGUI::CBitmap*) const override
    {
        return nullptr;
    }
    VSTGUI::CFontDesc* getFont(VSTGUI::UTF8StringPtr) const override { return nullptr; }
    bool getColor(VSTGUI::UTF8StringPtr name, VSTGUI::CColor& color) const override
    {
        // A null name is looked up as an empty string instead of building a std::string from null.
        // On a miss, color is left untouched.
        const auto it = colors.find(name ? name : "");
        if (it == colors.end())
            return false;
        color = it->second;
        return true;
    }
    VSTGUI::CGradient* getGradient(VSTGUI::UTF8StringPtr) const override { return nullptr; }
    VSTGUI::int32 getTagForName(VSTGUI::UTF8StringPtr name) const override
    {
        const auto it = tags.find(name ? name : "");
        // An unknown or null name answers -1.
        return it == tags.end() ? -1 : it->second;
    }
    VSTGUI::IControlListener* getControlListener(VSTGUI::UTF8StringPtr) const override
    {
        // const_cast is needed because the lookup is const but must hand out a mutable listener.
        return const_cast<SpyListener*>(&listener);
    }
    VSTGUI::IController* getController() const override { return nullptr; }

    // Tags 0 to 7 line up with the effect's record indexes. "Far" points past all nine records.
    std::map<std::string, VSTGUI::int32> tags = {
        {"Gain", 0}, {"Threshold", 1}, {"Delay", 2}, {"Blanks", 3}, {"Comp", 4},
        {"INL", 5},  {"Level", 6},     {"Twin", 7},  {"Far", 500},
    };
    std::map<std::string, VSTGUI::CColor> colors = {
        {"Red", VSTGUI::CColor(255, 0, 0, 255)},
        {"Blue", VSTGUI::CColor(0, 0, 255, 128)},
    };
    SpyListener listener;
};
