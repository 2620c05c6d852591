/*
 * The view hosts an editor that the effect draws itself. open builds an empty transparent frame,
 * sends the effect an open message with the parent window and this view as editor and connector,
 * pushes every parameter value, and sizes the frame to the effect's reply. close sends the
 * matching close message and releases the frame. Edits come back through the connector methods to
 * the edit controller. frameReferenced tracks whether this view still owns a reference to the
 * frame.
 */
#include "editor/orvo_custom_view.h"

#include "framework/messages.h"
#include "framework/plugin.h"
#include "vst3_plugin_base/module_entry.h"

#include <new>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

COrvoCustomView::COrvoCustomView(EditController* controller, ViewRect* size)
    : VSTGUIEditor(controller, size)
{
}

COrvoCustomView::~COrvoCustomView()
{
    releaseFrame(); // a view opened without a close before its release
}

bool COrvoCustomView::open(void* parent, const VSTGUI::PlatformType& type)
{
    // The frame is made before plugIn is checked, so a failed open can leave a frame behind;
    // close, the next makeFrame or the destructor releases it.
    if (!makeFrame() || !plugIn)
        return false;
    // Kept so that close can name the same parent window in its close message.
    systemWindow = parent;

    GuiMessage message{};
    message.code = kGuiOpenOwnEditor;
    message.parentWindow = parent;
    // The explicit casts to the base classes give the effect the correct subobject addresses of
    // this multiply inherited view.
    message.editorView = static_cast<VSTGUIEditor*>(this);
    message.platformType = static_cast<int32>(type);
    message.moduleHandle = getModuleHandle();
    message.parameterConnector = static_cast<CVSTParameterConnector*>(this);
    if (!plugIn->handleGuiMessage(&message))
        return false;

    // Values are pushed only after the effect has accepted the open message.
    sendParameterValues();
    // The effect fills replyWidth and replyHeight while it handles the open message.
    frame->setSize(message.replyWidth, message.replyHeight);
    return true;
}

void COrvoCustomView::close()
{
    if (plugIn)
    {
        GuiMessage message{};
        message.code = kGuiCloseOwnEditor;
        message.parentWindow = systemWindow;
        message.moduleHandle = getModuleHandle();
        plugIn->handleGuiMessage(&message);
        // The window is cleared only when a close message was actually sent.
        systemWindow = nullptr;
    }
    releaseFrame();
}

bool COrvoCustomView::beforeSizeChange(const VSTGUI::CRect& /*newSize*/,
                                       const VSTGUI::CRect& /*oldSize*/)
{
    return true;
}

void COrvoCustomView::beginEdit(ParamID id)
{
    if (controller)
        controller->beginEdit(id);
}

void COrvoCustomView::endEdit(ParamID id)
{
    if (controller)
        controller->endEdit(id);
}

void COrvoCustomView::performEdit(ParamID id, float value)
{
    if (!controller)
        return;
    // The float is widened to the controller's double ParamValue.
    const ParamValue normalized = value;
    static_cast<IEditController*>(controller)->setParamNormalized(id, normalized);
    controller->performEdit(id, normalized);
}

void COrvoCustomView::sendParameterValues()
{
    if (!plugIn || !controller)
        return;
    // The count is asked again after every message; an index that names no parameter sends 0.
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        GuiMessage message{};
        message.code = kGuiParameterChanged;
        message.parameterIndex = i;
        // The loop index serves both as the message's parameterIndex and as the ParamID that is
        // queried.
        message.normalizedValue = controller->getParamNormalized(static_cast<ParamID>(i));
        plugIn->handleGuiMessage(&message);
    }
}

bool COrvoCustomView::makeFrame()
{
    releaseFrame(); // a second open without a close must not leak the first frame
    // With nothrow, a failed allocation gives null instead of throwing. The frame starts at zero
    // size until open applies the effect's reply.
    frame = new (std::nothrow) VSTGUI::CFrame(VSTGUI::CRect(0, 0, 0, 0), this);
    if (!frame)
        return false;
    // A new CBaseObject starts with one reference, and that reference belongs to this view.
    frameReferenced = true;
    frame->setTransparency(true);
    frame->enableTooltips(true);
    return true;
}

void COrvoCustomView::releaseFrame()
{
    if (!frame || !frameReferenced)
        return;
    frameReferenced = false;
    // When this view holds the only reference, the frame is closed and the pointer is dropped.
    if (frame->getNbReference() == 1)
    {
        frame->close();
        frame = nullptr;
    }
    else
    {
        frame->forget(); // another holder keeps it alive; the pointer stays for getFrame
    }
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
