#include "editor/toolkit/text_edit.h"

#include "editor/toolkit/draw_context.h"
#include "editor/toolkit/frame.h"

namespace VSTGUI
{

namespace
{
constexpr int32 kLastCodePoint = 0x10FFFF;
constexpr CCoord kCaretInset = 3;

bool isTypable(int32 c)
{
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    return c >= 0x20 && c != 0x7F && c <= kLastCodePoint && !surrogate;
}

void appendUtf8(std::string& text, uint32 c)
{
    if (c < 0x80)
    {
        text += static_cast<char>(c);
        return;
    }
    if (c < 0x800)
    {
        text += static_cast<char>(0xC0 | (c >> 6));
    }
    else if (c < 0x10000)
    {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    else
    {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    text += static_cast<char>(0x80 | (c & 0x3F));
}
} // namespace

CTextEdit::CTextEdit(const CRect& size, IControlListener* listener, int32 tag, UTF8StringPtr txt,
                     CBitmap* background, int32 style)
    : CTextLabel(size, txt, background, style)
{
    setListener(listener);
    setTag(tag);
    setWantsFocus(true);
}

CTextEdit::CTextEdit(const CTextEdit& other) : CTextLabel(other), stringToValue(other.stringToValue)
{
}

CTextEdit::~CTextEdit() = default;

void CTextEdit::setStringToValueFunction(StringToValueFunction function)
{
    stringToValue = std::move(function);
}

void CTextEdit::setText(const UTF8String& txt)
{
    if (stringToValue)
    {
        float parsed = 0.f;
        if (stringToValue(txt.getString(), parsed))
            setValue(parsed);
    }
    std::string shown;
    if (valueToString && valueToString(getValue(), shown))
        CTextLabel::setText(UTF8String(shown));
    else
        CTextLabel::setText(txt);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton() || !getFrame())
        return kMouseEventNotHandled;
    if (!editActive)
        getFrame()->setFocusView(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus()
{
    if (editActive)
        return;
    editActive = true;
    editBuffer = getText().getString();
    invalid();
}

void CTextEdit::looseFocus()
{
    if (editActive)
        commit();
}

bool CTextEdit::removed(CView* parent)
{
    editActive = false; // an edit whose view leaves the tree is dropped
    return CTextLabel::removed(parent);
}

int32 CTextEdit::onKeyDown(VstKeyCode& keyCode)
{
    if (!editActive)
        return -1;
    switch (keyCode.virt)
    {
        case VKEY_RETURN:
        case VKEY_ENTER:
            commit();
            releaseFocus();
            return 1;
        case VKEY_ESCAPE:
            cancel();
            releaseFocus();
            return 1;
        case VKEY_BACK:
            removeLastCharacter();
            return 1;
        default:
            break;
    }
    if (keyCode.virt != VKEY_NONE || !isTypable(keyCode.character))
        return -1;
    appendCharacter(keyCode.character);
    return 1;
}

void CTextEdit::commit()
{
    editActive = false;
    const std::string typed = std::move(editBuffer);
    editBuffer.clear();
    remember(); // a listener may remove the view
    beginEdit();
    setText(UTF8String(typed));
    valueChanged();
    endEdit();
    invalid();
    forget();
}

void CTextEdit::cancel()
{
    editActive = false;
    editBuffer.clear();
    invalid();
}

void CTextEdit::releaseFocus()
{
    if (CFrame* frame = getFrame(); frame && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
}

void CTextEdit::appendCharacter(int32 character)
{
    appendUtf8(editBuffer, static_cast<uint32>(character));
    invalid();
}

void CTextEdit::removeLastCharacter()
{
    if (editBuffer.empty())
        return;
    size_t end = editBuffer.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(editBuffer[end]) & 0xC0) == 0x80)
        --end; // back over continuation bytes to the character's lead byte
    editBuffer.erase(end);
    invalid();
}

void CTextEdit::draw(CDrawContext* context)
{
    if (!editActive)
    {
        CTextLabel::draw(context);
        return;
    }
    drawBack(context);
    const UTF8String shown(editBuffer);
    drawPlatformText(context, shown);
    // The caret after the last character.
    const CCoord textWidth = editBuffer.empty() ? 0 : context->getStringWidth(shown);
    CCoord x = size.left + kCaretInset + textWidth;
    if (horiTxtAlign == kCenterText)
        x = size.getCenter().x + textWidth / 2;
    else if (horiTxtAlign == kRightText)
        x = size.right - kCaretInset;
    context->setFrameColor(fontColor);
    context->setLineWidth(1);
    context->drawLine(CPoint(x, size.top + kCaretInset), CPoint(x, size.bottom - kCaretInset));
    setDirty(false);
}

} // namespace VSTGUI
