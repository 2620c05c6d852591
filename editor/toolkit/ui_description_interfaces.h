#pragma once

#include "editor/toolkit/control.h"
#include "editor/toolkit/ui_attributes.h"

// What views and controllers see of a parsed UI description, and the controller that a view tree
// (or a part of it, through "sub-controller") is built with.
namespace VSTGUI
{

class CBitmap;
struct CColor;
class CFontDesc;
class CGradient;
class CView;
class IController;

class IUIDescription
{
public:
    virtual ~IUIDescription() = default;

    // Lookups by name; null (or false) when the description has none of that name.
    virtual CBitmap* getBitmap(UTF8StringPtr name) const = 0;
    virtual UTF8StringPtr lookupBitmapName(const CBitmap* bitmap) const = 0;
    virtual CFontDesc* getFont(UTF8StringPtr name) const = 0;
    // A colour name of the description, a built-in "~ ..." colour, or "#RRGGBB[AA]".
    virtual bool getColor(UTF8StringPtr name, CColor& color) const = 0;
    virtual CGradient* getGradient(UTF8StringPtr name) const = 0;
    // The tag of a control-tag name, -1 for an unknown name.
    virtual int32 getTagForName(UTF8StringPtr name) const = 0;
    // The listener for controls with this control-tag name: the current controller's choice.
    virtual IControlListener* getControlListener(UTF8StringPtr name) const = 0;
    virtual IController* getController() const = 0;
};

// Builds and checks views while a description is turned into a view tree, and listens to the
// controls of that tree. Every operation has a neutral default.
class IController : public IControlListener
{
public:
    ~IController() override = default;

    void valueChanged(CControl* /*control*/) override {}
    // A view for an element with a "custom-view-name" (empty names included); null builds the
    // element from its class. The caller takes the view's reference.
    virtual CView* createView(const UIAttributes& /*attributes*/,
                              const IUIDescription* /*description*/)
    {
        return nullptr;
    }
    // Called for every view built; the answer replaces the view.
    virtual CView* verifyView(CView* view, const UIAttributes& /*attributes*/,
                              const IUIDescription* /*description*/)
    {
        return view;
    }
    virtual IControlListener* getControlListener(UTF8StringPtr /*controlTagName*/) { return this; }
    // The controller for a "sub-controller" subtree, or null; the view tree owns the answer.
    virtual IController* createSubController(UTF8StringPtr /*name*/,
                                             const IUIDescription* /*description*/)
    {
        return nullptr;
    }
};

} // namespace VSTGUI
