#include "editor/vst3/vstgui_editor.h"

#include <cstring>

namespace Steinberg
{
namespace Vst
{

VSTGUIEditor::VSTGUIEditor(EditController* controller, ViewRect* size)
    : EditorView(controller, size)
    , timer(std::make_unique<VSTGUI::CVSTGUITimer>(this, static_cast<VSTGUI::uint32>(idleRate)))
{
}

VSTGUIEditor::~VSTGUIEditor() = default;

void VSTGUIEditor::setIdleRate(int32 millisec)
{
    idleRate = millisec;
    timer->setFireTime(static_cast<VSTGUI::uint32>(millisec));
}

tresult PLUGIN_API VSTGUIEditor::isPlatformTypeSupported(FIDString type)
{
    return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue
                                                                         : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::attached(void* parent, FIDString type)
{
    if (isPlatformTypeSupported(type) != kResultTrue)
        return kInvalidArgument;
    if (!open(parent, VSTGUI::PlatformType::kX11EmbedWindowID))
        return kResultFalse;
    timer->start();
    return EditorView::attached(parent, type);
}

tresult PLUGIN_API VSTGUIEditor::removed()
{
    timer->stop();
    close();
    return EditorView::removed();
}

tresult PLUGIN_API VSTGUIEditor::onSize(ViewRect* newSize)
{
    return newSize ? EditorView::onSize(newSize) : kInvalidArgument;
}

tresult PLUGIN_API VSTGUIEditor::checkSizeConstraint(ViewRect* rect)
{
    return rect ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API
VSTGUIEditor::setContentScaleFactor(IPlugViewContentScaleSupport::ScaleFactor factor)
{
    contentScaleFactor = factor;
    return kResultTrue;
}

VSTGUI::CMessageResult VSTGUIEditor::notify(VSTGUI::CBaseObject* /*sender*/,
                                            VSTGUI::IdStringPtr message)
{
    if (message == VSTGUI::CVSTGUITimer::kMsgTimer)
    {
        if (frame)
            frame->idle();
        return VSTGUI::kMessageNotified;
    }
    return VSTGUI::kMessageUnknown;
}

} // namespace Vst
} // namespace Steinberg
