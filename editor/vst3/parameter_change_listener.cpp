/*
 * Keeps the controls of one tag in step with one parameter. As the parameter's dependent, the
 * listener receives kChanged and pushes the normalised value to every held control. Text labels
 * also get the parameter's formatted text, and option menus are filled once from a string-list
 * parameter. Each held control carries one reference from this listener, and letGo drops those
 * references together with the dependent registration.
 */
#include "editor/vst3/parameter_change_listener.h"

#include "editor/toolkit/option_menu.h"
#include "editor/toolkit/text_edit.h"

#include <base/source/fstring.h>
#include <public.sdk/source/vst/vstparameters.h>

#include <algorithm>

namespace VSTGUI
{

using Steinberg::Vst::ParamValue;

ParameterChangeListener::ParameterChangeListener(Steinberg::Vst::EditController* editController,
                                                 Steinberg::Vst::Parameter* parameter,
                                                 CControl* control)
    : editController(editController)
    , parameter(parameter)
{
    // If addControl throws, letGo undoes the dependent registration and any reference already
    // taken before the exception leaves.
    try
    {
        if (parameter)
            parameter->addDependent(this);
        if (control)
            addControl(control);
    }
    catch (...)
    {
        letGo(); // no destructor follows a constructor that throws
        throw;
    }
}

ParameterChangeListener::~ParameterChangeListener()
{
    letGo();
}

void ParameterChangeListener::letGo()
{
    // The update handler must not reach a listener that is gone.
    if (parameter)
        parameter->removeDependent(this);
    for (CControl* control : controls)
        control->forget();
    controls.clear();
}

void ParameterChangeListener::addControl(CControl* control)
{
    // Null and duplicate controls are ignored, so a control carries at most one reference from
    // here.
    if (!control || containsControl(control))
        return;
    controls.push_back(control);
    control->remember();
    // The menu gets its entries before its value is set.
    if (auto* menu = dynamic_cast<COptionMenu*>(control))
        fillMenu(menu);
    if (parameter)
        showValue(control, parameter->getNormalized());
}

void ParameterChangeListener::removeControl(CControl* control)
{
    // A control that is not held is ignored, so nothing is forgotten that was not remembered.
    const auto it = std::find(controls.begin(), controls.end(), control);
    if (it == controls.end())
        return;
    controls.erase(it);
    control->forget();
}

bool ParameterChangeListener::containsControl(const CControl* control) const
{
    return std::find(controls.begin(), controls.end(), control) != controls.end();
}

void ParameterChangeListener::update()
{
    if (parameter)
        updateControlValue(parameter->getNormalized());
}

void ParameterChangeListener::updateControlValue(ParamValue value)
{
    // A page switch from "VIEW" may take controls, and this binding, away while they are told.
    Steinberg::IPtr<ParameterChangeListener> self(this);
    // The loop walks a copy and remembers each control around its update, because showing a value
    // may remove controls from the list or destroy them.
    const std::vector<CControl*> toShow = controls;
    for (CControl* control : toShow)
    {
        control->remember();
        showValue(control, value);
        control->forget();
    }
}

void PLUGIN_API ParameterChangeListener::update(Steinberg::FUnknown* /*changedUnknown*/,
                                                Steinberg::int32 message)
{
    if (message == IDependent::kChanged && parameter)
        updateControlValue(parameter->getNormalized());
}

void ParameterChangeListener::beginEdit()
{
    if (parameter && editController)
        editController->beginEdit(getParameterID());
}

void ParameterChangeListener::endEdit()
{
    if (parameter && editController)
        editController->endEdit(getParameterID());
}

Steinberg::Vst::ParamID ParameterChangeListener::getParameterID() const
{
    // 0 stands for no parameter; beginEdit and endEdit check the parameter themselves before using
    // the ID.
    return parameter ? parameter->getInfo().id : 0;
}

void ParameterChangeListener::showValue(CControl* control, ParamValue value)
{
    control->setValueNormalized(static_cast<float>(value));
    // Labels and edits show the parameter's own text; the units views add their units.
    if (auto* label = dynamic_cast<CTextLabel*>(control))
    {
        if (parameter)
            label->setText(parameterText(value).c_str());
    }
    control->invalid();
}

std::string ParameterChangeListener::parameterText(ParamValue value) const
{
    Steinberg::Vst::String128 text{};
    // The edit controller's conversion is used when there is one, else the parameter's own;
    // showValue and fillMenu reach this only with a parameter.
    if (editController)
        editController->getParamStringByValue(getParameterID(), value, text);
    else
        parameter->toString(value, text);
    Steinberg::String string(text);
    string.toMultiByte(Steinberg::kCP_Utf8);
    // The UTF-16 text becomes UTF-8; a null result gives an empty string.
    return string.text8() ? string.text8() : "";
}

void ParameterChangeListener::fillMenu(COptionMenu* menu) const
{
    // A menu that already has entries keeps them, so it is never filled twice.
    if (!parameter || menu->getNbEntries() > 0)
        return;
    const Steinberg::int32 steps = parameter->getInfo().stepCount;
    if (steps <= 0 || !dynamic_cast<Steinberg::Vst::StringListParameter*>(parameter.get()))
        return;
    // There are stepCount + 1 entries: with stepCount 2 the loop adds the texts for the normalised
    // values 0, 0.5 and 1.
    for (Steinberg::int32 i = 0; i <= steps; ++i)
        menu->addEntry(parameterText(parameter->toNormalized(i)).c_str());
}

} // namespace VSTGUI
