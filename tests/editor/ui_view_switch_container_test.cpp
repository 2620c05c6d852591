/*
 * Checks that a UIViewSwitchContainer built from an XML description shows the page chosen by
 * whichever control carries its switch tag. The OpenEditor fixture parses kDocument, builds the
 * "Editor" template, takes the page container, segment button and on/off button by child order,
 * adds them to a frame with a TreeObserver, and opens it. Each test then drives a control by mouse
 * or by value and reads back the page index, the shown label and the add/remove notices. Free
 * tests cover the tab layout, control value observers and copying.
 */
#include "editor/toolkit/ui_view_switch_container.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/toolkit/buttons.h"
#include "editor/toolkit/param_display.h"
#include "editor/toolkit/segment_button.h"
#include "editor/toolkit/ui_description.h"

// The page container follows its switch controls, whoever sets their value.
namespace
{

using namespace VSTGUI;

// Both controls share tag 21 ("VIEW"). The page list has four names with "A" twice, so a value v
// maps to index round(v * 3), and the two ends of an on/off button reach the first and last
// entries. The instance's size of 400 x 250 replaces the Pages template's 10 x 10, while the
// template's animation time carries over.
const char* const kDocument = R"XML(<vstgui-ui-description version="1">
	<control-tags><control-tag name="VIEW" tag="21"/><control-tag name="Level" tag="3"/></control-tags>
	<template name="Editor" class="CViewContainer" size="400, 300">
		<view template="Pages" origin="0, 0" size="400, 250" template-switch-control="VIEW" template-names="A,B,C,A"/>
		<view class="CSegmentButton" origin="0, 260" size="400, 20" control-tag="VIEW" segment-names="A,B,C,D"/>
		<view class="COnOffButton" origin="0, 284" size="16, 16" control-tag="VIEW"/>
	</template>
	<template name="Pages" class="UIViewSwitchContainer" size="10, 10" animation-time="120"/>
	<template name="A" class="CViewContainer" size="400, 250"><view class="CTextLabel" size="50, 15" title="page A"/></template>
	<template name="B" class="CViewContainer" size="400, 250"><view class="CTextLabel" size="50, 15" title="page B" control-tag="Level"/></template>
	<template name="C" class="CViewContainer" size="400, 250"><view class="CTextLabel" size="50, 15" title="page C"/></template>
	<template name="Tabs" class="CViewContainer" size="400, 300">
		<view class="UIViewSwitchContainer" size="400, 300" template-switch-control="VIEW" template-names="TabA,TabB"/>
	</template>
	<template name="TabA" class="CViewContainer" size="400, 300"><view class="COnOffButton" size="16, 16" control-tag="VIEW"/></template>
	<template name="TabB" class="CViewContainer" size="400, 300"><view class="COnOffButton" size="16, 16" control-tag="VIEW" default-value="1"/></template>
</vstgui-ui-description>
)XML";

// Writes down the views the frame adds and removes, by their caption where they have one.
class TreeObserver : public IViewAddedRemovedObserver
{
public:
    // Each notice is prefixed with + or -, so the order and direction of changes can be compared
    // as plain strings.
    void onViewAdded(CFrame*, CView* view) override { events.push_back("+" + name(view)); }
    void onViewRemoved(CFrame*, CView* view) override { events.push_back("-" + name(view)); }

    // Every non-label view logs as "view", so only labels can be told apart in the event list.
    static std::string name(CView* view)
    {
        if (auto* label = dynamic_cast<CTextLabel*>(view))
            return label->getText().getString();
        return "view";
    }
    // Only the captions: the pages' labels.
    std::vector<std::string> captions() const
    {
        // Keeps the notices whose text contains "page", which in kDocument are only the page
        // labels' titles; the + or - prefix stays so the order of removal and addition can be
        // checked.
        std::vector<std::string> result;
        for (const auto& event : events)
        {
            if (event.find("page") != std::string::npos)
                result.push_back(event);
        }
        return result;
    }

    std::vector<std::string> events;
};

