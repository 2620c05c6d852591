/*
 * Tests how the Processor makes its editor view and which GUI messages reach the effect around it.
 * For the name "editor", createView sends the effect one kGuiQueryOwnEditor message. If the effect
 * leaves replyHandled false, the result is a VST3EditorQX holding the knob mode and its own copy
 * of the control records as they were at creation. If the effect sets replyHandled, the result is
 * a 100 by 100 custom view. didOpen and willClose send their codes through one GuiMessage record
 * that the Processor keeps between messages, and LifeMessages writes into that record to check
 * which fields each send clears.
 */
#include "binding_fixtures.h"

#include "editor/orvo_custom_view.h"
#include "framework/plugin.h"

#include <cstring>

using namespace binding_test;
using Steinberg::Vst::Vrel2VST3::VST3EditorQX;

namespace
{

// Reaches the Processor's shared GUI message record, as the custom-view factory fills it.
class ExposedProcessor : public Steinberg::Vst::Vrel2VST3::Processor
{
public:
    using Processor::guiMessage;
};

// Adds nothing to BindingFixture; it groups the createView, didOpen and willClose tests.
class EditorCreation : public BindingFixture
{
};

TEST_F(EditorCreation, EditorGivesTheSkinnedEditorWithTheEffectsKnobModeAndRecords)
{
    effect->messages.clear();
    VST3EditorQX* editor = makeEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->knobMode, 2);
    EXPECT_EQ(editor->plugIn, effect);
    // The fixture's effect holds 123 control records and a knob mode setting of 2; every copied
    // record must match the original by controlID and displayName.
    ASSERT_EQ(editor->controlListCopy.count(), 123);
    for (int32_t i = 0; i < 123; ++i)
    {
        EXPECT_EQ(editor->controlListCopy.getAt(i)->controlID,
                  effect->controlList.getAt(i)->controlID);
        EXPECT_STREQ(editor->controlListCopy.getAt(i)->displayName,
                     effect->controlList.getAt(i)->displayName);
    }
    // The copy is a snapshot of its own.
    EXPECT_NE(editor->controlListCopy.getAt(0), effect->controlList.getAt(0));
    // Only the query went to the effect, in a record of its own.
    ASSERT_EQ(effect->codes(), std::vector<int32_t>{kGuiQueryOwnEditor});
    // The query goes out with replyHandled false, and the spy logs its view name as "(null)",
    // unlike the empty text the open and close messages carry.
    EXPECT_FALSE(effect->messages[0].record.replyHandled);
    EXPECT_EQ(effect->messages[0].customViewName, "(null)");
    // release drops the reference makeEditor handed back.
    editor->release();
}

TEST_F(EditorCreation, TheKnobModeIsTheEffectsSettingAtCreation)
{
    effect->pluginIntSettings[CPlugIn::kIntSettingKnobMode] = 1;
    VST3EditorQX* editor = makeEditor();
    // The setting is put back to 0 straight after creation, yet the editor still reports 1, so the
    // mode is copied when the editor is made and not read again later.
    effect->pluginIntSettings[CPlugIn::kIntSettingKnobMode] = 0;
    EXPECT_EQ(editor->knobMode, 1);
    editor->release();
}

TEST_F(EditorCreation, OtherNamesGiveNoViewAndSendNothing)
{
    effect->messages.clear();
    // Only the exact lower-case "editor" is accepted: a capital letter, an empty name, a trailing
    // space or extra letters give nullptr, as a null name does, and no message reaches the effect.
    for (const char* name : {"Editor", "", "editor ", "editors"})
        EXPECT_EQ(processor->createView(name), nullptr) << '"' << name << '"';
    EXPECT_EQ(processor->createView(nullptr), nullptr);
    EXPECT_TRUE(effect->messages.empty());
}

TEST_F(EditorCreation, AnEffectWithoutEditorIsNotAsked)
{
    effect->hasEditor = false;
    effect->messages.clear();
    EXPECT_EQ(processor->createView("editor"), nullptr);
    EXPECT_TRUE(effect->messages.empty());
    // Restored so the fixture's effect is left as the other tests expect it.
    effect->hasEditor = true;
}

TEST_F(EditorCreation, WithoutEffectThereIsNoView)
{
    // Without initialize the Processor has no effect, so createView gives nullptr and the open and
    // close calls have nothing to notify; release then takes the count to zero.
    auto* bare = new Processor(); // never initialised: no effect
    EXPECT_EQ(bare->createView("editor"), nullptr);
    bare->didOpen(nullptr);
    bare->willClose(nullptr);
    EXPECT_EQ(bare->release(), 0u);
}

