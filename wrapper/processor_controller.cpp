// The controller side: parameter changes from the host and the editor, factory presets, the
// linked-control refresh, the MIDI controller mapping, editor texts and the program list.
#include "wrapper/processor.h"

#include "framework/plugin.h"
#include "wrapper/parameter_ids.h"
#include "wrapper/utf16_text.h"
#include "wrapper/volt_octave_parameter.h"
#include "wrapper/vst_midi_event_list.h"

#include <pluginterfaces/vst/ivstmidicontrollers.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

namespace
{

// The one factor loadPreset applies to both the difference and the sum of the two stored joystick
// preset values to get the X and Y axes.
constexpr double kJoystickPresetScale = 0.5000755179441972;

// True only for a non-null pointer whose first character is not NUL. presetSlotOfItem uses it to
// skip unnamed preset slots.
bool isNonEmpty(const char* text)
{
    return text && text[0] != 0;
}

// A host's normalised value as the SDK's parameter classes may see it; NaN stands for 0.
ParamValue clampNormalized(ParamValue value)
{
    // For example, 1.7 gives 1.0 and -0.2 gives 0.0. NaN fails the comparison and also lands on
    // 0.0.
    return value > 0.0 ? std::min(value, 1.0) : 0.0;
}

// The host value that the parameter intake turns back into the linear value t. A volt/octave
// control takes its parameter's own value for the plain value, so that a host's round trip
// through the parameter leaves it where the preset put it.
ParamValue hostValueOf(const CControlRecord& record, const Parameter* parameter, float plain,
                       float t)
{
    // This is the inverse of intakeNormalized's log10(9n + 1). For example, t = 0.5 gives (3.162 -
    // 1) / 9 ≈ 0.240, and log10(9 × 0.240 + 1) ≈ 0.5 again.
    if (record.logControl)
        return (std::pow(10.0f, t) - 1.0f) * 0.11111111f;
    // This branch is taken only when the registered parameter object really is a
    // VoltOctaveParameter. Otherwise a volt/octave record falls through to the linear value.
    if (record.voltOctaveControl && parameter && parameter->isA(VoltOctaveParameter::getFClassID()))
        return parameter->toNormalized(plain);
    return t;
}

} // namespace

// Has no effect without a product. The effect receives the ParamID itself as its parameter index.
void Processor::sendGuiParameterChanged(ParamID id, ParamValue value)
{
    if (!product)
        return;
    GuiMessage message{};
    message.code = kGuiParameterChanged;
    message.parameterIndex = static_cast<int32_t>(id);
    message.normalizedValue = value;
    product->handleGuiMessage(&message);
}

// NaN and infinities are rejected before clamping, so the stored value and the GUI notice always
// carry the clamped value.
tresult PLUGIN_API Processor::setParamNormalized(ParamID id, ParamValue value)
try
{
    if (!std::isfinite(value))
        return kInvalidArgument;
    value = clampNormalized(value);
    // Besides marking a preset change, this test proves the presets parameter exists, so `presets`
    // below is never null.
    const bool presetChange = id == kParamFactoryPresets && product && getParameterObject(id);
    // A preset is one batch for the audio thread.
    if (presetChange && !beginChanges())
        return kResultFalse;
    const tresult result = EditControllerEx1::setParamNormalized(id, value);
    // The GUI hears of the value whatever the base class answered.
    sendGuiParameterChanged(id, value);
    if (result != kResultOk || !presetChange)
        return result;

    const Parameter* presets = getParameterObject(kParamFactoryPresets);
    // The presets parameter's plain value is an item of the shown list, not a slot. An item past
    // the named slots maps to -1 and loads nothing.
    const int32 slot =
        presetSlotOfItem(static_cast<int32>(presets->toPlain(presets->getNormalized())));
    if (slot >= 0)
        loadPreset(slot);
    return result;
}
catch (...)
{
    return caughtException();
}

tresult PLUGIN_API Processor::getParameterInfo(int32 paramIndex, ParameterInfo& info)
try
{
    // Out-of-range indexes are refused here instead of being passed to the base class.
    if (paramIndex < 0 || paramIndex >= getParameterCount())
        return kInvalidArgument;
    return EditControllerEx1::getParameterInfo(paramIndex, info);
}
catch (...)
{
    return caughtException();
}

