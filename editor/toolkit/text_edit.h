#pragma once

#include <functional>
#include <string>

#include "editor/toolkit/param_display.h"

// A text label the user can type into, inside the frame: a left click takes the keyboard focus
// and opens an edit of the text; Enter, Return or the loss of the focus commits it (setText,
// then valueChanged, inside one edit bracket); Escape cancels it.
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
    const std::string& getEditText() const { return editBuffer; }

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
    void appendCharacter(int32 character);
    void removeLastCharacter();

    StringToValueFunction stringToValue;
    std::string editBuffer;
    bool editActive = false;
};

} // namespace VSTGUI
