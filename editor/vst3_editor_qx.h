#pragma once

#include "editor/vst3/vst3_editor.h"
#include "framework/control_list.h"

class CPlugIn;

// The framework's skinned editor: a 50 ms tick that pings the effect and redraws the whole
// frame, the effect's knob mode, every size change accepted, and control edits that also push
// the effect's linked controls to the host.
namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

class VST3EditorQX : public VSTGUI::VST3Editor
{
public:
    enum KnobModeSetting : int32
    {
        kKnobModeCircular = 0,
        kKnobModeRelativeCircular = 1,
        kKnobModeLinear = 2,
        kKnobModeFollowHost = 3
    };

    VST3EditorQX(EditController* controller, VSTGUI::UTF8StringPtr templateName,
                 VSTGUI::UTF8StringPtr xmlFile);
    ~VST3EditorQX() override;

    // Keeps the effect (not owned) and a copy of each of its control records, in list order.
    void copyControlList(CPlugIn* plugIn);
    // Asks the effect which other controls this change moves and sets each of them.
    void updateLinkedControls(int32 controlID, float plainValue, bool fromState);

    int32 getKnobMode() const override;
    bool beforeSizeChange(const VSTGUI::CRect& newSize, const VSTGUI::CRect& oldSize) override;
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender,
                                  VSTGUI::IdStringPtr message) override;
    void valueChanged(VSTGUI::CControl* control) override;

    // The description's bitmap of that name, and the name of a bitmap of it.
    VSTGUI::CBitmap* getBitmap(VSTGUI::UTF8StringPtr name) const;
    VSTGUI::UTF8StringPtr lookupBitmapName(const VSTGUI::CBitmap* bitmap) const;

    CControlList controlListCopy;
    int32 knobMode = kKnobModeFollowHost;
    CPlugIn* plugIn = nullptr;

private:
    // False when typed text was refused: nothing reached the host.
    bool applyToParameter(VSTGUI::CControl* control);
    void askForLinkedControls(VSTGUI::CControl* control);
};

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
