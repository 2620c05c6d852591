// The editor's creation and the news of its opening and closing for the effect.
#include "wrapper/processor.h"

#include "editor/orvo_custom_view.h"
#include "editor/vst3_editor_qx.h"
#include "framework/plugin.h"

#include <cstring>
#include <new>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

namespace
{

// What codes 0 and 1 set in the shared record; every other field keeps what it held.
void prepareLifeMessage(GuiMessage& message, int32_t code)
{
    message.customViewName = "";
    message.reservedText = "";
    message.editorView = nullptr;
    message.controlListener = nullptr;
    message.replyHandled = false;
    message.code = code;
}

} // namespace

IPlugView* PLUGIN_API Processor::createView(FIDString name)
try
{
    if (!product)
        return nullptr;
    if (!name || std::strcmp(name, "editor") != 0)
        return nullptr;
    if (!product->hasEditor)
        return nullptr;

    GuiMessage query;
    query.code = kGuiQueryOwnEditor;
    query.replyHandled = false;
    product->handleGuiMessage(&query);
    if (query.replyHandled)
    {
        ViewRect size(0, 0, 100, 100);
        auto* view = new (std::nothrow) COrvoCustomView(this, &size);
        if (view)
            view->plugIn = product;
        return view;
    }

    auto* editor = new (std::nothrow) VST3EditorQX(this, "Editor", "orvo.uidesc");
    if (!editor)
        return nullptr;
    editor->knobMode = product->knobMode();
    editor->copyControlList(product);
    return editor;
}
catch (...)
{
    caughtException();
    return nullptr;
}

void Processor::didOpen(VSTGUI::VST3Editor* editor)
{
    if (!product || !editor)
        return;
    prepareLifeMessage(guiMessage, kGuiEditorOpened);
    product->handleGuiMessage(&guiMessage);
}

void Processor::willClose(VSTGUI::VST3Editor* /*editor*/)
{
    if (!product)
        return;
    prepareLifeMessage(guiMessage, kGuiEditorClosing);
    product->handleGuiMessage(&guiMessage);
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
