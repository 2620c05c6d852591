#pragma once

#include "editor/toolkit/base_object.h"
#include "editor/toolkit/frame.h"
#include "editor/toolkit/timer.h"

#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <public.sdk/source/vst/vsteditcontroller.h>

#include <memory>

// The host's view of a toolkit editor: the VST3 plug-in view that opens a frame in the host's
// window, drives the editor's idle timer and closes everything when the host removes it.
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

    //---IPlugViewContentScaleSupport
    tresult PLUGIN_API setContentScaleFactor(IPlugViewContentScaleSupport::ScaleFactor factor)
        SMTG_OVERRIDE;
    IPlugViewContentScaleSupport::ScaleFactor getContentScaleFactor() const
    {
        return contentScaleFactor;
    }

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
};

} // namespace Vst
} // namespace Steinberg
