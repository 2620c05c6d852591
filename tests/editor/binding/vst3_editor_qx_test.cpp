/*
 * Tests VST3EditorQX's edit path and its class behaviour on an editor whose frame is never opened.
 * EditorEdits announces each control with onViewAdded, as a frame would, so valueChanged finds the
 * binding for the tag. The edit is then performed through the fixture's handler, and the effect is
 * asked about it with the record's control ID and plain value. The updates in the effect's linked
 * answer bring further performs. EditorClass checks the constructor's defaults, the knob mode
 * choice, size changes, timer notifications and deletion through each base class.
 */
#include "binding_fixtures.h"

#include "editor/toolkit/knob.h"
#include "editor/toolkit/text_edit.h"
#include "editor/vst3/parameter_change_listener.h"

#include <cmath>
#include <string>

using namespace binding_test;
using namespace VSTGUI;
using Steinberg::Vst::ParamValue;

namespace
{

constexpr int32 kVolume = 5; // float 0.05..1, volt/octave taper, control ID 8
constexpr int32 kVolumeID = 8;
constexpr int32 kBass = 6; // float 0.01..1, control ID 10
constexpr int32 kBassID = 10;
constexpr int32 kDelay = 26; // float 1..1000 "msec", volt/octave taper, control ID 34
constexpr int32 kNoParameter = 65536;
constexpr int32 kJoystickX = 0x8005; // 32773

class EditorEdits : public BindingFixture
{
protected:
    void SetUp() override
    {
        BindingFixture::SetUp();
        editor = makeEditor();
        effect->messages.clear();
    }
    void TearDown() override
    {
        // Controls are removed from the editor before it is released and forgotten only
        // afterwards, so the editor drops its bindings while the controls still exist.
        for (CControl* control : controls)
            editor->onViewRemoved(nullptr, control);
        editor->release();
        for (CControl* control : controls)
            control->forget();
        BindingFixture::TearDown();
    }

    // A control of the editor's view tree, as the frame announces it.
    template <class Control>
    Control* add(Control* control)
    {
        controls.push_back(control);
        editor->onViewAdded(nullptr, control);
        return control;
    }
    // The editor is passed as the listener, so a control's valueChanged and edit gestures go to
    // the editor.
    CKnob* knob(int32 tag) { return add(new CKnob(CRect(0, 0, 64, 64), editor, tag, nullptr)); }
    CTextEdit* edit(int32 tag) { return add(new CTextEdit(CRect(0, 0, 75, 15), editor, tag)); }

    // The Processor's text for the given normalized value, without units.
    std::string shownText(int32 id, ParamValue value)
    {
        Steinberg::Vst::String128 text{};
        processor->getParamStringByValue(id, value, text);
        std::string result;
        for (int i = 0; text[i]; ++i)
            result += static_cast<char>(text[i]);
        return result;
    }

