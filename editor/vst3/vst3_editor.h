#pragma once

#include "editor/toolkit/ui_description_interfaces.h"
#include "editor/vst3/vstgui_editor.h"

#include <map>
#include <string>

// The skinned editor: builds its view tree from a template of a UI description held in the
// module's resources, binds every tagged control whose listener it is to the edit controller's
// parameter of that ID, and asks the controller (as its VST3EditorDelegate) for custom views,
// sub-controllers and the news of its opening and closing.
namespace VSTGUI
{

class ParameterChangeListener;
class UIDescription;
class VST3EditorDelegate;

class VST3Editor : public Steinberg::Vst::VSTGUIEditor,
                   public IController,
                   public IViewAddedRemovedObserver
{
public:
    // Loads and parses the description at once, so that the view's size is the template's.
    VST3Editor(Steinberg::Vst::EditController* controller, UTF8StringPtr templateName,
               UTF8StringPtr xmlFile);
    // With a description parsed elsewhere; the editor takes a reference of its own.
    VST3Editor(UIDescription* description, Steinberg::Vst::EditController* controller,
               UTF8StringPtr templateName, UTF8StringPtr xmlFile = nullptr);
    ~VST3Editor() override;

    // Shows another template of the description at the next timer message; false when the
    // description has no such template.
    bool exchangeView(UTF8StringPtr templateName);

    //---VSTGUIEditor
    bool open(void* parent, const PlatformType& type) override;
    void close() override;

    //---VSTGUIEditorInterface
    int32 getKnobMode() const override;
    // Sizes outside the template's limits are refused; a host window is asked to follow.
    bool beforeSizeChange(const CRect& newSize, const CRect& oldSize) override;
    void beginEdit(int32 index) override;
    void endEdit(int32 index) override;

    //---CBaseObject: the idle timer re-creates a pending template, then lets the frame idle
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;

    //---IController
    void valueChanged(CControl* control) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;
    CView* createView(const UIAttributes& attributes, const IUIDescription* description) override;
    IControlListener* getControlListener(UTF8StringPtr controlTagName) override;
    IController* createSubController(UTF8StringPtr name,
                                     const IUIDescription* description) override;

    //---IViewAddedRemovedObserver: controls join and leave their tag's binding with the pages
    void onViewAdded(CFrame* frame, CView* view) override;
    void onViewRemoved(CFrame* frame, CView* view) override;

    UIDescription* getUIDescription() const { return description; }
    VST3EditorDelegate* getDelegate() const { return delegate; }
    const std::string& getTemplateName() const { return templateName; }
    // The binding of a tag, or null when no control of the open view tree carries it.
    ParameterChangeListener* getParameterChangeListener(int32 tag) const;

protected:
    bool isRecreateViewPending() const { return recreateViewPending; }

private:
    bool loadDescription(UTF8StringPtr xmlFile);
    void takeTemplateSize();
    bool readTemplateSize(const std::string& name, CRect& size) const;
    bool readTemplatePoint(const std::string& name, const char* attribute, CPoint& point) const;
    CView* buildTemplateView();
    void recreateView();
    // Closes the frame, and with it the bindings, without telling the delegate.
    void dropFrame();
    void releaseParameterChangeListeners();
    CControl* boundControl(CView* view) const;

    UIDescription* description = nullptr; // owned: one reference
    VST3EditorDelegate* delegate = nullptr;
    std::string templateName;
    bool recreateViewPending = false;
    std::map<int32, ParameterChangeListener*> paramChangeListeners; // each owns one reference
};

} // namespace VSTGUI
