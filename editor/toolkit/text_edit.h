#pragma once

#include <functional>
#include <string>

#include "editor/toolkit/param_display.h"
#include "editor/toolkit/text_edit_buffer.h"

// A text label the user can type into, inside the frame: a left click takes the keyboard focus
// and opens an edit of the text with all of it selected, so that typing replaces it. In the open
// edit the caret moves with Left, Right, Home and End (Shift selects), Backspace and Delete
// remove, Control+A and a double click select all, and a click places the caret. Enter, Return
// or the loss of the focus commits a changed text (setText, then valueChanged, inside one edit
// bracket); Escape cancels.
namespace VSTGUI
{

class CTextEdit : public CTextLabel
{
public:
    // Turns typed text into a value; false leaves the value as it is.
    using StringToValueFunction = std::function<bool(const std::string& text, float& value)>;

    CTextEdit(const CRect& size, IControlListener* listener, int32 tag, UTF8StringPtr txt = nullptr,
              CBitmap* background = nullptr, int32 style = 0);
    CTextEdit(const CTextEdit& other);
    ~CTextEdit() override;

    // With the conversions installed the text goes through the value: text -> value -> text.
    void setText(const UTF8String& txt) override;
    void setStringToValueFunction(StringToValueFunction function);

    bool isEditingText() const { return editActive; }
    const std::string& getEditText() const { return editBuffer.getText(); }
    const TextEditBuffer& getEditBuffer() const { return editBuffer; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    int32 onKeyDown(VstKeyCode& keyCode) override;
    void takeFocus() override;
    void looseFocus() override;
    bool removed(CView* parent) override;
    CView* newCopy() const override { return new CTextEdit(*this); }

private:
    void commit();
    void cancel();
    void releaseFocus();
    // Applies an editing key to the buffer; false for a key the edit does not take.
    bool editWithKey(const VstKeyCode& keyCode);
    bool typeCharacter(const VstKeyCode& keyCode);
    void placeCaretAt(CCoord x);
    // Where the edited text starts, in the font it is drawn in: aligned as the label draws it
    // when it fits, else scrolled just enough to keep the caret in view.
    CCoord editTextLeft(CDrawContext* context);
    CCoord editTextWidth(CDrawContext* context, size_t bytes) const;
    void drawEdit(CDrawContext* context);

    StringToValueFunction stringToValue;
    TextEditBuffer editBuffer;
    std::string openedText;  // an edit that ends with this text commits nothing
    CCoord scrollOffset = 0; // how far an edit wider than the view is scrolled left
    bool editActive = false;
};

} // namespace VSTGUI
