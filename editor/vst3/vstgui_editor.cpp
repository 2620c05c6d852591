#include "editor/vst3/vstgui_editor.h"

#include <cmath>
#include <cstring>

#include "editor/toolkit/x11/x11_frame_factory.h"
#include "editor/toolkit/x11/x11_timer_driver.h"
#include "editor/vst3/run_loop_bridge.h"
#include "vst3_plugin_base/caught_exception.h"

namespace Steinberg
{
namespace Vst
{

namespace
{

// Host key codes (the VST3 virtual key numbers) as the toolkit's keys.
struct HostKeyRow
{
    int16 hostCode;
    VSTGUI::uint8 virt;
};

constexpr HostKeyRow kHostKeys[] = {
    {1, VSTGUI::VKEY_BACK},   {2, VSTGUI::VKEY_TAB},     {4, VSTGUI::VKEY_RETURN},
    {6, VSTGUI::VKEY_ESCAPE}, {9, VSTGUI::VKEY_END},     {10, VSTGUI::VKEY_HOME},
    {11, VSTGUI::VKEY_LEFT},  {12, VSTGUI::VKEY_UP},     {13, VSTGUI::VKEY_RIGHT},
    {14, VSTGUI::VKEY_DOWN},  {15, VSTGUI::VKEY_PAGEUP}, {16, VSTGUI::VKEY_PAGEDOWN},
    {19, VSTGUI::VKEY_ENTER}, {22, VSTGUI::VKEY_DELETE}};
constexpr int16 kHostKeySpace = 7;

VSTGUI::VstKeyCode keyCodeOfHostKey(char16 key, int16 keyCode, int16 modifiers)
{
    VSTGUI::VstKeyCode code;
    for (const HostKeyRow& row : kHostKeys)
        if (row.hostCode == keyCode)
            code.virt = row.virt;
    if (code.virt == VSTGUI::VKEY_NONE)
        code.character = keyCode == kHostKeySpace ? ' ' : static_cast<VSTGUI::int32>(key);
    // Shift, Alternate, Command, Control: the same bits in both.
    code.modifier = static_cast<VSTGUI::uint8>(modifiers & 0x0F);
    return code;
}

} // namespace

VSTGUIEditor::VSTGUIEditor(EditController* controller, ViewRect* size)
    : EditorView(controller, size)
    , timer(std::make_unique<VSTGUI::CVSTGUITimer>(this, static_cast<VSTGUI::uint32>(idleRate)))
{
}

VSTGUIEditor::~VSTGUIEditor()
{
    // A host that never called removed(): the timer stops and the handlers go inert, so no
    // later run-loop call reaches this object.
    stopTimer();
    releaseRunLoop();
}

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
    if (isPlatformTypeSupported(type) != kResultTrue || !parent)
        return kInvalidArgument;
    if (runLoop)
        return kResultFalse; // already attached
    try
    {
        return attachTo(parent, type);
    }
    catch (...)
    {
        // What the attach did is taken back, so that a later attached() starts afresh.
        const tresult result = Tarnwick::resultOfCaughtException();
        undoAttach();
        return result;
    }
}

tresult VSTGUIEditor::attachTo(void* parent, FIDString type)
{
    FUnknownPtr<Linux::IRunLoop> hostRunLoop(plugFrame);
    if (!hostRunLoop)
        return kResultFalse;
    runLoop = std::make_unique<RunLoopBridge>(hostRunLoop);
    platformFactory = std::make_unique<VSTGUI::X11::X11FrameFactory>(runLoop.get());
    timerDriver = std::make_unique<VSTGUI::X11::X11TimerDriver>(runLoop.get());
    if (!open(parent, VSTGUI::PlatformType::kX11EmbedWindowID))
    {
        if (attachesWhenOpenFails())
            return EditorView::attached(parent, type);
        releaseRunLoop();
        return kResultFalse;
    }
    timer->setDriver(timerDriver.get());
    timer->start();
    adoptFrameSize();
    return EditorView::attached(parent, type);
}

void VSTGUIEditor::undoAttach()
{
    stopTimer();
    // A second failure while undoing cannot be answered: the first one is.
    Tarnwick::guarded([this] { close(); }, [] {});
    // Still set after close(): the base was told of the attach, and now of its end.
    if (systemWindow)
        Tarnwick::guarded([this] { EditorView::removed(); }, [] {});
    releaseRunLoop();
}

void VSTGUIEditor::stopTimer()
{
    timer->stop();
    timer->setDriver(nullptr);
}

void VSTGUIEditor::adoptFrameSize()
{
    // A frame that sized itself while opening (an editor whose content decides its size) is
    // the view's size from now on; the host is asked to follow.
    if (!frame)
        return;
    const VSTGUI::CRect& size = frame->getViewSize();
    const auto width = static_cast<int32>(size.getWidth());
    const auto height = static_cast<int32>(size.getHeight());
    if (width == rect.getWidth() && height == rect.getHeight())
        return;
    ViewRect wanted(rect.left, rect.top, rect.left + width, rect.top + height);
    rect = wanted;
    if (plugFrame)
        plugFrame->resizeView(this, &wanted);
}

tresult PLUGIN_API VSTGUIEditor::removed()
{
    if (!runLoop)
        return kResultFalse; // not attached: nothing to take back
    // The host takes the view away whatever is answered: every step runs, and the first
    // failure is the answer.
    stopTimer();
    const tresult closed = Tarnwick::resultOfGuardedCall(
        [this]
        {
            close();
            return kResultOk;
        });
    releaseRunLoop();
    const tresult result = Tarnwick::resultOfGuardedCall([this] { return EditorView::removed(); });
    return closed == kResultOk ? result : closed;
}

void VSTGUIEditor::releaseRunLoop()
{
    timerDriver.reset();
    platformFactory.reset();
    runLoop.reset();
}

VSTGUI::IPlatformFrameFactory* VSTGUIEditor::getPlatformFrameFactory() const
{
    return platformFactory.get();
}

tresult PLUGIN_API VSTGUIEditor::onSize(ViewRect* newSize)
try
{
    if (!newSize)
        return kInvalidArgument;
    // One size only: the host learns it from getSize and checkSizeConstraint.
    return newSize->getWidth() == rect.getWidth() && newSize->getHeight() == rect.getHeight()
               ? EditorView::onSize(newSize)
               : kResultFalse;
}
catch (...)
{
    return Tarnwick::resultOfCaughtException();
}

tresult PLUGIN_API VSTGUIEditor::checkSizeConstraint(ViewRect* constrained)
{
    if (!constrained)
        return kInvalidArgument;
    constrained->right = constrained->left + rect.getWidth();
    constrained->bottom = constrained->top + rect.getHeight();
    return kResultTrue;
}

tresult PLUGIN_API VSTGUIEditor::onKeyDown(char16 key, int16 keyCode, int16 modifiers)
try
{
    if (!frame || !runLoop)
        return kResultFalse;
    VSTGUI::VstKeyCode code = keyCodeOfHostKey(key, keyCode, modifiers);
    return frame->platformOnKeyDown(code) ? kResultTrue : kResultFalse;
}
catch (...)
{
    return Tarnwick::resultOfCaughtException();
}

tresult PLUGIN_API VSTGUIEditor::onKeyUp(char16 key, int16 keyCode, int16 modifiers)
try
{
    if (!frame || !runLoop)
        return kResultFalse;
    VSTGUI::VstKeyCode code = keyCodeOfHostKey(key, keyCode, modifiers);
    return frame->platformOnKeyUp(code) ? kResultTrue : kResultFalse;
}
catch (...)
{
    return Tarnwick::resultOfCaughtException();
}

tresult PLUGIN_API
VSTGUIEditor::setContentScaleFactor(IPlugViewContentScaleSupport::ScaleFactor factor)
{
    if (!(factor > 0.f) || !std::isfinite(factor))
        return kInvalidArgument;
    // Declined unless 1: the host then keeps the editor at its one size, unscaled.
    return factor == 1.f ? kResultTrue : kResultFalse;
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
