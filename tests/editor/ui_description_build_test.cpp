/*
 * Builds view trees from an XML UI description with a spying controller and checks how the builder
 * consults it. Custom-view names are offered to createView, every built view passes through
 * verifyView, and control-tag names map both to tags and to listeners from getControlListener.
 * Sub-controller names get a controller whose lifetime follows its view. BuiltEditor parses
 * kDocument and builds the Editor template before each of its tests; the other tests parse their
 * own documents.
 */
#include "editor/toolkit/ui_description.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/toolkit/buttons.h"
#include "editor/toolkit/delegation_controller.h"
#include "editor/toolkit/param_display.h"
#include "editor/toolkit/text_edit.h"
#include "editor/toolkit/view_container.h"

// Building view trees with a controller: custom views, verification, listeners, sub-controllers
// and template instances.
namespace
{

using namespace VSTGUI;

// Editor has five children, in this order: a plain label with an empty custom-view name, an edit
// the controller replaces, a Power button, an instance of Group with sub-controller Pad, and a
// container with an empty sub-controller that holds another Power button.
const char* const kDocument = R"XML(<vstgui-ui-description version="1">
	<colors><color name="LabelColor" rgba="#593629ff"/></colors>
	<control-tags>
		<control-tag name="Gain" tag="4"/>
		<control-tag name="Power" tag="9"/>
	</control-tags>
	<template name="Editor" class="CViewContainer" size="400, 300">
		<view class="CTextLabel" origin="1, 1" size="75, 15" custom-view-name="" title="Plain"/>
		<view class="CTextEdit" origin="0, 70" size="75, 15" custom-view-name="UnitsEdit" control-tag="Gain" title="1234.56" font-color="LabelColor" style-no-frame="true"/>
		<view class="COnOffButton" origin="5, 5" size="16, 16" control-tag="Power"/>
		<view template="Group" origin="100, 50" size="80, 90" sub-controller="Pad"/>
		<view class="CViewContainer" origin="200, 0" size="50, 50" sub-controller="">
			<view class="COnOffButton" size="16, 16" control-tag="Power"/>
		</view>
	</template>
	<template name="Group" class="CViewContainer" size="75, 85" transparent="true" background-color="#01020304">
		<view class="CTextLabel" origin="0, 5" size="75, 15" title="Caption"/>
		<view class="COnOffButton" origin="5, 20" size="16, 16" control-tag="Gain"/>
	</template>
</vstgui-ui-description>
)XML";

// Remembers what it was asked and answers with per-name listeners.
class SpyController : public IController
{
public:
    CView* createView(const UIAttributes& attributes, const IUIDescription*) override
    {
        const std::string* name = attributes.getAttributeValue("custom-view-name");
        offered.push_back(name ? *name : "<none>");
        if (name && *name == "UnitsEdit")
            return new CTextLabel(CRect(0, 0, 1, 1), "custom");
        return nullptr;
    }
    CView* verifyView(CView* view, const UIAttributes&, const IUIDescription*) override
    {
        verified.push_back(view);
        return view;
    }
    // Listeners are map entries created on first use, so a name returns the same address each
    // time. std::map keeps that address valid as other names are added.
    IControlListener* getControlListener(UTF8StringPtr name) override
    {
        return &listeners[name ? name : ""];
    }
    IController* createSubController(UTF8StringPtr name, const IUIDescription*) override;

    std::vector<std::string> offered;
    std::vector<CView*> verified;
    std::map<std::string, IController> listeners;
    std::vector<std::string> subControllersAsked;
    int subControllersAlive = 0;
};

// A sub-controller that counts its own lifetime in its parent.
class CountedSubController : public DelegationController
{
public:
    explicit CountedSubController(SpyController* parent)
        : DelegationController(parent)
        , parent(parent)
    {
        // Counts up here and down in the destructor, so subControllersAlive is the number still
        // alive.
        ++parent->subControllersAlive;
    }
    ~CountedSubController() override { --parent->subControllersAlive; }
    // Answers itself for every name, so a control in its subtree reports this object as its
    // listener.
    IControlListener* getControlListener(UTF8StringPtr) override { return this; }

private:
    SpyController* parent;
};