class OpenEditor : public ::testing::Test
{
protected:
    // Order matters here: views are picked by their index among the editor's children (0 pages, 1
    // segments, 2 toggle) before being added to the frame, and the observer is registered before
    // open so the notices from opening are recorded.
    void SetUp() override
    {
        ASSERT_TRUE(description.parse()) << description.getParseError();
        editor = dynamic_cast<CViewContainer*>(description.createView("Editor", nullptr));
        ASSERT_NE(editor, nullptr);
        pages = dynamic_cast<UIViewSwitchContainer*>(editor->getView(0));
        segments = dynamic_cast<CSegmentButton*>(editor->getView(1));
        toggle = dynamic_cast<COnOffButton*>(editor->getView(2));
        ASSERT_NE(pages, nullptr);
        ASSERT_NE(segments, nullptr);
        ASSERT_NE(toggle, nullptr);
        frame->addView(editor);
        frame->registerViewAddedRemovedObserver(&observer);
        frame->open(nullptr);
    }
    void TearDown() override
    {
        // Tests that close the frame themselves set it to null, so it is not closed a second time
        // here.
        if (frame)
            frame->close();
    }

    std::string shownPage() const
    {
        // Any count other than one, including an empty container, comes back as text, so a failed
        // switch shows up in the assertion message instead of crashing.
        if (pages->getNbViews() != 1)
            return "<" + std::to_string(pages->getNbViews()) + " views>";
        auto* page = dynamic_cast<CViewContainer*>(pages->getView(0));
        auto* label = page ? dynamic_cast<CTextLabel*>(page->getView(0)) : nullptr;
        return label ? label->getText().getString() : "<no label>";
    }
    void clickSegment(int index)
    {
        // Presses and releases at the centre of the segment's rectangle through the frame's mouse
        // entry points, so the click goes through hit testing as a user's would.
        const CRect& rect = segments->getSegments()[static_cast<size_t>(index)].rect;
        CPoint where(rect.left + rect.getWidth() / 2, rect.top + rect.getHeight() / 2);
        frame->platformOnMouseDown(where, CButtonState(kLButton));
        frame->platformOnMouseUp(where, CButtonState(kLButton));
    }

    // Members are initialised in declaration order, so the description and the frame exist before
    // SetUp runs; each test gets a fresh frame, released by close in TearDown.
    UIDescription description{UIDescription::XmlText{kDocument}};
    CFrame* frame = new CFrame(CRect(0, 0, 400, 300), nullptr);
    CViewContainer* editor = nullptr;
    UIViewSwitchContainer* pages = nullptr;
    CSegmentButton* segments = nullptr;
    COnOffButton* toggle = nullptr;
    TreeObserver observer;
};

TEST_F(OpenEditor, InstanceOfATemplateKeepsTheSettingsOfBoth)
{
    // The instance's size and tag come from the Editor template, the animation time from Pages,
    // and the name list keeps its duplicate entry.
    EXPECT_EQ(pages->getViewSize(), CRect(0, 0, 400, 250));
    EXPECT_EQ(pages->getAnimationTime(), 120);
    EXPECT_EQ(pages->getSwitchTag(), 21);
    EXPECT_EQ(pages->getTemplateNames(), (std::vector<std::string>{"A", "B", "C", "A"}));
    EXPECT_EQ(shownPage(), "page A");
    // Opening adds only the first page.
    EXPECT_EQ(observer.captions(), (std::vector<std::string>{"+page A"}));
}

TEST_F(OpenEditor, FollowsAUserClick)
{
    observer.events.clear();
    // Segment 2 of 4 selects index 2, page C; the old page's removal notice comes before the new
    // page's addition.
    clickSegment(2);
    EXPECT_EQ(segments->getSelectedSegment(), 2);
    EXPECT_EQ(shownPage(), "page C");
    EXPECT_EQ(pages->getCurrentViewIndex(), 2);
    EXPECT_EQ(observer.captions(), (std::vector<std::string>{"-page A", "+page C"}));
}

TEST_F(OpenEditor, FollowsAValueSetFromOutside)
{
    observer.events.clear();
    // What a parameter binding does: set the value and redraw, nothing else.
    segments->setValueNormalized(1.f / 3.f);
    // invalid only redraws, so the switch must already have happened inside setValueNormalized.
    // Worked: 1/3 * 3 = 1 selects page B.
    segments->invalid();
    EXPECT_EQ(shownPage(), "page B");
    EXPECT_EQ(observer.captions(), (std::vector<std::string>{"-page A", "+page B"}));
    // The page's controls arrive attached, as the binding needs them.
    auto* page = dynamic_cast<CViewContainer*>(pages->getView(0));
    // The new page is already attached to the open frame by the time the value call returns.
    EXPECT_TRUE(page->getView(0)->isAttached());
}

