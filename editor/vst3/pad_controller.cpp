/*
 * Ties one XY pad to two edit-controller parameters in both directions. The constructor references
 * both parameters and registers as their dependent, and the destructor undoes both steps.
 * verifyView adopts each CXYPad it is handed and makes this controller its listener. Pad gestures
 * become one group edit of both IDs, and parameter changes arriving through update are packed back
 * into the pad's single value.
 */
#include "editor/vst3/pad_controller.h"

namespace VSTGUI
{

using Steinberg::kResultTrue;

PadController::PadController(IController* baseController,
                             Steinberg::Vst::EditController* editController,
                             Steinberg::Vst::Parameter* xParam, Steinberg::Vst::Parameter* yParam)
    : DelegationController(baseController)
    , editController(editController)
    , xParam(xParam)
    , yParam(yParam)
{
    xParam->addRef();
    yParam->addRef();
    xParam->addDependent(this);
    yParam->addDependent(this);
}

PadController::~PadController()
{
    // Dependents are removed before the references are dropped, so both parameters are still alive
    // when they are told to forget this controller.
    xParam->removeDependent(this);
    yParam->removeDependent(this);
    xParam->release();
    yParam->release();
    if (padControl && padControl->getListener() == this)
        padControl->setListener(nullptr); // the pad may outlive its controller
}

CView* PadController::verifyView(CView* view, const UIAttributes& attributes,
                                 const IUIDescription* description)
{
    if (auto* pad = dynamic_cast<CXYPad*>(view))
    {
        // An earlier pad is detached only if it still reports here, so a listener someone else set
        // on it stays.
        if (padControl && padControl->getListener() == this)
            padControl->setListener(nullptr);
        padControl = pad;
        pad->setListener(this);
        updatePadValue();
    }
    return DelegationController::verifyView(view, attributes, description);
}

void PadController::valueChanged(CControl* control)
{
    if (control != padControl.get())
    {
        DelegationController::valueChanged(control);
        return;
    }
    float x = 0.f;
    float y = 0.f;
    // The pad keeps x and y packed in one float; calculateXY splits it back into two normalised
    // values.
    CXYPad::calculateXY(control->getValue(), x, y);
    // performEdit sends what the parameter holds after the set, which may differ from x if the
    // parameter adjusts the value; a refused set sends nothing.
    if (editController->setParamNormalized(xID(), x) == kResultTrue)
        editController->performEdit(xID(), editController->getParamNormalized(xID()));
    if (editController->setParamNormalized(yID(), y) == kResultTrue)
        editController->performEdit(yID(), editController->getParamNormalized(yID()));
}

void PadController::controlBeginEdit(CControl* control)
{
    if (control != padControl.get())
    {
        DelegationController::controlBeginEdit(control);
        return;
    }
    // Wrapping both gestures in one group edit lets the host treat the drag as one change;
    // controlEndEdit closes them again.
    editController->startGroupEdit();
    editController->beginEdit(xID());
    editController->beginEdit(yID());
}

void PadController::controlEndEdit(CControl* control)
{
    if (control != padControl.get())
    {
        DelegationController::controlEndEdit(control);
        return;
    }
    editController->endEdit(xID());
    editController->endEdit(yID());
    editController->finishGroupEdit();
}

void PLUGIN_API PadController::update(Steinberg::FUnknown* /*changedUnknown*/,
                                      Steinberg::int32 message)
{
    if (message == IDependent::kChanged)
        updatePadValue();
}

void PadController::updatePadValue()
{
    if (!padControl)
        return;
    const float x = static_cast<float>(xParam->getNormalized());
    const float y = static_cast<float>(yParam->getNormalized());
    // calculateValue is the reverse of the calculateXY split in valueChanged; invalid then
    // schedules the redraw.
    padControl->setValue(CXYPad::calculateValue(x, y));
    padControl->invalid();
}

} // namespace VSTGUI