IController* SpyController::createSubController(UTF8StringPtr name, const IUIDescription*)
{
    subControllersAsked.push_back(name);
    // Every name asked for is recorded, but only "Pad" gets a controller.
    return std::string(name) == "Pad" ? new CountedSubController(this) : nullptr;
}

class BuiltEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(description.parse()) << description.getParseError();
        // adopt takes over the reference returned by createView instead of adding another, so
        // resetting editor releases the tree.
        editor = SharedPointer<CViewContainer>::adopt(
            dynamic_cast<CViewContainer*>(description.createView("Editor", &controller)));
        ASSERT_NE(editor.get(), nullptr);
        ASSERT_EQ(editor->getNbViews(), 5);
    }

    UIDescription description{UIDescription::XmlText{kDocument}};
    SpyController controller;
    SharedPointer<CViewContainer> editor;
};

TEST_F(BuiltEditor, CustomViewNamesAreOfferedEmptyOnesIncluded)
{
    EXPECT_EQ(controller.offered, (std::vector<std::string>{"", "UnitsEdit"}));
    // Declined: built from its class.
    auto* plain = dynamic_cast<CTextLabel*>(editor->getView(0));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getText(), "Plain");
}

TEST_F(BuiltEditor, ReturnedCustomViewStillGetsItsClassAttributes)
{
    auto* custom = dynamic_cast<CTextLabel*>(editor->getView(1));
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(dynamic_cast<CTextEdit*>(custom), nullptr); // the controller's view, not the class's
    // Origin 0,70 and size 75,15 give the rect 0,70 to 75,85. The named colour, the no-frame
    // style, the Gain tag 4 and its listener all land on the controller's label.
    EXPECT_EQ(custom->getViewSize(), CRect(0, 70, 75, 85));
    EXPECT_EQ(custom->getText(), "1234.56");
    EXPECT_EQ(custom->getFontColor(), CColor(0x59, 0x36, 0x29));
    EXPECT_EQ(custom->getStyle() & kNoFrame, kNoFrame);
    EXPECT_EQ(custom->getTag(), 4);
    EXPECT_EQ(custom->getListener(), &controller.listeners["Gain"]);
}

TEST_F(BuiltEditor, ControlsGetTagAndListenerOfTheirTagName)
{
    auto* power = dynamic_cast<CControl*>(editor->getView(2));
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->getTag(), 9);
    EXPECT_EQ(power->getListener(), &controller.listeners["Power"]);
}

TEST_F(BuiltEditor, EveryViewIsVerified)
{
    // 5 children, the group's 2 and the inner container's button, and the editor itself.
    EXPECT_EQ(controller.verified.size(), 9u);
    // The root is verified last, after all its descendants.
    EXPECT_EQ(controller.verified.back(), editor.get());
}

TEST_F(BuiltEditor, TemplateInstanceTakesItsOwnOriginAndSize)
{
    auto* group = dynamic_cast<CViewContainer*>(editor->getView(3));
    ASSERT_NE(group, nullptr);
    // The instance's origin 100,50 and size 80,90 replace the template's own 75,85. Its
    // transparency and background colour are kept.
    EXPECT_EQ(group->getViewSize(), CRect(100, 50, 180, 140));
    EXPECT_TRUE(group->getTransparency());
    EXPECT_EQ(group->getBackgroundColor(), CColor(1, 2, 3, 4));
    ASSERT_EQ(group->getNbViews(), 2);
    auto* caption = dynamic_cast<CTextLabel*>(group->getView(0));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getText(), "Caption");
    EXPECT_EQ(caption->getViewSize(), CRect(0, 5, 75, 20));
}

