#pragma once

#include <string>

#include "editor/toolkit/ui_description_interfaces.h"

// Makes views of the description's classes and applies the attributes each class understands.
// One creator and one applier per class, in a table ordered from base to derived classes;
// attributes a class does not know are ignored.
namespace VSTGUI
{

class UIViewFactory
{
public:
    // A new view of the class (the caller takes its reference), or null for an unknown class.
    static CView* createView(const std::string& className, const UIAttributes& attributes,
                             const IUIDescription& description);
    // Applies the attributes of every class the view is an instance of, base classes first.
    static void applyAttributes(CView* view, const UIAttributes& attributes,
                                const IUIDescription& description);
    static bool isKnownClass(const std::string& className);

    // The rectangle from "origin" and "size" ("x, y"); a missing one keeps `fallback`'s part.
    static CRect viewRect(const UIAttributes& attributes, const CRect& fallback = CRect());
    // Two numbers separated by a comma; false, with nothing changed, for any other text.
    static bool parsePoint(const std::string& text, CPoint& point);
    // A whole decimal text as a number; false, with nothing changed, for any other text.
    static bool parseNumber(const std::string& text, double& number);
};

} // namespace VSTGUI
