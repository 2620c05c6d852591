/*
 * Forwards every IController call to the controller given at construction, which it does not own
 * or delete. When that pointer is null, notifications are dropped, createView and
 * createSubController yield null, verifyView returns the view unchanged and getControlListener
 * returns this object itself.
 */
#pragma once

#include "editor/toolkit/ui_description_interfaces.h"

// A controller that hands every call on to another controller; sub-controllers derive from it
// and override only what they handle themselves.
namespace VSTGUI
{

class DelegationController : public IController
{
public:
    explicit DelegationController(IController* controller) : controller(controller) {}

    void valueChanged(CControl* control) override
    {
        if (controller)
            controller->valueChanged(control);
    }
    void controlBeginEdit(CControl* control) override
    {
        if (controller)
            controller->controlBeginEdit(control);
    }
    void controlEndEdit(CControl* control) override
    {
        if (controller)
            controller->controlEndEdit(control);
    }
    CView* createView(const UIAttributes& attributes, const IUIDescription* description) override
    {
        return controller ? controller->createView(attributes, description) : nullptr;
    }
    CView* verifyView(CView* view, const UIAttributes& attributes,
                      const IUIDescription* description) override
    {
        return controller ? controller->verifyView(view, attributes, description) : view;
    }
    IControlListener* getControlListener(UTF8StringPtr controlTagName) override
    {
        // With no parent this object is still a usable listener, and its own valueChanged then
        // does nothing.
        return controller ? controller->getControlListener(controlTagName) : this;
    }
    IController* createSubController(UTF8StringPtr name, const IUIDescription* description) override
    {
        return controller ? controller->createSubController(name, description) : nullptr;
    }

    IController* getParentController() const { return controller; }

protected:
    // Borrowed and may be null; derived classes reach the parent through it.
    IController* controller;
};

} // namespace VSTGUI
