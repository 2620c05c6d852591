/*
 * Tests VST3Editor built from an in-memory UI description in which parameter 11 switches between
 * two pages. Each test builds an editor over the fixture's processor, opens it without a native
 * parent, and changes parameters from outside or controls from inside. It then checks the controls
 * bound to each tag through the editor's per-tag ParameterChangeListener, the parameter dependents
 * counted by the UpdateHandler, the codes the delegate receives through the effect, and the calls
 * recorded by the host handler. SetUp parses the description before any editor exists, and each
 * test releases its own editor.
 */
#include "binding_fixtures.h"

#include "editor/toolkit/knob.h"
#include "editor/toolkit/option_menu.h"
#include "editor/toolkit/text_edit.h"
#include "editor/toolkit/ui_description.h"
#include "editor/vst3/parameter_change_listener.h"

#include <base/source/updatehandler.h>

#include <string>

using namespace binding_test;
using namespace VSTGUI;

namespace
{

// Two pages switched by "CabSw" (tag 11, OFF/ON); the switch sits outside the pages.
const char* const kPages = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<vstgui-ui-description version="1">
	<control-tags>
		<control-tag name="Volume" tag="5"/>
		<control-tag name="Bass" tag="6"/>
		<control-tag name="CabSw" tag="11"/>
		<control-tag name="Cab" tag="12"/>
		<control-tag name="Delay" tag="26"/>
		<control-tag name="Nothing" tag="65536"/>
	</control-tags>
	<template name="Editor" class="CViewContainer" origin="0, 0" size="300, 200" minSize="300, 200" maxSize="400, 200">
		<view class="UIViewSwitchContainer" origin="0, 0" size="300, 150" template-names="PageA,PageB" template-switch-control="CabSw"/>
		<view class="COnOffButton" origin="0, 160" size="20, 20" control-tag="CabSw"/>
		<view class="CTextLabel" origin="30, 160" size="75, 15" control-tag="Delay"/>
		<view class="CKnob" origin="110, 160" size="20, 20" control-tag="Nothing"/>
	</template>
	<template name="PageA" class="CViewContainer" origin="0, 0" size="300, 150">
		<view class="CKnob" origin="5, 10" size="64, 64" control-tag="Volume"/>
	</template>
	<template name="PageB" class="CViewContainer" origin="0, 0" size="300, 150">
		<view class="CKnob" origin="5, 10" size="64, 64" control-tag="Bass"/>
		<view class="COptionMenu" origin="80, 10" size="60, 15" control-tag="Cab"/>
		<view class="CTextEdit" origin="150, 10" size="75, 15" control-tag="Delay"/>
	</template>
	<template name="Small" class="CViewContainer" origin="0, 0" size="120, 80">
		<view class="CKnob" origin="5, 10" size="64, 64" control-tag="Bass"/>
	</template>
</vstgui-ui-description>
)XML";

// Owns one parsed UIDescription per test, shared by every editor that test makes.
class SkinnedEditor : public BindingFixture
{
protected:
    void SetUp() override
    {
        BindingFixture::SetUp();
        // The description is built from the XML text above; a failed parse stops SetUp and prints
        // the parser's error, so the test body never runs.
        description = new UIDescription(UIDescription::XmlText{kPages});
        ASSERT_TRUE(description->parse()) << description->getParseError();
    }
    void TearDown() override
    {
        // Drops the fixture's reference to the description before the base fixture tears down the
        // processor.
        description->forget();
        BindingFixture::TearDown();
    }

    // The caller holds the returned editor's reference and must release it; "Editor" is the full
    // 300x200 template with the switch.
    VST3Editor* makeSkinned(const char* templateName = "Editor")
    {
        return new VST3Editor(description, processor, templateName);
    }

