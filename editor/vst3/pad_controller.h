#pragma once

#include "editor/toolkit/delegation_controller.h"
#include "editor/toolkit/xy_pad.h"

#include <base/source/fobject.h>
#include <public.sdk/source/vst/vsteditcontroller.h>
#include <public.sdk/source/vst/vstparameters.h>

// Binds the last XY pad built beneath it to two host parameters: a drag edits both in one group
// edit, and a change of either parameter from elsewhere moves the pad. Every other control's
// events go on to the parent controller.
namespace VSTGUI
{

class PadController : public DelegationController, public Steinberg::FObject
{
public:
    // Registers with both parameters (which it keeps alive) until it is destroyed.
    PadController(IController* baseController, Steinberg::Vst::EditController* editController,
                  Steinberg::Vst::Parameter* xParam, Steinberg::Vst::Parameter* yParam);
    ~PadController() override;

    //---IController
    CView* verifyView(CView* view, const UIAttributes& attributes,
                      const IUIDescription* description) override;
    // The pad's point: each parameter is set, and the host told its value when the set took.
    void valueChanged(CControl* control) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;

    //---FObject: a parameter changed
    void PLUGIN_API update(Steinberg::FUnknown* changedUnknown, Steinberg::int32 message) override;

    CXYPad* getPadControl() const { return padControl; }
    Steinberg::Vst::Parameter* getXParameter() const { return xParam; }
    Steinberg::Vst::Parameter* getYParameter() const { return yParam; }

    OBJ_METHODS(PadController, FObject)

protected:
    // The pad shows both parameters' values, packed.
    void updatePadValue();
    Steinberg::Vst::ParamID xID() const { return xParam->getInfo().id; }
    Steinberg::Vst::ParamID yID() const { return yParam->getInfo().id; }

    Steinberg::Vst::EditController* editController;
    Steinberg::Vst::Parameter* xParam;
    Steinberg::Vst::Parameter* yParam;
    SharedPointer<CXYPad> padControl;
};

} // namespace VSTGUI
