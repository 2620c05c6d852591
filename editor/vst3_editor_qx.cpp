/*
 * The framework's skinned editor on top of VST3Editor: it sets its own idle rate, maps the
 * effect's knob setting, accepts every size, and on each timer message pings the effect and
 * invalidates the frame before the base handles the message. A control edit runs valueChanged,
 * then applyToParameter, which writes the control's normalized value (or the value parsed from
 * typed text) to the parameter bound to its tag. It then runs askForLinkedControls, which converts
 * the value to plain units and passes it to updateLinkedControls. That asks the effect for
 * dependent controls and uses each one's index in controlListCopy as its parameter ID, so
 * copyControlList must run before linked controls can move.
 */
#include "editor/vst3_editor_qx.h"

#include "editor/toolkit/text_edit.h"
#include "editor/toolkit/ui_description.h"
#include "editor/vst3/parameter_change_listener.h"
#include "framework/plugin.h"

#include <base/source/fstring.h>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

namespace
{

constexpr int32 kEditorIdleRate = 50; // milliseconds: the effect's ping and the frame's redraw

} // namespace

VST3EditorQX::VST3EditorQX(EditController* controller, VSTGUI::UTF8StringPtr templateName,
                           VSTGUI::UTF8StringPtr xmlFile)
    : VST3Editor(controller, templateName, xmlFile)
{
    // The base constructor already made the timer at the default rate; this changes its fire time.
    setIdleRate(kEditorIdleRate);
}

VST3EditorQX::~VST3EditorQX() = default;

void VST3EditorQX::copyControlList(CPlugIn* effect)
{
    // Stored even when null, which turns off linked-control handling; the copy is appended after
    // any records already in controlListCopy.
    plugIn = effect;
    if (!effect)
        return;
    const int32 count = effect->controlList.count();
    for (int32 i = 0; i < count; ++i)
    {
        // Each record is copied into a new node, so the copy does not depend on the effect's list
        // staying unchanged.
        if (const CControlRecord* record = effect->controlList.getAt(i))
            controlListCopy.append(*record);
    }
}

int32 VST3EditorQX::getKnobMode() const
{
    // Any setting outside the four known ones gives linear mode.
    switch (knobMode)
    {
        case kKnobModeCircular:
            return VSTGUI::kCircularMode;
        case kKnobModeRelativeCircular:
            return VSTGUI::kRelativCircularMode;
        case kKnobModeLinear:
            return VSTGUI::kLinearMode;
        case kKnobModeFollowHost:
            // Following the host: any host mode other than circular or relative circular is
            // treated as linear.
            switch (EditController::getHostKnobMode())
            {
                case kCircularMode:
                    return VSTGUI::kCircularMode;
                case kRelativCircularMode:
                    return VSTGUI::kRelativCircularMode;
                default:
                    return VSTGUI::kLinearMode;
            }
        default:
            return VSTGUI::kLinearMode;
    }
}

bool VST3EditorQX::beforeSizeChange(const VSTGUI::CRect& /*newSize*/,
                                    const VSTGUI::CRect& /*oldSize*/)
{
    // Unlike the base, no size is refused, so template limits do not apply.
    return true;
}

VSTGUI::CMessageResult VST3EditorQX::notify(VSTGUI::CBaseObject* sender,
                                            VSTGUI::IdStringPtr message)
{
    // Ping and redraw come before the base call, so they happen on every tick, including one on
    // which a pending template is re-created.
    if (message == VSTGUI::CVSTGUITimer::kMsgTimer && controller)
    {
        controller->receiveText("VSTGUITimerPing");
        if (frame)
            frame->invalid();
    }
    // Read before the base call, which handles the pending re-creation on this message; the effect
    // is told only after that.
    const bool recreating = isRecreateViewPending();
    const VSTGUI::CMessageResult result = VST3Editor::notify(sender, message);
    if (recreating && controller)
        controller->receiveText("RecreateView");
    return result;
}

void VST3EditorQX::valueChanged(VSTGUI::CControl* control)
{
    // Refused typed text stops here, so linked controls are never asked about a value that did not
    // reach the host.
    if (!applyToParameter(control))
        return;
    if (plugIn)
        askForLinkedControls(control);
}

