#pragma once

#include "editor/toolkit/base_object.h"
#include "editor/toolkit/frame.h"
#include "editor/toolkit/timer.h"
#include "editor/toolkit/x11/run_loop.h"

#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <public.sdk/source/vst/vsteditcontroller.h>

#include <memory>

namespace VSTGUI
{
namespace X11
{
class X11FrameFactory;
class X11TimerDriver;
} // namespace X11
} // namespace VSTGUI

// The host's view of a toolkit editor: the VST3 plug-in view that opens a frame in the host's
// window, drives the editor's idle timer and closes everything when the host removes it.
//
// On Linux the host's run loop (Linux::IRunLoop, asked of the IPlugFrame given to setFrame)
// serves the frame's X connection and every timer; attached() fails cleanly without one. While
// attached, getPlatformFrameFactory() answers the X11 window factory: a frame made with this
// editor as its editor finds it by itself in CFrame::open (a subclass may also set it on its
// frame with setPlatformFrameFactory before opening). removed() closes the frame, unregisters
// everything from the run loop and leaves the view inert: later calls from the host are
// harmless, and the view can be attached again.
//
// No entry lets an exception out: it answers kOutOfMemory or kInternalError instead. An attach
// that fails half-way is undone; removed() tears everything down even when a step fails.
namespace Steinberg
{
namespace Vst
{

class VSTGUIEditor : public EditorView,
                     public VSTGUI::VSTGUIEditorInterface,
                     public VSTGUI::CBaseObject,
                     public IPlugViewContentScaleSupport
{
public:
    VSTGUIEditor(EditController* controller, ViewRect* size = nullptr);
    ~VSTGUIEditor() override;

    // The subclass makes its frame in `parent` (null: offscreen, for tests) and closes it.
    virtual bool open(void* parent, const VSTGUI::PlatformType& type) = 0;
    virtual void close() = 0;
    // True: attached() completes even when open() answers false (no idle timer, no resize), and
    // removed() still calls close(). False (the default): the attach fails and is undone.
    virtual bool attachesWhenOpenFails() const { return false; }

    // Milliseconds between idle timer messages (default 100); restarts a running timer.
    void setIdleRate(int32 millisec);
    int32 getIdleRate() const { return idleRate; }
    VSTGUI::CVSTGUITimer* getTimer() const { return timer.get(); }

    //---IPlugView
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) SMTG_OVERRIDE;
    tresult PLUGIN_API attached(void* parent, FIDString type) SMTG_OVERRIDE;
    tresult PLUGIN_API removed() SMTG_OVERRIDE;
    tresult PLUGIN_API onSize(ViewRect* newSize) SMTG_OVERRIDE;
    tresult PLUGIN_API canResize() SMTG_OVERRIDE { return kResultFalse; }
    tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) SMTG_OVERRIDE;
    tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) SMTG_OVERRIDE;
    tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) SMTG_OVERRIDE;

    //---IPlugViewContentScaleSupport: the editor has one size and draws at scale 1 only.
    tresult PLUGIN_API setContentScaleFactor(IPlugViewContentScaleSupport::ScaleFactor factor)
        SMTG_OVERRIDE;
    IPlugViewContentScaleSupport::ScaleFactor getContentScaleFactor() const
    {
        return contentScaleFactor;
    }

    //---VSTGUIEditorInterface: the X11 window factory while attached, else null.
    VSTGUI::IPlatformFrameFactory* getPlatformFrameFactory() const override;
    bool isAttachedToHost() const { return runLoop != nullptr; }

    //---CBaseObject: the idle timer lets the frame idle
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender,
                                  VSTGUI::IdStringPtr message) override;

    OBJ_METHODS(VSTGUIEditor, EditorView)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugViewContentScaleSupport)
    END_DEFINE_INTERFACES(EditorView)
    REFCOUNT_METHODS(EditorView)

protected:
    int32 idleRate = 100;
    IPlugViewContentScaleSupport::ScaleFactor contentScaleFactor = 1.f;
    std::unique_ptr<VSTGUI::CVSTGUITimer> timer;

private:
    tresult attachTo(void* parent, FIDString type);
    void undoAttach();
    void stopTimer();
    void releaseRunLoop();
    void adoptFrameSize();

    std::unique_ptr<VSTGUI::X11::IRunLoop> runLoop;
    std::unique_ptr<VSTGUI::X11::X11FrameFactory> platformFactory;
    std::unique_ptr<VSTGUI::X11::X11TimerDriver> timerDriver;
};

} // namespace Vst
} // namespace Steinberg
