#include "test_editor.h"

#include <cstdlib>

namespace x11_test
{

using namespace VSTGUI;

tresult PLUGIN_API SpyComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue value)
{
    edits.emplace_back(id, value);
    return kResultOk;
}

const CRect TestEditor::kEditRect(100, 100, 200, 120);
const CRect TestEditor::kButtonRect(300, 100, 340, 140);

namespace
{
// The rect is copied by the view's constructor: a temporary serves.
ViewRect* addressOf(ViewRect&& rect)
{
    return &rect;
}
} // namespace

TestEditor::TestEditor(Vst::EditController* controller)
    : VSTGUIEditor(controller, addressOf(ViewRect(0, 0, kWidth, kHeight)))
{
    setIdleRate(50);
}

CTextEdit* TestEditor::textEdit() const
{
    for (int32 i = 0; frame && i < frame->getNbViews(); ++i)
    {
        if (auto* view = dynamic_cast<CTextEdit*>(frame->getView(i)))
            return view;
    }
    return nullptr;
}

bool TestEditor::open(void* parent, const PlatformType& type)
{
    frame = new CFrame(CRect(0, 0, frameSizeOnOpen.x, frameSizeOnOpen.y), this);
    frame->setBackgroundColor(CColor(40, 90, 160, 255));
    auto* edit = new CTextEdit(kEditRect, this, 1, "0");
    edit->setBackColor(CColor(250, 250, 250, 255));
    edit->setStringToValueFunction(
        [](const std::string& text, float& value)
        {
            char* end = nullptr;
            value = std::strtof(text.c_str(), &end) / 10.f;
            return end != text.c_str();
        });
    frame->addView(edit);
    frame->addView(new COnOffButton(kButtonRect, this, 2));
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
    if (frame)
        frame->close();
    frame = nullptr;
}

CMessageResult TestEditor::notify(CBaseObject* sender, IdStringPtr message)
{
    if (message == CVSTGUITimer::kMsgTimer)
        ticks.push_back(std::chrono::steady_clock::now());
    return VSTGUIEditor::notify(sender, message);
}

void TestEditor::valueChanged(CControl* control)
{
    if (controller)
        controller->performEdit(static_cast<Vst::ParamID>(control->getTag()), control->getValue());
}

} // namespace x11_test
