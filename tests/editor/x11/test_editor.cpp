/*
 * Builds a six-control editor on a real frame. Control changes reach this object as control
 * listener, which forwards each control's tag and value to the controller's performEdit. A spy
 * component handler records those edits in order. Timer notifications are timestamped in ticks
 * before being passed on to the base editor. frameSizeOnOpen and opens let tests set the frame
 * size and count successful opens.
 */
#include "test_editor.h"

#include <cstdlib>

#include "editor/toolkit/knob.h"
#include "editor/toolkit/segment_button.h"
#include "editor/toolkit/slider.h"
#include "editor/toolkit/xy_pad.h"

namespace x11_test
{

using namespace VSTGUI;

// Records every edit in arrival order and always succeeds, so tests can inspect the exact
// sequence.
tresult PLUGIN_API SpyComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue value)
{
    edits.emplace_back(id, value);
    return kResultOk;
}

// Frame coordinates; tests click at small offsets inside these rectangles.
const CRect TestEditor::kEditRect(100, 100, 200, 120);
const CRect TestEditor::kButtonRect(300, 100, 340, 140);
const CRect TestEditor::kKnobRect(400, 100, 440, 140);
const CRect TestEditor::kSliderRect(500, 100, 640, 120);
const CRect TestEditor::kSegmentRect(100, 200, 300, 230);
const CRect TestEditor::kPadRect(400, 200, 500, 300);

// Pixel offsets of each drag: the knob is dragged 40 up, the slider 60 right, the segment button
// 120 right and the pad 40 right and 40 down.
const ControlDrag kControlDrags[4] = {
    {"knob", TestEditor::kKnobRect, 0, -40},
    {"slider", TestEditor::kSliderRect, 60, 0},
    {"segment button", TestEditor::kSegmentRect, 120, 0},
    {"xy pad", TestEditor::kPadRect, 40, 40},
};

namespace
{
// The rect is copied by the view's constructor: a temporary serves.
ViewRect* addressOf(ViewRect&& rect)
{
    // The temporary lives until the end of the full expression in the member initializer, which
    // covers the base constructor call.
    return &rect;
}
} // namespace

TestEditor::TestEditor(Vst::EditController* controller)
    : VSTGUIEditor(controller, addressOf(ViewRect(0, 0, kWidth, kHeight)))
{
    // The X11 tests look for this 50 ms interval among the run loop's timers.
    setIdleRate(50);
}

CTextEdit* TestEditor::textEdit() const
{
    // The frame check in the loop condition makes this return nullptr before open; only direct
    // children of the frame are searched, and the first text edit found is returned.
    for (int32 i = 0; frame && i < frame->getNbViews(); ++i)
    {
        if (auto* view = dynamic_cast<CTextEdit*>(frame->getView(i)))
            return view;
    }
    return nullptr;
}

bool TestEditor::open(void* parent, const PlatformType& type)
{
    // frameSizeOnOpen defaults to the fixed view size; a test changes it to see the view size
    // follow the frame.
    frame = new CFrame(CRect(0, 0, frameSizeOnOpen.x, frameSizeOnOpen.y), this);
    frame->setBackgroundColor(CColor(40, 90, 160, 255));
    auto* edit = new CTextEdit(kEditRect, this, 1, "0");
    edit->setBackColor(CColor(250, 250, 250, 255));
    // The typed number is divided by 10, so "3" gives 0.3 and "5" gives 0.5; the conversion fails
    // when strtof consumes no characters.
    edit->setStringToValueFunction(
        [](const std::string& text, float& value)
        {
            char* end = nullptr;
            value = std::strtof(text.c_str(), &end) / 10.f;
            return end != text.c_str();
        });
    frame->addView(edit);
    // Tags 2 to 6 become the parameter ids that valueChanged reports.
    frame->addView(new COnOffButton(kButtonRect, this, 2));
    frame->addView(new CKnob(kKnobRect, this, 3, nullptr));
    // The slider's handle range runs across the full width of its rectangle.
    frame->addView(new CHorizontalSlider(kSliderRect, this, 4, static_cast<int32>(kSliderRect.left),
                                         static_cast<int32>(kSliderRect.right), nullptr, nullptr));
    auto* segments = new CSegmentButton(kSegmentRect, this, 5);
    for (const char* name : {"one", "two", "three"})
        segments->addSegment({name, CRect()});
    frame->addView(segments);
    auto* pad = new CXYPad(kPadRect);
    pad->setListener(this);
    pad->setTag(6);
    frame->addView(pad);
    // On failure the frame is released and cleared, and opens is not incremented.
    if (!frame->open(parent, type))
    {
        frame->forget();
        frame = nullptr;
        return false;
    }
    ++opens;
    return true;
}

void TestEditor::close()
{
    // Tolerates a close without an open; the frame pointer is cleared either way.
    if (frame)
        frame->close();
    frame = nullptr;
}

CMessageResult TestEditor::notify(CBaseObject* sender, IdStringPtr message)
{
    // IdStringPtr values are compared as pointers, so this matches only the timer's own message
    // constant; the notification is still passed on so idle handling runs.
    if (message == CVSTGUITimer::kMsgTimer)
        ticks.push_back(std::chrono::steady_clock::now());
    return VSTGUIEditor::notify(sender, message);
}

void TestEditor::valueChanged(CControl* control)
{
    // Edits are dropped when the editor has no controller.
    if (controller)
        controller->performEdit(static_cast<Vst::ParamID>(control->getTag()), control->getValue());
}

} // namespace x11_test