tresult PLUGIN_API Processor::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                    String128 string)
try
{
    if (!string || !std::isfinite(valueNormalized))
        return kInvalidArgument;
    if (!getParameterObject(id))
        return kResultFalse;
    // An unknown id gives kResultFalse before formatting. A known one is formatted from the
    // clamped value.
    return EditControllerEx1::getParamStringByValue(id, clampNormalized(valueNormalized), string);
}
catch (...)
{
    return caughtException();
}

tresult PLUGIN_API Processor::getParamValueByString(ParamID id, TChar* string,
                                                    ParamValue& valueNormalized)
try
{
    if (!string)
        return kInvalidArgument;
    ParamValue value = 0.0;
    // The base class parses into a local, so valueNormalized is left untouched on every failure.
    if (EditControllerEx1::getParamValueByString(id, string, value) != kResultOk)
        return kResultFalse;
    // "nan" and "inf" read as numbers: only a finite answer is one.
    if (!std::isfinite(value))
        return kResultFalse;
    valueNormalized = clampNormalized(value);
    return kResultOk;
}
catch (...)
{
    return caughtException();
}

ParamValue PLUGIN_API Processor::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
try
{
    const ParamValue normalized = clampNormalized(valueNormalized);
    const ParamValue plain = EditControllerEx1::normalizedParamToPlain(id, normalized);
    // A non-finite conversion result is reported as plain 0.
    return std::isfinite(plain) ? plain : 0.0;
}
catch (...)
{
    caughtException();
    return 0.0;
}

ParamValue PLUGIN_API Processor::plainParamToNormalized(ParamID id, ParamValue plainValue)
try
{
    // Only NaN is mapped to 0 up front. Infinities reach the base class, and its result is clamped
    // to 0..1.
    if (std::isnan(plainValue))
        return 0.0;
    return clampNormalized(EditControllerEx1::plainParamToNormalized(id, plainValue));
}
catch (...)
{
    caughtException();
    return 0.0;
}

tresult PLUGIN_API Processor::getUnitInfo(int32 unitIndex, UnitInfo& info)
try
{
    if (unitIndex < 0 || unitIndex >= getUnitCount())
        return kInvalidArgument;
    return EditControllerEx1::getUnitInfo(unitIndex, info);
}
catch (...)
{
    return caughtException();
}

tresult PLUGIN_API Processor::selectUnit(UnitID unitId)
try
{
    // Only an id found among the listed units is forwarded. Any other id gives kInvalidArgument
    // without a call to the base class.
    for (int32 i = 0; i < getUnitCount(); ++i)
    {
        UnitInfo info{};
        if (EditControllerEx1::getUnitInfo(i, info) == kResultOk && info.id == unitId)
            return EditControllerEx1::selectUnit(unitId);
    }
    return kInvalidArgument;
}
catch (...)
{
    return caughtException();
}

// Example: slots 0 and 2 named and slot 1 empty. Item 0 gives slot 0, item 1 gives slot 2, and
// item 2 gives -1. The decrement runs only on named slots. A negative item or a missing product
// gives -1.
int32 Processor::presetSlotOfItem(int32 item) const
{
    // The list shows only the named slots, in slot order.
    for (int32 slot = 0; product && item >= 0 && slot < CPlugIn::kPresetCount; ++slot)
        if (isNonEmpty(product->presetNames[slot]) && item-- == 0)
            return slot;
    return -1;
}

