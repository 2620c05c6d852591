#pragma once

#include "editor/vst3/vstgui_editor.h"

class CPlugIn;

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

// How an effect that draws its own editor reports the user's edits. Never deleted through this
// interface, so its destructor is protected and not virtual.
class CVSTParameterConnector
{
public:
    virtual void beginEdit(ParamID /*id*/) {}
    virtual void endEdit(ParamID /*id*/) {}
    virtual void performEdit(ParamID /*id*/, float /*value*/) {}

protected:
    ~CVSTParameterConnector() = default;
};

// The plug view of an effect that draws its own editor: an empty transparent frame that the effect
// fills, sized to the effect's answer. The view is also the effect's connector; every edit goes
// through the edit controller.
class COrvoCustomView : public CVSTParameterConnector, public VSTGUIEditor
{
public:
    COrvoCustomView(EditController* controller, ViewRect* size);
    ~COrvoCustomView() override;

    //---VSTGUIEditor
    bool open(void* parent, const VSTGUI::PlatformType& type) override;
    void close() override;
    // The effect may refuse to open its editor; the host still attaches the view, and removing it
    // tells the effect.
    bool attachesWhenOpenFails() const override { return true; }

    //---VSTGUIEditorInterface: every frame size the effect asks for is fine
    bool beforeSizeChange(const VSTGUI::CRect& newSize, const VSTGUI::CRect& oldSize) override;

    //---CVSTParameterConnector
    void beginEdit(ParamID id) override;
    void endEdit(ParamID id) override;
    // Sets the parameter (which tells the effect), then tells the host.
    void performEdit(ParamID id, float value) override;

    // Sends every parameter's current value to the effect (GUI message 13 per parameter ID).
    void sendParameterValues();

    CPlugIn* plugIn = nullptr; // not owned; set by the creator before the host sees the view

private:
    bool makeFrame();
    void releaseFrame();

    bool frameReferenced = false; // this view still holds a reference to `frame`
};

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
