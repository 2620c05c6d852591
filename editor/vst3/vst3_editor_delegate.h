#pragma once

#include "editor/toolkit/ui_description_interfaces.h"

// What a skinned editor asks of its edit controller, which it finds by a dynamic cast.
namespace VSTGUI
{

class VST3Editor;

class VST3EditorDelegate
{
public:
    virtual ~VST3EditorDelegate() = default;

    // A view for an element with a "custom-view-name" (an empty name included), or null to build
    // the element from its class. The caller takes the view's reference.
    virtual CView* createCustomView(UTF8StringPtr /*name*/, const UIAttributes& /*attributes*/,
                                    const IUIDescription* /*description*/, VST3Editor* /*editor*/)
    {
        return nullptr;
    }
    // The controller named by a "sub-controller" attribute, or null; the view tree owns it.
    virtual IController* createSubController(UTF8StringPtr /*name*/,
                                             const IUIDescription* /*description*/,
                                             VST3Editor* /*editor*/)
    {
        return nullptr;
    }
    // The frame and its view tree exist / are about to go.
    virtual void didOpen(VST3Editor* /*editor*/) {}
    virtual void willClose(VST3Editor* /*editor*/) {}
};

} // namespace VSTGUI