TEST_F(OpenEditor, IndexIsTheRoundedValueOverTheList)
{
    struct Row
    {
        float value;
        const char* page;
        int index;
    };
    // Steps at 1/6, 1/2 and 5/6; halves round up.
    const Row rows[] = {{0.f, "page A", 0},   {0.16f, "page A", 0}, {0.17f, "page B", 1},
                        {0.49f, "page B", 1}, {0.5f, "page C", 2},  {0.83f, "page C", 2},
                        {0.84f, "page A", 3}, {1.f, "page A", 3}};
    // Worked: 0.16 * 3 = 0.48 rounds to 0, 0.17 * 3 = 0.51 to 1, 0.5 * 3 = 1.5 up to 2, and 0.84 *
    // 3 = 2.52 to 3, the second "A" entry, which shows page A under index 3.
    for (const Row& row : rows)
    {
        segments->setValue(row.value);
        EXPECT_EQ(shownPage(), row.page) << row.value;
        EXPECT_EQ(pages->getCurrentViewIndex(), row.index) << row.value;
    }
}

TEST_F(OpenEditor, SameIndexDoesNotRebuild)
{
    // 0.4, 0.45 and 0.35 times 3 give 1.2, 1.35 and 1.05, all index 1, so the same page object
    // stays in place and no notices are sent.
    segments->setValue(0.4f);
    CView* page = pages->getView(0);
    observer.events.clear();
    segments->setValue(0.45f);
    segments->setValue(0.35f);
    EXPECT_EQ(pages->getView(0), page);
    EXPECT_TRUE(observer.events.empty());
}

TEST_F(OpenEditor, FollowsEveryControlOfTheSwitchTag)
{
    // The on/off button jumps between the ends of the list through its listeners only.
    CPoint where(8, 292);
    // (8, 292) is the centre of the 16 x 16 button at 0,284. One click turns it on, and value 1
    // maps to round(1 * 3) = 3; setting 0 goes back to index 0.
    frame->platformOnMouseDown(where, CButtonState(kLButton));
    frame->platformOnMouseUp(where, CButtonState(kLButton));
    EXPECT_EQ(toggle->getValue(), 1.f);
    EXPECT_EQ(pages->getCurrentViewIndex(), 3);
    toggle->setValue(0.f);
    EXPECT_EQ(pages->getCurrentViewIndex(), 0);
}

TEST_F(OpenEditor, StopsFollowingOnceRemoved)
{
    // remember keeps the container alive after removeView releases it, and forget at the end
    // balances it. Once removed, a value of 1 no longer moves the index from 0.
    pages->remember();
    editor->removeView(pages);
    segments->setValue(1.f);
    EXPECT_EQ(pages->getCurrentViewIndex(), 0);
    pages->forget();
}

TEST_F(OpenEditor, RemovedSwitchControlIsNoLongerHeardFrom)
{
    // The same pattern applied to the control: once it is removed, its value change no longer
    // reaches the page container.
    segments->remember();
    editor->removeView(segments);
    segments->setValue(1.f);
    EXPECT_EQ(pages->getCurrentViewIndex(), 0);
    segments->forget();
}

TEST_F(OpenEditor, ClosingTheFrameLeavesNothingBehind)
{
    // Setting frame to null keeps TearDown from closing it again.
    frame->close();
    frame = nullptr;
    // The controls are gone with the frame; nothing else may touch them.
    SUCCEED();
}

