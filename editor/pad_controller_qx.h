#pragma once

#include "editor/vst3/pad_controller.h"

// The framework's pad controller: it unpacks the pad's point itself and tells the host each
// value before it sets the parameter.
namespace VSTGUI
{

class CPadControllerQX : public PadController
{
public:
    CPadControllerQX(IController* baseController, Steinberg::Vst::EditController* editController,
                     Steinberg::Vst::Parameter* xParam, Steinberg::Vst::Parameter* yParam);
    ~CPadControllerQX() override;

    void valueChanged(CControl* control) override;
};

} // namespace VSTGUI
