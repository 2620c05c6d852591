/*
 * Shows one page built from a description template and switches it when the followed controls
 * change. While attached, it registers with the frame for added and removed views and walks the
 * tree for controls carrying the switch tag. follow registers it as listener and value observer on
 * each control, and their values pass through indexForValue and setCurrentViewIndex to showPage,
 * which swaps the only child. stopFollowing undoes both registrations, and removal or a new tag
 * drops every control before any rescan.
 */
#include "editor/toolkit/ui_view_switch_container.h"

#include <algorithm>
#include <cmath>

#include "editor/toolkit/ui_description.h"

namespace VSTGUI
{

UIViewSwitchContainer::UIViewSwitchContainer(const CRect& size) : CViewContainer(size) {}

// A copy shows the same page, built again, and follows nothing until it is attached.
UIViewSwitchContainer::UIViewSwitchContainer(const UIViewSwitchContainer& other)
    : CViewContainer(other.getViewSize())
    , description(other.description)
    , controller(other.controller)
    , templateNames(other.templateNames)
    , switchTag(other.switchTag)
    , animationTime(other.animationTime)
{
    setTransparency(other.getTransparency());
    setMouseEnabled(other.getMouseEnabled());
    setBackground(other.getBackground());
    setBackgroundColor(other.getBackgroundColor());
    // currentIndex starts at -1 here, so any copied index of 0 or more differs and builds the page
    // anew.
    if (other.currentIndex >= 0)
        setCurrentViewIndex(other.currentIndex);
}

UIViewSwitchContainer::~UIViewSwitchContainer()
{
    stopFollowingAll();
}

void UIViewSwitchContainer::setDescription(const UIDescription* newDescription,
                                           IController* newController)
{
    description = newDescription;
    controller = newController;
}

void UIViewSwitchContainer::setTemplateNames(const std::string& commaSeparated)
{
    templateNames.clear();
    std::string::size_type start = 0;
    while (true)
    {
        const auto comma = commaSeparated.find(',', start);
        // For the last piece comma is npos, so substr takes the rest: "a,b," gives "a", "b" and
        // "", and the empty text gives one empty name.
        templateNames.push_back(commaSeparated.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // The next setCurrentViewIndex rebuilds even the index already shown; the visible page stays
    // until then.
    currentIndex = -1;
}

void UIViewSwitchContainer::setSwitchTag(int32 tag)
{
    if (tag == switchTag)
        return;
    // Controls of the old tag are dropped before the rescan finds those of the new one; while
    // detached, the scan waits for attached.
    stopFollowingAll();
    switchTag = tag;
    if (isAttached() && getFrame())
        findSwitchControls(getFrame());
}

int32 UIViewSwitchContainer::indexForValue(const CControl* control) const
{
    const auto count = static_cast<int32>(templateNames.size());
    if (!control || count <= 1)
        return 0;
    // With three templates and value 0.6: round(0.6 * 2) = round(1.2) = 1.
    const double index = std::round(double(control->getValueNormalized()) * (count - 1));
    // A negative or NaN result fails this test and gives 0; results at or above the last index
    // give count - 1.
    if (!(index > 0))
        return 0;
    return index >= count - 1 ? count - 1 : static_cast<int32>(index);
}

void UIViewSwitchContainer::setCurrentViewIndex(int32 index)
{
    if (templateNames.empty())
        return;
    // With three names, 7 becomes 2 and -4 becomes 0.
    index = std::max(0, std::min(static_cast<int32>(templateNames.size()) - 1, index));
    if (index == currentIndex)
        return;
    currentIndex = index;
    showPage(index);
}

void UIViewSwitchContainer::showPage(int32 index)
{
    // The old page may hold the control whose call brought us here: keep it until the next one.
    retiredPage = nullptr;
    if (getNbViews() > 0)
    {
        // Only the first child is kept; this reference keeps it alive after removeAll gives up the
        // container's own.
        retiredPage = getView(0);
        removeAll();
    }
    // Without a description the container stays empty, though currentIndex already names the new
    // page.
    if (!description)
        return;
    CView* page =
        description->createView(templateNames[static_cast<size_t>(index)].c_str(), controller);
    // addView takes over the reference createView returns.
    if (page)
        addView(page);
}

bool UIViewSwitchContainer::attached(CView* parent)
{
    // The base attaches first, so getFrame returns the frame to register with and search.
    if (!CViewContainer::attached(parent))
        return false;
    observedFrame = getFrame();
    if (observedFrame)
    {
        observedFrame->registerViewAddedRemovedObserver(this);
        findSwitchControls(observedFrame);
    }
    return true;
}

bool UIViewSwitchContainer::removed(CView* parent)
{
    // Controls are dropped and frame notices cut before the base detaches the page, so none of the
    // page's removals come back through onViewRemoved.
    stopFollowingAll();
    if (observedFrame)
        observedFrame->unregisterViewAddedRemovedObserver(this);
    observedFrame = nullptr;
    return CViewContainer::removed(parent);
}

void UIViewSwitchContainer::valueChanged(CControl* control)
{
    controlValueSet(control);
}

void UIViewSwitchContainer::controlValueSet(CControl* control)
{
    // Only controls followed now: a page we just removed may still be told by a copied list.
    if (std::find(switchControls.begin(), switchControls.end(), control) != switchControls.end())
        setCurrentViewIndex(indexForValue(control));
}

void UIViewSwitchContainer::onViewAdded(CFrame*, CView* view)
{
    auto* control = dynamic_cast<CControl*>(view);
    // A tag of -1 follows nothing.
    if (control && switchTag != -1 && control->getTag() == switchTag)
        follow(control, isInsidePage(control));
}

void UIViewSwitchContainer::onViewRemoved(CFrame*, CView* view)
{
    // Any control may come here; stopFollowing ignores ones not followed.
    if (auto* control = dynamic_cast<CControl*>(view))
        stopFollowing(control);
}

bool UIViewSwitchContainer::isInsidePage(const CView* view) const
{
    // The walk starts at the parent, so the container itself does not count as inside.
    for (const CView* parent = view->getParentView(); parent; parent = parent->getParentView())
    {
        if (parent == this)
            return true;
    }
    return false;
}

void UIViewSwitchContainer::follow(CControl* control, bool insidePage)
{
    // A control found twice, by the scan and by a notice, is registered once.
    if (std::find(switchControls.begin(), switchControls.end(), control) != switchControls.end())
        return;
    switchControls.push_back(control);
    control->registerControlListener(this);
    control->registerValueObserver(this);
    if (!insidePage)
        setCurrentViewIndex(indexForValue(control));
}

void UIViewSwitchContainer::stopFollowing(CControl* control)
{
    const auto found = std::find(switchControls.begin(), switchControls.end(), control);
    if (found == switchControls.end())
        return;
    switchControls.erase(found);
    control->unregisterControlListener(this);
    control->unregisterValueObserver(this);
}

void UIViewSwitchContainer::stopFollowingAll()
{
    // Taking from the back each time empties the list whatever erase does to the order.
    while (!switchControls.empty())
        stopFollowing(switchControls.back());
}

// Attached controls of the switch tag anywhere in the frame.
void UIViewSwitchContainer::findSwitchControls(CView* view)
{
    if (switchTag == -1)
        return;
    // The container is not tested as a control, but its own page is still searched.
    if (view != this)
    {
        auto* control = dynamic_cast<CControl*>(view);
        if (control && control->isAttached() && control->getTag() == switchTag)
            follow(control, isInsidePage(control));
    }
    if (auto* container = dynamic_cast<CViewContainer*>(view))
    {
        for (int32 i = 0; i < container->getNbViews(); ++i)
            findSwitchControls(container->getView(i));
    }
}

} // namespace VSTGUI