TEST_F(BuiltEditor, SubControllerServesItsSubtreeAndLivesWithItsView)
{
    // Only a named sub-controller is asked for.
    EXPECT_EQ(controller.subControllersAsked, (std::vector<std::string>{"Pad"}));
    // The inner container's empty sub-controller attribute asks for nothing.
    EXPECT_EQ(controller.subControllersAlive, 1);
    auto* group = dynamic_cast<CViewContainer*>(editor->getView(3));
    auto* button = dynamic_cast<CControl*>(group->getView(1));
    ASSERT_NE(button, nullptr);
    auto* sub = dynamic_cast<CountedSubController*>(button->getListener());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->getParentController(), &controller);
    // Outside the subtree the editor's controller serves again.
    auto* inner = dynamic_cast<CViewContainer*>(editor->getView(4));
    auto* other = dynamic_cast<CControl*>(inner->getView(0));
    EXPECT_EQ(other->getListener(), &controller.listeners["Power"]);

    // Removing the group releases it, and its controller with it.
    group->remember();
    editor->removeView(group);
    EXPECT_EQ(controller.subControllersAlive, 1);
    group->forget();
    EXPECT_EQ(controller.subControllersAlive, 0);
}

TEST_F(BuiltEditor, ReleasingTheTreeReleasesTheSubController)
{
    // Dropping the tree's reference destroys the sub-controller as well.
    editor = nullptr;
    EXPECT_EQ(controller.subControllersAlive, 0);
}

TEST(UIDescriptionBuild, SubControllerOfADeclinedViewIsReleased)
{
    UIDescription description(UIDescription::XmlText{
        "<vstgui-ui-description version=\"1\"><template name=\"E\" size=\"9, 9\">"
        "<view class=\"CNoSuchClass\" sub-controller=\"Pad\"/></template>"
        "</vstgui-ui-description>"});
    ASSERT_TRUE(description.parse());
    SpyController controller;
    // The unknown class is declined, yet the template still builds. A sub-controller is asked for
    // once, and the one created is already released.
    CView* view = description.createView("E", &controller);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(controller.subControllersAsked.size(), 1u);
    EXPECT_EQ(controller.subControllersAlive, 0);
    view->forget();
}

TEST(UIDescriptionBuild, ListenersComeFromTheControllerSetOutsideABuild)
{
    UIDescription description(UIDescription::XmlText{kDocument});
    ASSERT_TRUE(description.parse());
    // With no controller set, no listener is returned.
    EXPECT_EQ(description.getControlListener("Gain"), nullptr);
    SpyController controller;
    description.setController(&controller);
    EXPECT_EQ(description.getController(), &controller);
    EXPECT_EQ(description.getControlListener("Gain"), &controller.listeners["Gain"]);
    // A build with another controller leaves the set one in place.
    SpyController other;
    // Building with other leaves the controller set by setController in place.
    CView* view = description.createView("Group", &other);
    ASSERT_NE(view, nullptr);
    view->forget();
    EXPECT_EQ(description.getController(), &controller);
}

TEST(DelegationController, ForwardsEveryCallToItsParent)
{
    SpyController parent;
    DelegationController delegate(&parent);
    UIAttributes attributes;
    attributes.setAttribute("custom-view-name", "UnitsEdit");
    // Each call goes to the parent, which records it; the listener returned is the parent's own
    // map entry.
    CView* view = delegate.createView(attributes, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(parent.offered, (std::vector<std::string>{"UnitsEdit"}));
    EXPECT_EQ(delegate.verifyView(view, attributes, nullptr), view);
    EXPECT_EQ(parent.verified, (std::vector<CView*>{view}));
    EXPECT_EQ(delegate.getControlListener("Gain"), &parent.listeners["Gain"]);
    IController* sub = delegate.createSubController("Pad", nullptr);
    EXPECT_EQ(parent.subControllersAlive, 1);
    // Deleting the returned sub-controller runs its destructor, which decrements the parent's
    // count.
    delete sub;
    view->forget();

    // With no parent, view and sub-controller requests yield null, and the delegate answers itself
    // as the listener.
    DelegationController orphan(nullptr);
    EXPECT_EQ(orphan.createView(attributes, nullptr), nullptr);
    EXPECT_EQ(orphan.getControlListener("Gain"), &orphan);
    EXPECT_EQ(orphan.createSubController("Pad", nullptr), nullptr);
}

} // namespace