TEST_F(EditorCreation, CopyingWithoutEffectLeavesTheCopyEmpty)
{
    VST3EditorQX* editor = makeEditor();
    auto* fresh = new VST3EditorQX(processor, "Editor", "orvo.uidesc");
    // copyControlList stores whatever plug-in it is given in plugIn, even null or one with no
    // records, and copies zero entries in both cases.
    fresh->copyControlList(nullptr);
    EXPECT_EQ(fresh->plugIn, nullptr);
    EXPECT_EQ(fresh->controlListCopy.count(), 0);
    CPlugIn empty; // no records
    fresh->copyControlList(&empty);
    EXPECT_EQ(fresh->plugIn, &empty);
    EXPECT_EQ(fresh->controlListCopy.count(), 0);
    fresh->release();
    editor->release();
}

TEST_F(EditorCreation, WillCloseWithoutEditorStillSendsCodeOneDidOpenSendsNothing)
{
    effect->messages.clear();
    processor->didOpen(nullptr);
    EXPECT_TRUE(effect->messages.empty());
    // willClose sends kGuiEditorClosing even for a null editor, while didOpen with a null editor
    // sends nothing.
    processor->willClose(nullptr);
    EXPECT_EQ(effect->codes(), std::vector<int32_t>{kGuiEditorClosing});
}

TEST_F(EditorCreation, AnEffectThatDrawsItsOwnEditorGetsAHundredByHundredViewAtTheOrigin)
{
    using Steinberg::Vst::Vrel2VST3::COrvoCustomView;
    effect->setReplyHandled = true;
    int anything = 0;
    // Both passes, a null reply and a non-null one, must give the same custom view, so only
    // replyHandled decides which kind of view is made.
    for (void* reply : {static_cast<void*>(nullptr), static_cast<void*>(&anything)})
    {
        effect->reply = reply;
        effect->messages.clear();
        Steinberg::IPlugView* view = processor->createView("editor");
        auto* own = dynamic_cast<COrvoCustomView*>(view);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->plugIn, effect);
        Steinberg::ViewRect size;
        ASSERT_EQ(view->getSize(&size), Steinberg::kResultOk);
        EXPECT_EQ(size.left, 0);
        EXPECT_EQ(size.top, 0);
        EXPECT_EQ(size.right, 100);
        EXPECT_EQ(size.bottom, 100);
        EXPECT_EQ(effect->codes(), std::vector<int32_t>{kGuiQueryOwnEditor});
        view->release();
    }
    effect->reply = nullptr;
    effect->setReplyHandled = false;
}

// Builds its own Processor as an ExposedProcessor instead of using BindingFixture, so the test can
// write into guiMessage; the product is cast to SpyEffect, as in this build the Processor's effect
// is the spy.
class LifeMessages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = new ExposedProcessor();
        ASSERT_EQ(processor->initialize(&hostApplication), Steinberg::kResultOk);
        effect = static_cast<SpyEffect*>(processor->getProduct());
    }
    void TearDown() override
    {
        processor->terminate();
        // terminate comes before the last release, and a count of 0 shows the test left no other
        // reference to the processor.
        EXPECT_EQ(processor->release(), 0u);
    }

    Steinberg::Vst::HostApplication hostApplication;
    ExposedProcessor* processor = nullptr;
    SpyEffect* effect = nullptr;
};

TEST_F(LifeMessages, OpenAndCloseResetOnlyTheirOwnFieldsOfTheSharedRecord)
{
    // What a code 3 message left behind.
    GuiMessage& shared = processor->guiMessage;
    shared.code = kGuiCreateCustomView;
    shared.customViewName = "Knob";
    shared.reservedText = "x";
    shared.controlTag = 17;
    shared.viewLeft = 10;
    shared.viewTop = 20;
    shared.viewRight = 40;
    shared.viewBottom = 60;
    shared.editorView = &shared;
    shared.controlListener = &shared;
    shared.replyHandled = true;

    // Made directly, not through createView, so no query message is sent before the loop.
    VST3EditorQX* editor = new VST3EditorQX(processor, "Editor", "orvo.uidesc");
    for (int32_t code : {kGuiEditorOpened, kGuiEditorClosing})
    {
        effect->messages.clear();
        if (code == kGuiEditorOpened)
            processor->didOpen(editor);
        else
            processor->willClose(editor);
        // Each call sends exactly one message. In it the name, text, pointer and reply fields are
        // cleared, while the tag 17 and the rectangle 10, 20, 40, 60 from the earlier message are
        // sent on unchanged.
        ASSERT_EQ(effect->messages.size(), 1u);
        const GuiMessage& sent = effect->messages[0].record;
        EXPECT_EQ(sent.code, code);
        EXPECT_EQ(effect->messages[0].customViewName, "");
        EXPECT_STREQ(sent.reservedText, "");
        EXPECT_EQ(sent.editorView, nullptr);
        EXPECT_EQ(sent.controlListener, nullptr);
        EXPECT_FALSE(sent.replyHandled);
        EXPECT_EQ(sent.controlTag, 17);
        EXPECT_EQ(sent.viewLeft, 10);
        EXPECT_EQ(sent.viewTop, 20);
        EXPECT_EQ(sent.viewRight, 40);
        EXPECT_EQ(sent.viewBottom, 60);
        shared.customViewName = "Knob"; // as another code 3 would
    }
    editor->release();
}

} // namespace