// Needs a product and a batch opened by beginChanges, as setParamNormalized guarantees. Each
// record's preset value is stored host-side and sent to the GUI; integer-typed records are also
// queued for the audio thread. The joystick axes follow, then one commit, a host restart and a
// linked-control refresh.
void Processor::loadPreset(int32 slot)
{
    for (int32 i = 0; product->controlTable && i < product->controlCount; ++i)
    {
        const CControlRecord* record = product->controlTable[i];
        if (!record)
            continue;
        const auto plain = static_cast<float>(record->presetValues[slot]);
        const float span = record->maxValue - record->minValue;
        // Example: min 20, max 20000, preset 10010 gives t = 9990 / 19980 = 0.5. A zero span gives
        // 0.
        const float t = span != 0.0f ? (plain - record->minValue) / span : 0.0f;
        const auto id = static_cast<ParamID>(i);
        const ParamValue h = hostValueOf(*record, getParameterObject(id), plain, t);
        // Only data types from kDataTypeInt to kDataTypeUInt are queued, with the linear t. Other
        // records change only host-side.
        if (record->dataType >= kDataTypeInt && record->dataType <= kDataTypeUInt)
            addChange(ControlChange::kPresetControl, i, t);
        // The base setter is called directly, so this override's preset handling and batch opening
        // are not re-entered.
        EditControllerEx1::setParamNormalized(id, h);
        sendGuiParameterChanged(id, h);
    }

    const double a = product->joystickXControl.presetValues[slot];
    const double b = product->joystickYControl.presetValues[slot];
    // Example: a = 0.4 and b = 0.2 give x ≈ 0.1 and y ≈ 0.3.
    const auto x = static_cast<float>((a - b) * kJoystickPresetScale);
    const auto y = static_cast<float>((a + b) * kJoystickPresetScale);
    addChange(ControlChange::kPresetJoystickX, 0, x);
    addChange(ControlChange::kPresetJoystickY, 0, y);
    // The commit comes after the joystick changes, so controls and axes reach the audio thread in
    // one batch.
    commitChanges();
    for (const auto& [id, axis] :
         {std::pair<ParamID, float>{kParamJoystickX, x}, {kParamJoystickY, y}})
    {
        // Maps the axis range -1..1 onto host 0..1, the inverse of applyFixedParameterChange's 2v
        // - 1. For example, axis 0.3 gives 0.65.
        const ParamValue hostValue = (axis + 1.0) * 0.5;
        EditControllerEx1::setParamNormalized(id, hostValue);
        sendGuiParameterChanged(id, hostValue);
    }

    // Asks the host to reread every parameter value, since these were set without performEdit.
    if (componentHandler)
        componentHandler->restartComponent(kParamValuesChanged);
    // Runs last, so linked values are derived from the preset just stored.
    refreshLinkedControls();
}

// The ParamID of each control is its table index. Each current plain value is passed on with
// fromState set.
void Processor::refreshLinkedControls()
{
    if (!product || !product->controlTable)
        return;
    for (int32 i = 0; i < product->controlCount; ++i)
    {
        const CControlRecord* record = product->controlTable[i];
        if (!record)
            continue;
        const ParamValue normalized = getParamNormalized(static_cast<ParamID>(i));
        const ParamValue plain = normalizedParamToPlain(static_cast<ParamID>(i), normalized);
        refreshLinkedControl(record->controlID, static_cast<float>(plain), true);
    }
}

// The effect builds a list of linked updates. Each update goes to the first table record with its
// controlID, through this class's setParamNormalized (which also informs the GUI) and through
// performEdit for the host. The list is handed back to the effect to free.
void Processor::refreshLinkedControl(int32 controlID, float plainValue, bool fromState)
{
    if (!product || !product->controlTable)
        return;
    CControlUpdateList updates;
    if (!product->collectLinkedControlUpdates(controlID, plainValue, &updates.head, fromState))
        return;
    for (const CControlUpdateNode* node = updates.head; node; node = node->next)
    {
        for (int32 l = 0; l < product->controlCount; ++l)
        {
            const CControlRecord* record = product->controlTable[l];
            if (!record || record->controlID != node->controlID)
                continue;
            const auto id = static_cast<ParamID>(l);
            // The override clamps the result and turns NaN into 0.
            const ParamValue normalized = plainParamToNormalized(id, node->actualValue);
            setParamNormalized(id, normalized);
            performEdit(id, normalized);
            // Only the first record carrying that controlID is updated.
            break;
        }
    }
    product->freeLinkedControlUpdates(&updates.head);
}

tresult PLUGIN_API Processor::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                          CtrlNumber midiControllerNumber,
                                                          ParamID& id)