    VST3EditorQX* editor = nullptr;
    std::vector<CControl*> controls;
};

TEST_F(EditorEdits, AKnobEditsItsParameterAndAsksTheEffectWithTheRecordsControlID)
{
    CKnob* volume = knob(kVolume);
    volume->setValueNormalized(0.25f);
    // valueChanged is called by hand, as a control reports an edit to its listener.
    editor->valueChanged(volume);

    ASSERT_EQ(handler.performs.size(), 1u);
    EXPECT_EQ(handler.performs[0].id, static_cast<Steinberg::Vst::ParamID>(kVolume));
    // The performed value is the one the Processor then holds.
    EXPECT_EQ(handler.performs[0].value, processor->getParamNormalized(kVolume));
    EXPECT_DOUBLE_EQ(processor->getParamNormalized(kVolume), 0.25);
    ASSERT_EQ(effect->queries.size(), 1u);
    EXPECT_EQ(effect->queries[0].controlID, kVolumeID);
    EXPECT_FALSE(effect->queries[0].fromState);
    // Volt/octave taper over 0.05..1: a quarter of the way is 0.05 * 20^0.25.
    EXPECT_NEAR(effect->queries[0].plainValue, 0.05 * std::pow(20.0, 0.25), 2e-3);
    // The effect hears of the value as GUI message 13.
    ASSERT_FALSE(effect->messages.empty());
    EXPECT_EQ(effect->messages.back().record.code, kGuiParameterChanged);
    EXPECT_EQ(effect->messages.back().record.parameterIndex, kVolume);
}

TEST_F(EditorEdits, ATagWithoutAParameterMovesItsSiblingsOnly)
{
    // Both controls share a tag that has no parameter: the change is copied to the sibling and
    // reaches neither the host nor the effect.
    CKnob* first = knob(kNoParameter);
    CKnob* second = knob(kNoParameter);
    first->setValueNormalized(0.7f);
    editor->valueChanged(first);

    EXPECT_FLOAT_EQ(second->getValueNormalized(), 0.7f);
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_TRUE(effect->queries.empty());
}

TEST_F(EditorEdits, TheJoystickParameterReachesTheHostButNotTheEffect)
{
    CKnob* joystick = knob(kJoystickX);
    joystick->setValueNormalized(0.3f);
    // The joystick tag is performed to the host as it stands, 0.3 within float precision, but the
    // effect is not asked.
    editor->valueChanged(joystick);

    ASSERT_EQ(handler.performs.size(), 1u);
    EXPECT_EQ(handler.performs[0].id, static_cast<Steinberg::Vst::ParamID>(kJoystickX));
    EXPECT_NEAR(handler.performs[0].value, 0.3, 1e-7);
    EXPECT_TRUE(effect->queries.empty());
}

TEST_F(EditorEdits, AControlWithoutBindingStillAsksTheEffect)
{
    // Not announced by a frame: no binding for its tag.
    auto* loose = new CKnob(CRect(0, 0, 10, 10), editor, kBass, nullptr);
    loose->setValueNormalized(0.5f);
    editor->valueChanged(loose);
    EXPECT_TRUE(handler.calls.empty());
    ASSERT_EQ(effect->queries.size(), 1u);
    EXPECT_EQ(effect->queries[0].controlID, kBassID);
    // Bass is linear over 0.01 to 1, so 0.5 normalized asks with 0.01 + 0.99 × 0.5 = 0.505.
    EXPECT_NEAR(effect->queries[0].plainValue, 0.01 + 0.99 * 0.5, 1e-6);
    loose->forget();
}

TEST_F(EditorEdits, UnparsableTextReachesNobodyAndTheEditShowsTheParameterAgain)
{
    CTextEdit* delay = edit(kDelay);
    const ParamValue before = processor->getParamNormalized(kDelay);
    delay->setText("abc");
    editor->valueChanged(delay);

    EXPECT_TRUE(handler.calls.empty());
    EXPECT_TRUE(effect->queries.empty());
    EXPECT_TRUE(effect->messages.empty());
    EXPECT_EQ(processor->getParamNormalized(kDelay), before);
    // The edit goes back to the formatted text of the unchanged value.
    EXPECT_EQ(std::string(delay->getText().data()), shownText(kDelay, before));
}

TEST_F(EditorEdits, TypedTextSetsTheParameterAndIsTheValueTheEffectIsAskedWith)
{
    CTextEdit* delay = edit(kDelay);
    delay->setText("3");
    editor->valueChanged(delay);

    EXPECT_NEAR(processor->normalizedParamToPlain(kDelay, processor->getParamNormalized(kDelay)),
                3.0, 1e-3);
    ASSERT_EQ(handler.performs.size(), 1u);
    EXPECT_EQ(handler.performs[0].value, processor->getParamNormalized(kDelay));
    ASSERT_EQ(effect->queries.size(), 1u);
    // The effect is asked with the parsed plain value, 3 msec, not with the normalized one.
    EXPECT_NEAR(effect->queries[0].plainValue, 3.0, 1e-3);
    EXPECT_EQ(std::string(delay->getText().data()),
              shownText(kDelay, processor->getParamNormalized(kDelay)));
}

TEST_F(EditorEdits, TwoLinkedUpdatesOfOneControlAreAppliedInOrder)
{
    effect->linkedAnswer = true;
    // The effect answers the volume query with two updates for the Bass control ID.
    effect->linkedUpdates = {{kBassID, 0.2f}, {kBassID, 0.4f}};
    CKnob* volume = knob(kVolume);
    volume->setValueNormalized(0.5f);
    editor->valueChanged(volume);

    ASSERT_EQ(handler.performs.size(), 3u);
    EXPECT_EQ(handler.performs[1].id, static_cast<Steinberg::Vst::ParamID>(kBass));
    // Each update is converted through the linear Bass range: (0.2 − 0.01) / 0.99 ≈ 0.1919, then
    // (0.4 − 0.01) / 0.99 ≈ 0.3939. They are performed after the volume's own perform, so the
    // later one is the value that stays.
    EXPECT_NEAR(handler.performs[1].value, (0.2 - 0.01) / 0.99, 1e-6);
    EXPECT_EQ(handler.performs[2].id, static_cast<Steinberg::Vst::ParamID>(kBass));
    EXPECT_NEAR(handler.performs[2].value, (0.4 - 0.01) / 0.99, 1e-6);
    EXPECT_NEAR(processor->getParamNormalized(kBass), (0.4 - 0.01) / 0.99, 1e-6);
    // No edit bracket for linked controls.
    for (const std::string& call : handler.calls)
        EXPECT_EQ(call.rfind("perform", 0), 0u) << call;
}

TEST_F(EditorEdits, ALinkedControlIDCarriedTwiceEditsOnlyTheFirstPosition)
{
    editor->controlListCopy.getAt(3)->controlID = kBassID; // now before position 6
    effect->linkedAnswer = true;
    effect->linkedUpdates = {{kBassID, 0.5f}, {-77, 0.5f}};
    CKnob* volume = knob(kVolume);
    editor->valueChanged(volume);

    // The Bass ID is now matched at position 3 only, and the unknown ID −77 matches nothing, so
    // only the volume and position 3 are performed.
    ASSERT_EQ(handler.performs.size(), 2u);
    EXPECT_EQ(handler.performs[1].id, 3u);
}

TEST_F(EditorEdits, AFalseAnswerWithNodesEditsNothingAndFreesThem)
{
    effect->linkedAnswer = false;
    effect->linkedUpdates = {{kBassID, 0.5f}, {kBassID, 0.6f}};
    const ParamValue bass = processor->getParamNormalized(kBass);
    CKnob* volume = knob(kVolume);
    editor->valueChanged(volume);

    // With a false answer only the volume's own perform happens, and Bass keeps its value.
    EXPECT_EQ(handler.performs.size(), 1u);
    EXPECT_EQ(processor->getParamNormalized(kBass), bass);
    EXPECT_EQ(effect->queries.size(), 1u); // the nodes' release is LeakSanitizer's to check
}

TEST_F(EditorEdits, BeginAndEndOfAGestureReachTheHost)
{
    CKnob* volume = knob(kVolume);
    volume->beginEdit();
    volume->setValueNormalized(0.6f);
    volume->valueChanged();
    volume->endEdit();
    // The gesture reaches the handler as begin, perform and end, in that order.
    ASSERT_EQ(handler.calls.size(), 3u);
    EXPECT_EQ(handler.calls[0], "begin 5");
    EXPECT_EQ(handler.calls[1].rfind("perform 5 ", 0), 0u);
    EXPECT_EQ(handler.calls[2], "end 5");
}

class EditorClass : public BindingFixture
{
protected:
    void TearDown() override
    {
        processor->setKnobMode(Steinberg::Vst::kCircularMode); // one value for all instances
        BindingFixture::TearDown();
    }
};

TEST_F(EditorClass, ANewEditorFollowsTheHostAndHoldsNoEffect)
{
    auto* editor = new VST3EditorQX(processor, "Editor", "orvo.uidesc");
    // A new editor follows the host's knob mode, has no plug-in and no record copy until
    // copyControlList is called.
    EXPECT_EQ(editor->knobMode, VST3EditorQX::kKnobModeFollowHost);
    EXPECT_EQ(editor->plugIn, nullptr);
    EXPECT_EQ(editor->controlListCopy.count(), 0);
    EXPECT_EQ(editor->getIdleRate(), 50);
    editor->release();
}

TEST_F(EditorClass, KnobModeTable)
{
    struct Row
    {
        int32 setting;
        Steinberg::Vst::KnobMode host;
        int32 expected;
    };
    // The rows show the rule: setting 3 follows the host's mode, with host values above 2 giving 2
    // (7 gives 2). Settings 0 to 2 are used as they stand, whatever the host says, and other
    // settings such as 5 or −1 give 2.
    const Row rows[] = {
        {3, 0, 0}, {3, 1, 1}, {3, 2, 2}, {3, 7, 2},  {0, 2, 0},
        {1, 0, 1}, {2, 0, 2}, {5, 0, 2}, {-1, 1, 2},
    };
    auto* editor = new VST3EditorQX(processor, "Editor", "orvo.uidesc");
    for (const Row& row : rows)
    {
        processor->setKnobMode(row.host);
        editor->knobMode = row.setting;
        EXPECT_EQ(editor->getKnobMode(), row.expected)
            << "setting " << row.setting << ", host " << row.host;
    }
    editor->release();
}

TEST_F(EditorClass, EverySizeChangeIsAccepted)
{
    auto* editor = new VST3EditorQX(processor, "Editor", "orvo.uidesc");
    // Both a very large and a 1 by 1 size are accepted against the 890 by 564 template.
    EXPECT_TRUE(editor->beforeSizeChange(CRect(0, 0, 100000, 100000), CRect(0, 0, 890, 564)));
    EXPECT_TRUE(editor->beforeSizeChange(CRect(0, 0, 1, 1), CRect(0, 0, 890, 564)));
    editor->release();
}

TEST_F(EditorClass, ATimerMessagePingsTheEffectOnceAndNoOtherMessageDoes)
{
    auto* editor = new VST3EditorQX(processor, "Editor", "orvo.uidesc");
    effect->messages.clear();
    editor->getTimer()->start();
    editor->getTimer()->fire();
    ASSERT_EQ(effect->codes(), std::vector<int32_t>{kGuiTimerPing});

    const std::string sameText = CVSTGUITimer::kMsgTimer; // equal text, another pointer
    // The editor pings only for the kMsgTimer pointer itself: the same text at another address
    // sends nothing, and neither does "RecreateView".
    editor->notify(nullptr, sameText.c_str());
    editor->notify(nullptr, "RecreateView");
    EXPECT_EQ(effect->codes(), std::vector<int32_t>{kGuiTimerPing});
    editor->getTimer()->stop();
    editor->release();
}

TEST_F(EditorClass, WithoutAControllerATickSendsNothing)
{
    auto* editor = new VST3EditorQX(nullptr, "Editor", "orvo.uidesc");
    effect->messages.clear();
    // With no controller the timer message is still answered with kMessageNotified, but no ping is
    // sent.
    EXPECT_EQ(editor->notify(nullptr, CVSTGUITimer::kMsgTimer), kMessageNotified);
    EXPECT_TRUE(effect->messages.empty());
    editor->release();
}

TEST_F(EditorClass, DestroyingThroughAnyBaseDeletesTheListCopyOnce)
{
    auto make = [this]
    {
        auto* editor = new VST3EditorQX(processor, "Editor", "orvo.uidesc");
        editor->copyControlList(effect);
        return editor;
    };
    // Deleting through each base class must run the whole destructor and free the copied list
    // exactly once; the last editor is freed by release instead.
    delete static_cast<IController*>(make());
    delete static_cast<IViewAddedRemovedObserver*>(make());
    delete static_cast<VSTGUIEditorInterface*>(make());
    delete static_cast<CBaseObject*>(make());
    make()->release(); // as the host does
}

} // namespace
