#pragma once

#include <string>
#include <vector>

#include "editor/toolkit/control.h"
#include "editor/toolkit/frame.h"
#include "editor/toolkit/view_container.h"

// A container that shows one template of a list at a time, picked by the value of the controls
// with the switch tag: template round(v * (count - 1)) for the normalised value v.
//
// How it follows the switch: while attached, it finds every attached control with the switch tag
// (and every such control attached later, through the frame's added/removed notices) and
//  - registers as a sub-listener, for edits the user makes (valueChanged), and
//  - registers as a value observer (CControl::registerValueObserver), for values set from outside:
//    a binding only calls setValue / setValueNormalized on the control, nothing else.
// The child is rebuilt at once, inside that call, when the index really changes: the old page is
// removed (its views get `removed`, the frame's observers onViewRemoved) and the new one added
// (onViewAdded). A binding that sets values while walking its own list of controls should walk
// a copy. The description given to setDescription must outlive the container.
namespace VSTGUI
{

class IController;
class UIDescription;

class UIViewSwitchContainer : public CViewContainer,
                              public IControlListener,
                              public IControlValueObserver,
                              public IViewAddedRemovedObserver
{
public:
    explicit UIViewSwitchContainer(const CRect& size);
    UIViewSwitchContainer(const UIViewSwitchContainer& other);
    ~UIViewSwitchContainer() override;

    // Where the pages come from and the controller they are built with.
    void setDescription(const UIDescription* newDescription, IController* newController);
    // Comma-separated template names; blanks around a name are kept.
    void setTemplateNames(const std::string& commaSeparated);
    const std::vector<std::string>& getTemplateNames() const { return templateNames; }
    void setSwitchTag(int32 tag);
    int32 getSwitchTag() const { return switchTag; }
    // Kept for completeness; pages switch at once.
    void setAnimationTime(int32 milliseconds) { animationTime = milliseconds; }
    int32 getAnimationTime() const { return animationTime; }

    // Shows the template at the index (clamped into the list); the same index changes nothing.
    void setCurrentViewIndex(int32 index);
    int32 getCurrentViewIndex() const { return currentIndex; }
    // The template index a control's value stands for.
    int32 indexForValue(const CControl* control) const;

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    CView* newCopy() const override { return new UIViewSwitchContainer(*this); }

    // The switch controls: user edits and values set from outside.
    void valueChanged(CControl* control) override;
    void controlValueSet(CControl* control) override;
    // Switch controls that come and go with the frame.
    void onViewAdded(CFrame* frame, CView* view) override;
    void onViewRemoved(CFrame* frame, CView* view) override;

private:
    // A switch inside our own page follows without switching: a new page's control has no
    // value of its own yet.
    void follow(CControl* control, bool insidePage);
    bool isInsidePage(const CView* view) const;
    void stopFollowing(CControl* control);
    void stopFollowingAll();
    void findSwitchControls(CView* view);
    void showPage(int32 index);

    const UIDescription* description = nullptr;
    IController* controller = nullptr;
    std::vector<std::string> templateNames;
    std::vector<CControl*> switchControls;
    // The previous page lives on until the next switch: a switch may come from inside it.
    SharedPointer<CView> retiredPage;
    CFrame* observedFrame = nullptr;
    int32 switchTag = -1;
    int32 animationTime = 0;
    int32 currentIndex = -1;
};

} // namespace VSTGUI