    // The controls of the open view tree with this tag.
    static std::vector<CControl*> controlsOf(VST3Editor* editor, int32 tag)
    {
        // A tag with no control in the open tree has no listener, so this yields an empty vector
        // rather than failing.
        ParameterChangeListener* listener = editor->getParameterChangeListener(tag);
        return listener ? listener->getControls() : std::vector<CControl*>();
    }
    // Counts what the UpdateHandler links to the parameter; an open editor adds one per bound
    // parameter, and a closed one should leave zero.
    static size_t dependentsOf(Steinberg::Vst::Parameter* parameter)
    {
        return Steinberg::UpdateHandler::instance()->countDependencies(parameter->unknownCast());
    }
    // Formats the parameter's current normalized value as the processor would show it.
    std::string parameterText(int32 id)
    {
        Steinberg::Vst::String128 text{};
        processor->getParamStringByValue(id, processor->getParamNormalized(id), text);
        std::string result;
        // Narrows each UTF-16 unit to a char until the terminator, which is faithful only for
        // ASCII text; the zeroed buffer gives an empty string if nothing was written.
        for (int i = 0; text[i]; ++i)
            result += static_cast<char>(text[i]);
        return result;
    }

    UIDescription* description = nullptr;
};

// Before open, getSize reports the template's own size (300x200), and the delegate is the
// processor itself.
TEST_F(SkinnedEditor, TheSizeIsTheTemplatesBeforeAttachment)
{
    VST3Editor* editor = makeSkinned();
    Steinberg::ViewRect size;
    ASSERT_EQ(editor->getSize(&size), Steinberg::kResultOk);
    EXPECT_EQ(size.getWidth(), 300);
    EXPECT_EQ(size.getHeight(), 200);
    EXPECT_EQ(editor->getIdleRate(), 300);
    EXPECT_EQ(editor->getDelegate(), processor);
    editor->release();
}

TEST_F(SkinnedEditor, OpenBindsTheControlsAndTellsTheDelegateCloseTellsItFirst)
{
    processor->setParamNormalized(5, 0.25);
    VST3Editor* editor = makeSkinned();
    // Clears earlier messages so that only the code sent by open is compared.
    effect->messages.clear();
    ASSERT_TRUE(editor->open(nullptr, PlatformType::kDefaultNative));
    EXPECT_EQ(effect->codes(), std::vector<int32_t>{kGuiEditorOpened});
    ASSERT_NE(editor->getFrame(), nullptr);

    const auto volume = controlsOf(editor, 5);
    ASSERT_EQ(volume.size(), 1u);
    EXPECT_FLOAT_EQ(volume[0]->getValueNormalized(), 0.25f);
    // CabSw starts OFF, so only PageA is built and tag 6 on PageB has no control.
    EXPECT_EQ(controlsOf(editor, 6).size(), 0u); // on the hidden page
    EXPECT_EQ(dependentsOf(processor->getParameterObject(5)), 1u);

    // A parameter set from outside moves its control.
    processor->setParamNormalized(5, 0.75);
    EXPECT_FLOAT_EQ(volume[0]->getValueNormalized(), 0.75f);

    effect->messages.clear();
    editor->close();
    // Only the closing code is expected, and it arrives while the frame still exists; afterwards
    // the frame, the listener and the parameter's dependent are all gone.
    EXPECT_EQ(effect->codes(), std::vector<int32_t>{kGuiEditorClosing});
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(editor->getParameterChangeListener(5), nullptr);
    EXPECT_EQ(dependentsOf(processor->getParameterObject(5)), 0u);
    editor->release();
}

