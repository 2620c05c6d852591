/*
 * Splits the pad's single value into two parameters and reports each one to the controller.
 */
#include "editor/pad_controller_qx.h"

#include <cmath>

namespace VSTGUI
{

CPadControllerQX::CPadControllerQX(IController* baseController,
                                   Steinberg::Vst::EditController* editController,
                                   Steinberg::Vst::Parameter* xParam,
                                   Steinberg::Vst::Parameter* yParam)
    : PadController(baseController, editController, xParam, yParam)
{
}

CPadControllerQX::~CPadControllerQX() = default;

void CPadControllerQX::valueChanged(CControl* control)
{
    if (control != padControl.get())
    {
        DelegationController::valueChanged(control);
        return;
    }
    // x holds three decimals; y is the rest scaled up by 10^4, also to three decimals.
    const float v = control->getValue();
    // Worked example: with v = 0.123 + 0.0000457, x = floor(123.0457 + 0.5) * 0.001 = 0.123.
    const float x = std::floor(v * 1000.f + 0.5f) * 0.001f;
    Steinberg::Vst::IEditController* face = editController;
    editController->performEdit(xID(), x);
    face->setParamNormalized(xID(), x);
    // Continuing the example: (v - x) * 10^7 is about 457, so y = 457 * 0.001 = 0.457.
    const float y = std::floor((v - x) * 10000000.f + 0.5f) * 0.001f;
    editController->performEdit(yID(), y);
    face->setParamNormalized(yID(), y);
}

} // namespace VSTGUI