try
{
    // One event bus of 16 channels; controller numbers as the interface counts them.
    constexpr int16 kMidiChannels = 16;
    // In these failure cases id is left untouched.
    if (!product || busIndex != 0 || channel < 0 || channel >= kMidiChannels ||
        midiControllerNumber < 0 || midiControllerNumber >= kCountCtrlNumber)
        return kResultFalse;
    // Fixed controllers are answered before learned ones. A record that learned, for example, the
    // mod wheel is never reported.
    switch (midiControllerNumber)
    {
        case kCtrlModWheel:
            id = kParamMidiModWheel;
            return kResultOk;
        case kCtrlVolume:
            id = kParamMidiVolume;
            return kResultOk;
        case kCtrlPan:
            id = kParamMidiPan;
            return kResultOk;
        case kCtrlExpression:
            id = kParamMidiExpression;
            return kResultOk;
        case kCtrlSustainOnOff:
            id = kParamMidiSustainPedal;
            return kResultOk;
        case kCtrlAllNotesOff:
            id = kParamMidiAllNotesOff;
            return kResultOk;
        case kAfterTouch:
            id = kParamMidiChannelPressure;
            return kResultOk;
        case kPitchBend:
            id = kParamMidiPitchBend;
            return kResultOk;
        default:
            break;
    }
    // A learned controller: the last record in the list that listens to it.
    for (int32 i = (product->controlTable ? product->controlCount : 0) - 1; i >= 0; --i)
    {
        const CControlRecord* record = product->controlTable[i];
        if (record && record->midiControlEnabled && record->midiController == midiControllerNumber)
        {
            id = static_cast<ParamID>(i);
            return kResultOk;
        }
    }
    // id is zeroed only when the learned search fails, not on the early refusal above.
    id = 0;
    return kResultFalse;
}
catch (...)
{
    return caughtException();
}

bool Processor::dispatchMidiEvent(const Event& event)
{
    // Returns false without a product.
    return product && CVSTMidiEventList::dispatch(*product, event);
}

tresult Processor::receiveText(const char8* text)
try
{
    // A null text, a missing product and an unknown text all still answer kResultOk.
    if (!product || !text)
        return kResultOk;
    // Only the code of the shared guiMessage changes; every other field keeps its last value.
    if (std::strcmp(text, "VSTGUITimerPing") == 0)
    {
        guiMessage.code = kGuiTimerPing;
        product->handleGuiMessage(&guiMessage);
    }
    else if (std::strcmp(text, "RecreateView") == 0)
    {
        // Sends the same opening code as didOpen and resets the same fields as prepareLifeMessage.
        guiMessage.code = kGuiEditorOpened;
        guiMessage.customViewName = "";
        guiMessage.reservedText = "";
        guiMessage.editorView = nullptr;
        guiMessage.controlListener = nullptr;
        guiMessage.replyHandled = false;
        product->handleGuiMessage(&guiMessage);
    }
    return kResultOk;
}
catch (...)
{
    return caughtException();
}

tresult PLUGIN_API Processor::notify(IMessage* message)
try
{
    // A message without attributes is refused before the base class sees it.
    if (!message || !message->getAttributes())
        return kInvalidArgument;
    return EditControllerEx1::notify(message);
}
catch (...)
{
    return caughtException();
}

int32 PLUGIN_API Processor::getProgramListCount()
try
{
    // The single program list exists only while the presets parameter is registered.
    return getParameterObject(kParamFactoryPresets) ? 1 : 0;
}
catch (...)
{
    caughtException();
    return 0;
}

tresult PLUGIN_API Processor::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
try
{
    const Parameter* presets = getParameterObject(kParamFactoryPresets);
    if (!presets || listIndex != 0)
        return kResultFalse;
    info.id = kPresetsProgramListID;
    toString128("Presets", info.name);
    // Example: if the parameter's plain value at 1.0 is 7, there are 8 programs, numbered 0 to 7.
    info.programCount = static_cast<int32>(presets->toPlain(1.0)) + 1;
    return kResultOk;
}
catch (...)
{
    return caughtException();
}

tresult PLUGIN_API Processor::getProgramName(ProgramListID listId, int32 programIndex,
                                             String128 name)
try
{
    const Parameter* presets = getParameterObject(kParamFactoryPresets);
    if (!name)
        return kInvalidArgument;
    // The accepted index range 0..top plain value matches the count from getProgramListInfo.
    if (listId != kPresetsProgramListID || !presets || programIndex < 0 ||
        programIndex > static_cast<int32>(presets->toPlain(1.0)))
        return kResultFalse;
    // The name is the parameter's own text for that item.
    presets->toString(presets->toNormalized(programIndex), name);
    return kResultOk;
}
catch (...)
{
    return caughtException();
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