TEST_F(SkinnedEditor, TheSwitchParameterSetFromOutsideBringsInThePageAndItsBindings)
{
    VST3Editor* editor = makeSkinned();
    ASSERT_TRUE(editor->open(nullptr, PlatformType::kDefaultNative));
    // Bass and Cab are set while PageB is hidden, so the controls must pick up these values when
    // the page is built.
    processor->setParamNormalized(6, 0.5);
    processor->setParamNormalized(12, 3.0 / 8.0);

    // Turning CabSw ON replaces PageA with PageB, which drops Volume's binding and adds bindings
    // for Bass, Cab and the edit.
    processor->setParamNormalized(11, 1.0);
    EXPECT_EQ(editor->getParameterChangeListener(5), nullptr);
    EXPECT_EQ(dependentsOf(processor->getParameterObject(5)), 0u);
    const auto bass = controlsOf(editor, 6);
    ASSERT_EQ(bass.size(), 1u);
    EXPECT_FLOAT_EQ(bass[0]->getValueNormalized(), 0.5f);

    // The menu holds the list parameter's entries and shows its value.
    const auto cab = controlsOf(editor, 12);
    ASSERT_EQ(cab.size(), 1u);
    auto* menu = dynamic_cast<COptionMenu*>(cab[0]);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getNbEntries(), 9);
    EXPECT_STREQ(menu->getEntry(0)->data(), "Cab1");
    EXPECT_STREQ(menu->getEntry(8)->data(), "Cab9");
    // Nine entries give eight steps, so a normalized 3/8 selects index 3.
    EXPECT_EQ(menu->getCurrentIndex(), 3);

    // Both views of "Delay" show the parameter's text.
    const auto delay = controlsOf(editor, 26);
    // One label sits outside the pages and one edit sits on PageB; the edit is a CTextLabel too,
    // so the same cast serves both.
    ASSERT_EQ(delay.size(), 2u);
    for (CControl* control : delay)
        EXPECT_EQ(std::string(dynamic_cast<CTextLabel*>(control)->getText().data()),
                  parameterText(26));

    // Switching back OFF removes PageB, leaving only the outside label for Delay.
    processor->setParamNormalized(11, 0.0);
    EXPECT_EQ(controlsOf(editor, 5).size(), 1u);
    EXPECT_EQ(editor->getParameterChangeListener(6), nullptr);
    EXPECT_EQ(controlsOf(editor, 26).size(), 1u);
    editor->close();
    editor->release();
}

TEST_F(SkinnedEditor, APickInTheMenuEditsTheListParameter)
{
    VST3Editor* editor = makeSkinned();
    ASSERT_TRUE(editor->open(nullptr, PlatformType::kDefaultNative));
    // PageB must be showing before the menu exists to be found.
    processor->setParamNormalized(11, 1.0);
    auto* menu = dynamic_cast<COptionMenu*>(controlsOf(editor, 12).at(0));
    handler.calls.clear();
    // Entry 5 of nine maps to 5/8 = 0.625, sent as one begin/perform/end edit in that order.
    menu->pickEntry(5);
    EXPECT_DOUBLE_EQ(processor->getParamNormalized(12), 5.0 / 8.0);
    ASSERT_EQ(handler.calls.size(), 3u);
    EXPECT_EQ(handler.calls[0], "begin 12");
    EXPECT_EQ(handler.calls[1], "perform 12 0.625");
    EXPECT_EQ(handler.calls[2], "end 12");
    editor->close();
    editor->release();
}

// After a typed text the edit shows the parameter's own text, also when the value stays.
TEST_F(SkinnedEditor, ATypedTextGivesWayToTheParametersText)
{
    struct TypedRow
    {
        const char* typed;
        double plain; // the parameter's plain value afterwards
    };
    // "abc" leaves the value at 500. "5000" and "2000" both end at plain 1000, the top of the
    // parameter's range these rows expect. The last row keeps 1000 unchanged, yet its typed text
    // must still be replaced.
    const TypedRow rows[] = {{"40", 40},   {"500", 500},   {"500.0", 500},
                             {"abc", 500}, {"5000", 1000}, {"2000", 1000}};
    VST3Editor* editor = makeSkinned();
    ASSERT_TRUE(editor->open(nullptr, PlatformType::kDefaultNative));
    // Delay starts at plain 40 before PageB is shown, so the edit appears holding that value.
    processor->setParamNormalized(26, processor->plainParamToNormalized(26, 40));
    processor->setParamNormalized(11, 1.0);
    CTextEdit* edit = nullptr;
    for (CControl* control : controlsOf(editor, 26))
        if (auto* found = dynamic_cast<CTextEdit*>(control))
            edit = found;
    ASSERT_NE(edit, nullptr);
    for (const TypedRow& row : rows)
    {
        edit->setText(row.typed);
        // Calls the editor as the edit's listener would after typing.
        editor->valueChanged(edit);
        EXPECT_DOUBLE_EQ(processor->getParamNormalized(26),
                         processor->plainParamToNormalized(26, row.plain))
            << row.typed;
        EXPECT_EQ(std::string(edit->getText().data()), parameterText(26)) << row.typed;
    }
    editor->close();
    editor->release();
}

