#pragma once

#include "editor/toolkit/control.h"

#include <base/source/fobject.h>
#include <public.sdk/source/vst/vsteditcontroller.h>

#include <vector>

// Binds the controls of one tag to the edit controller's parameter of that ID, in both
// directions: a change of the parameter (from the host, the editor or the effect) reaches every
// control as a dependent's update; the editor turns control edits into parameter edits.
namespace VSTGUI
{

class COptionMenu;

class ParameterChangeListener : public Steinberg::FObject
{
public:
    // A null parameter: the tag names none of the controller's parameters.
    ParameterChangeListener(Steinberg::Vst::EditController* editController,
                            Steinberg::Vst::Parameter* parameter, CControl* control);
    ~ParameterChangeListener() override;
    ParameterChangeListener(const ParameterChangeListener&) = delete;
    ParameterChangeListener& operator=(const ParameterChangeListener&) = delete;

    // The control shows the parameter's value from now on; each control is held once.
    void addControl(CControl* control);
    void removeControl(CControl* control);
    bool containsControl(const CControl* control) const;
    const std::vector<CControl*>& getControls() const { return controls; }

    // Every control shows the parameter's current value (nothing without a parameter).
    void update();
    // Every control shows this normalised value.
    void updateControlValue(Steinberg::Vst::ParamValue value);
    //---IDependent: the parameter changed
    void PLUGIN_API update(Steinberg::FUnknown* changedUnknown,
                           Steinberg::int32 message) SMTG_OVERRIDE;

    // The host hears of an edit gesture on the bound parameter.
    void beginEdit();
    void endEdit();

    Steinberg::Vst::Parameter* getParameter() const { return parameter; }
    // Only meaningful with a parameter.
    Steinberg::Vst::ParamID getParameterID() const;

    OBJ_METHODS(ParameterChangeListener, FObject)

private:
    void letGo();
    void showValue(CControl* control, Steinberg::Vst::ParamValue value);
    void fillMenu(COptionMenu* menu) const;
    std::string parameterText(Steinberg::Vst::ParamValue value) const;

    Steinberg::Vst::EditController* editController;
    Steinberg::IPtr<Steinberg::Vst::Parameter> parameter;
    std::vector<CControl*> controls; // each holds a reference
};

} // namespace VSTGUI
