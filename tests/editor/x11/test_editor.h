#pragma once

#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <public.sdk/source/vst/vsteditcontroller.h>

#include <chrono>
#include <string>
#include <vector>

#include "editor/toolkit/buttons.h"
#include "editor/toolkit/text_edit.h"
#include "editor/vst3/vstgui_editor.h"

// A small editor of the real view class: a units edit (tag 1, typed number / 10), an on/off
// button (tag 2), a knob (3), a slider (4), a segment button (5) and an XY pad (6), whose edits go
// to the controller's component handler, and a spy handler.
namespace x11_test
{

using namespace Steinberg;

class SpyComponentHandler : public FObject, public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit(Vst::ParamID) SMTG_OVERRIDE { return kResultOk; }
    tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue value) SMTG_OVERRIDE;
    tresult PLUGIN_API endEdit(Vst::ParamID) SMTG_OVERRIDE { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32) SMTG_OVERRIDE { return kResultOk; }

    std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> edits;

    OBJ_METHODS(SpyComponentHandler, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Vst::IComponentHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

// One of the editor's controls other than the field, and a drag that moves it.
struct ControlDrag
{
    const char* name;
    VSTGUI::CRect rect;
    int dragX;
    int dragY;
};

class TestEditor : public Vst::VSTGUIEditor, public VSTGUI::IControlListener
{
public:
    static constexpr int kWidth = 890;
    static constexpr int kHeight = 564;
    static const VSTGUI::CRect kEditRect;
    static const VSTGUI::CRect kButtonRect;
    static const VSTGUI::CRect kKnobRect;
    static const VSTGUI::CRect kSliderRect;
    static const VSTGUI::CRect kSegmentRect;
    static const VSTGUI::CRect kPadRect;

    explicit TestEditor(Vst::EditController* controller);

    bool open(void* parent, const VSTGUI::PlatformType& type) override;
    void close() override;
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender,
                                  VSTGUI::IdStringPtr message) override;
    void valueChanged(VSTGUI::CControl* control) override;
    // The units edit, once the frame is open.
    VSTGUI::CTextEdit* textEdit() const;

    std::vector<std::chrono::steady_clock::time_point> ticks;
    int opens = 0;
    VSTGUI::CPoint frameSizeOnOpen{kWidth, kHeight};
};

// The knob, the slider, the segment button and the pad.
extern const ControlDrag kControlDrags[4];

} // namespace x11_test