TEST_F(SkinnedEditor, ExchangeViewWaitsForTheNextTimerMessage)
{
    VST3Editor* editor = makeSkinned();
    ASSERT_TRUE(editor->open(nullptr, PlatformType::kDefaultNative));
    // An unknown template name is refused at once.
    EXPECT_FALSE(editor->exchangeView("NoSuchTemplate"));
    ASSERT_TRUE(editor->exchangeView("Small"));
    // The swap waits for the timer, so the old tree is still bound here.
    EXPECT_EQ(controlsOf(editor, 5).size(), 1u); // not yet
    editor->notify(nullptr, CVSTGUITimer::kMsgTimer);
    EXPECT_EQ(editor->getParameterChangeListener(5), nullptr);
    EXPECT_EQ(controlsOf(editor, 6).size(), 1u);
    // After the timer the frame takes the Small template's width of 120.
    EXPECT_EQ(editor->getFrame()->getWidth(), 120);
    editor->close();
    editor->release();
}

TEST_F(SkinnedEditor, TheKnobModeIsTheHosts)
{
    VST3Editor* editor = makeSkinned();
    // Host modes 0, 1 and 2 pass straight through, while an unknown mode 7 falls back to 0.
    const std::pair<Steinberg::Vst::KnobMode, int32> rows[] = {{0, 0}, {1, 1}, {2, 2}, {7, 0}};
    for (const auto& [host, expected] : rows)
    {
        processor->setKnobMode(host);
        EXPECT_EQ(editor->getKnobMode(), expected) << host;
    }
    // Resets the shared mode so later tests begin from circular mode.
    processor->setKnobMode(Steinberg::Vst::kCircularMode); // one value for all instances
    editor->release();
}

TEST_F(SkinnedEditor, SizesOutsideTheTemplatesLimitsAreRefused)
{
    VST3Editor* editor = makeSkinned();
    // The template allows 300 to 400 in width and exactly 200 in height. So 350 fits, while 299
    // (too narrow), 401 (too wide) and height 201 are all refused.
    const CRect old(0, 0, 300, 200);
    EXPECT_TRUE(editor->beforeSizeChange(CRect(0, 0, 350, 200), old));
    EXPECT_FALSE(editor->beforeSizeChange(CRect(0, 0, 299, 200), old));
    EXPECT_FALSE(editor->beforeSizeChange(CRect(0, 0, 401, 200), old));
    EXPECT_FALSE(editor->beforeSizeChange(CRect(0, 0, 300, 201), old));
    editor->release();
}

TEST_F(SkinnedEditor, OpenAndCloseManyTimesWhileSwitchingThenSetEveryParameter)
{
    VST3Editor* editor = makeSkinned();
    for (int i = 0; i < 50; ++i)
    {
        ASSERT_TRUE(editor->open(nullptr, PlatformType::kDefaultNative));
        // Odd rounds set CabSw to 0 and even rounds set it to 1, so each open starts on the page
        // the previous round left and then switches.
        processor->setParamNormalized(11, (i % 2) ? 0.0 : 1.0);
        processor->setParamNormalized(6, (i % 10) / 10.0);
        // Painting the freshly switched tree exercises the newly built controls before close.
        editor->getFrame()->paintOffscreen();
        editor->close();
    }
    // Nothing of the editor is left for the parameters to reach.
    for (Steinberg::int32 i = 0; i < processor->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info;
        processor->getParameterInfo(i, info);
        EXPECT_EQ(dependentsOf(processor->getParameterObject(info.id)), 0u) << info.id;
        // Setting every parameter after the last close must not reach any freed control.
        processor->setParamNormalized(info.id, 0.5);
    }
    editor->release();
    // Setting the switch again after release checks that the editor left nothing attached to it.
    processor->setParamNormalized(11, 1.0);
}

} // namespace