bool VST3EditorQX::applyToParameter(VSTGUI::CControl* control)
{
    VSTGUI::ParameterChangeListener* listener = getParameterChangeListener(control->getTag());
    // A tag with no binding has nothing to send; true still lets linked controls follow the
    // control's value.
    if (!listener)
        return true;
    auto value = static_cast<ParamValue>(control->getValueNormalized());
    // A binding without a parameter only passes the value on to its controls.
    if (!listener->getParameter())
    {
        listener->updateControlValue(value);
        return true;
    }
    const ParamID id = listener->getParameterID();
    // For a text edit the typed text, converted to UTF-16 for the controller, is parsed into a
    // normalized value; if parsing fails, update() puts the parameter's current text back and
    // false is returned.
    auto* edit = dynamic_cast<VSTGUI::CTextEdit*>(control);
    if (edit)
    {
        String text(edit->getText().data());
        text.toWideString(kCP_Utf8);
        if (controller->getParamValueByString(id, const_cast<TChar*>(text.text16()), value) !=
            kResultOk)
        {
            listener->update();
            return false;
        }
        // The typed value is the control's new value, also for the linked controls below.
        control->setValueNormalized(static_cast<float>(value));
    }
    // The reference keeps the listener alive through update() below even if the edit removes the
    // control and its binding.
    Steinberg::IPtr<VSTGUI::ParameterChangeListener> keep(listener); // the edit may switch pages
    // The host is sent the value read back from the controller after setting it, not the raw
    // control value.
    if (controller->setParamNormalized(id, value) == kResultOk)
        controller->performEdit(id, controller->getParamNormalized(id));
    // Typed text gives way to the parameter's own text, also when the value did not change.
    if (edit)
        listener->update();
    return true;
}

void VST3EditorQX::askForLinkedControls(VSTGUI::CControl* control)
{
    // The tag serves as both parameter ID and index into the effect's control list: tag 3 reads
    // the fourth record and passes its controlID.
    const int32 tag = control->getTag();
    const auto normalized = static_cast<ParamValue>(control->getValueNormalized());
    const ParamValue plain =
        controller->normalizedParamToPlain(static_cast<ParamID>(tag), normalized);
    if (const CControlRecord* record = plugIn->controlList.getAt(tag))
        updateLinkedControls(record->controlID, static_cast<float>(plain), false);
}

void VST3EditorQX::updateLinkedControls(int32 controlID, float plainValue, bool fromState)
{
    if (!plugIn)
        return;
    CControlUpdateList updates;
    if (plugIn->collectLinkedControlUpdates(controlID, plainValue, &updates.head, fromState))
    {
        // Each update's controlID is looked up linearly in controlListCopy; the matching position
        // is the parameter ID, for example controlID 42 found at position 5 moves parameter 5; IDs
        // not found are skipped.
        for (const CControlUpdateNode* node = updates.head; node; node = node->next)
        {
            int32 k = 0;
            const CControlRecord* record = nullptr;
            for (; (record = controlListCopy.getAt(k)) != nullptr; ++k)
            {
                if (record->controlID == node->controlID)
                    break;
            }
            if (!record)
                continue;
            // The effect reports plain values, which are normalized before being stored and sent
            // to the host.
            const ParamValue normalized = controller->plainParamToNormalized(
                static_cast<ParamID>(k), static_cast<ParamValue>(node->actualValue));
            controller->setParamNormalized(static_cast<ParamID>(k), normalized);
            controller->performEdit(static_cast<ParamID>(k), normalized);
        }
        plugIn->freeLinkedControlUpdates(&updates.head);
    }
    // Nodes the effect made although it answered false go with the list.
}

VSTGUI::CBitmap* VST3EditorQX::getBitmap(VSTGUI::UTF8StringPtr name) const
{
    // Null when no description is loaded.
    return getUIDescription() ? getUIDescription()->getBitmap(name) : nullptr;
}

VSTGUI::UTF8StringPtr VST3EditorQX::lookupBitmapName(const VSTGUI::CBitmap* bitmap) const
{
    return getUIDescription() ? getUIDescription()->lookupBitmapName(bitmap) : nullptr;
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