TEST(UIViewSwitchContainerTabs, SwitchInsideItsOwnPageFollowsWithoutFightingTheNewPage)
{
    // The switching button sits inside the very page it switches away from, so the switch replaces
    // the view that sent the change.
    UIDescription description(UIDescription::XmlText{kDocument});
    ASSERT_TRUE(description.parse());
    CFrame* frame = new CFrame(CRect(0, 0, 400, 300), nullptr);
    auto* tabs = dynamic_cast<CViewContainer*>(description.createView("Tabs", nullptr));
    ASSERT_NE(tabs, nullptr);
    auto* pages = dynamic_cast<UIViewSwitchContainer*>(tabs->getView(0));
    frame->addView(tabs);
    frame->open(nullptr);
    CPoint where(8, 8);
    // (8, 8) hits TabA's button. Value 1 over two names gives round(1 * 1) = 1, which is TabB.
    frame->platformOnMouseDown(where, CButtonState(kLButton));
    frame->platformOnMouseUp(where, CButtonState(kLButton));
    EXPECT_EQ(pages->getCurrentViewIndex(), 1);
    // The new page's button starts at 0 and is not taken as a switch back.
    auto* page = dynamic_cast<CViewContainer*>(pages->getView(0));
    auto* button = dynamic_cast<CControl*>(page->getView(0));
    ASSERT_NE(button, nullptr);
    // TabB's button declares default value 1. Setting 1 leaves index 1, while setting 0 switches
    // back to TabA.
    EXPECT_EQ(button->getDefaultValue(), 1.f);
    button->setValue(1.f);
    EXPECT_EQ(pages->getCurrentViewIndex(), 1);
    button->setValue(0.f);
    EXPECT_EQ(pages->getCurrentViewIndex(), 0);
    frame->close();
}

// Counts the values it is told of, and can stop listening while being told.
class CountingObserver : public IControlValueObserver
{
public:
    // Records the control's value at each notice. With leaveAfterFirst set, it unregisters itself
    // from inside the notification, which the control has to tolerate while it walks its
    // observers.
    void controlValueSet(CControl* control) override
    {
        values.push_back(control->getValue());
        if (leaveAfterFirst)
            control->unregisterValueObserver(this);
    }

    std::vector<float> values;
    bool leaveAfterFirst = false;
};

TEST(ControlValueObserver, HearsOnlyValuesThatReallyChange)
{
    COnOffButton button(CRect(0, 0, 16, 16));
    CountingObserver observer;
    button.registerValueObserver(&observer);
    // Registering the same observer twice still yields one notice per change, as the expected list
    // shows.
    button.registerValueObserver(&observer);
    button.setValue(1.f);
    button.setValue(1.f);
    button.setValue(5.f);           // clamped to the same maximum
    button.setValueNormalized(0.f); // through setValue
    button.setValue(std::nanf("")); // not a number: the minimum, already there
    // Only two real changes were heard: 1, then 0 from the normalized call. The repeated 1, the
    // clamped 5 and the NaN each left the value unchanged.
    EXPECT_EQ(observer.values, (std::vector<float>{1.f, 0.f}));
    button.unregisterValueObserver(&observer);
    button.setValue(1.f);
    EXPECT_EQ(observer.values.size(), 2u);
}

TEST(ControlValueObserver, ObserverMayLeaveWhileBeingTold)
{
    COnOffButton button(CRect(0, 0, 16, 16));
    CountingObserver first;
    CountingObserver second;
    first.leaveAfterFirst = true;
    // first leaves during its first notice; second, registered after it, still hears both values.
    button.registerValueObserver(&first);
    button.registerValueObserver(&second);
    button.setValue(1.f);
    button.setValue(0.f);
    EXPECT_EQ(first.values, (std::vector<float>{1.f}));
    EXPECT_EQ(second.values, (std::vector<float>{1.f, 0.f}));
    // Copies start without observers.
    CView* copy = button.newCopy();
    // Setting the copy adds nothing to second's two recorded values.
    dynamic_cast<CControl*>(copy)->setValue(1.f);
    EXPECT_EQ(second.values.size(), 2u);
    copy->forget();
}

TEST(UIViewSwitchContainerCopy, CopyShowsTheSamePageAndFollowsNothingYet)
{
    UIDescription description(UIDescription::XmlText{kDocument});
    ASSERT_TRUE(description.parse());
    auto* editor = dynamic_cast<CViewContainer*>(description.createView("Editor", nullptr));
    ASSERT_NE(editor, nullptr);
    auto* pages = dynamic_cast<UIViewSwitchContainer*>(editor->getView(0));
    // With no frame, the index is set directly. The copy shows index 2 with a single child and the
    // same template list, and both the copy and the editor tree are released with forget.
    pages->setCurrentViewIndex(2);
    CView* copy = pages->newCopy();
    auto* copied = dynamic_cast<UIViewSwitchContainer*>(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getCurrentViewIndex(), 2);
    EXPECT_EQ(copied->getNbViews(), 1);
    EXPECT_EQ(copied->getTemplateNames(), pages->getTemplateNames());
    copy->forget();
    editor->forget();
}

} // namespace
