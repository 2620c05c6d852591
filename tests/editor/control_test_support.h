/*
 * TestFrame sets a control's listener to its own RecordingListener, adds the control to a new
 * CFrame, opens the frame and paints once offscreen. Its helpers feed synthetic mouse, wheel and
 * key events through the frame's platform entry points, so capture and focus logic runs as it
 * would for a real window. The destructor closes the frame, and copying is deleted so no frame is
 * closed twice.
 */
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "editor/toolkit/control.h"
#include "editor/toolkit/frame.h"

// A listener that writes down every edit it hears of, and a frame with one control opened
// offscreen, driven through the frame's platform entry points.
namespace control_test
{

using namespace VSTGUI;

class RecordingListener : public IControlListener
{
public:
    // Values are written with %g, so 0.75 reads "value 0.75" and 0.3 reads "value 0.3".
    void valueChanged(CControl* control) override { events.push_back("value " + text(control)); }
    void controlBeginEdit(CControl*) override { events.push_back("begin"); }
    void controlEndEdit(CControl*) override { events.push_back("end"); }

    static std::string text(CControl* control)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(control->getValue()));
        return buffer;
    }

    std::vector<std::string> events;
};

// Answers a fixed knob mode.
class KnobModeEditor : public VSTGUIEditorInterface
{
public:
    // The mode passed in is the only value getKnobMode ever returns.
    explicit KnobModeEditor(int32 mode) : mode(mode) {}
    int32 getKnobMode() const override { return mode; }

private:
    int32 mode;
};

struct TestFrame
{
    explicit TestFrame(CControl* control, CRect frameSize = CRect(0, 0, 200, 200),
                       VSTGUIEditorInterface* editor = nullptr)
        : frame(new CFrame(frameSize, editor))
        , control(control)
    {
        // The listener is set before the control joins the frame, so the listener hears every
        // event from the opening on.
        control->setListener(&listener);
        frame->addView(control);
        frame->open(nullptr);
        frame->paintOffscreen();
    }
    // Closing the frame here ends it even when a test has already removed the control.
    ~TestFrame() { frame->close(); }
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;

    CMouseEventResult down(CCoord x, CCoord y, uint32 buttons = kLButton)
    {
        CPoint where(x, y);
        return frame->platformOnMouseDown(where, CButtonState(buttons));
    }
    CMouseEventResult move(CCoord x, CCoord y, uint32 buttons = kLButton)
    {
        CPoint where(x, y);
        return frame->platformOnMouseMoved(where, CButtonState(buttons));
    }
    CMouseEventResult up(CCoord x, CCoord y, uint32 buttons = kLButton)
    {
        CPoint where(x, y);
        return frame->platformOnMouseUp(where, CButtonState(buttons));
    }
    bool wheel(CCoord x, CCoord y, float distance, uint32 buttons = 0)
    {
        return frame->platformOnMouseWheel(CPoint(x, y), distance, CButtonState(buttons));
    }
    bool key(uint8 virt, uint8 modifier = 0, int32 character = 0)
    {
        // Only the three fields set here are filled in before the code is passed to the frame.
        VstKeyCode code;
        code.virt = virt;
        code.modifier = modifier;
        code.character = character;
        return frame->platformOnKeyDown(code);
    }
    // Paints what was invalidated; answers whether anything was.
    bool paint()
    {
        frame->idle();
        // The invalid area is read after idle and before painting, so the answer reflects what was
        // pending at that moment.
        const bool anything = !frame->getInvalidArea().isEmpty();
        frame->paintOffscreen();
        return anything;
    }
    COffscreenContext* surface() const { return frame->getOffscreenContext(); }

    RecordingListener listener;
    CFrame* frame;
    CControl* control;
};

using Events = std::vector<std::string>;

} // namespace control_test
