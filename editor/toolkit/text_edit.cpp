/*
 * Edits a label's text in place: a click focuses the control, and focus copies the shown text into
 * `editBuffer` and remembers it in `openedText`. Keys then edit the buffer until Return or Enter
 * commits it, Escape cancels it, or losing focus commits it. A commit runs the text through
 * setText inside a begin/end edit pair: it is parsed into the value when a parser is set, then
 * shown as the formatted value when a formatter is set. While editing, drawEdit draws the buffer
 * at full font size with the selection and a caret. editTextLeft scrolls the text sideways so the
 * caret stays visible, and placeCaretAt uses the same layout to map a click to a character
 * boundary.
 */
#include "editor/toolkit/text_edit.h"

#include <algorithm>
#include <cmath>

#include "editor/toolkit/draw_context.h"
#include "editor/toolkit/frame.h"
#include "editor/toolkit/offscreen_context.h"

namespace VSTGUI
{

namespace
{
constexpr int32 kLastCodePoint = 0x10FFFF;
// The caret and selection keep this far from the top and bottom.
constexpr CCoord kCaretInset = 2;     // caret and selection keep this far from top and bottom
constexpr CCoord kEditPadding = 2;    // room either side so that a caret at either end shows
constexpr uint8 kSelectionAlpha = 80; // the selection is the font colour, this opaque

bool isTypable(int32 c)
{
    // UTF-16 surrogate halves are not characters on their own, so they cannot be typed.
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    // Control characters below 0x20, DEL, negative values and values past the last code point are
    // also refused.
    return c >= 0x20 && c != 0x7F && c <= kLastCodePoint && !surrogate;
}

std::string utf8Of(uint32 c)
{
    // UTF-8: one byte below 0x80, then two, three or four bytes. The lead byte holds the top bits
    // and each continuation byte holds six. Example: 0xE9 becomes 0xC3 0xA9.
    if (c < 0x80)
        return std::string(1, static_cast<char>(c));
    std::string text;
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
    return text;
}
} // namespace

CTextEdit::CTextEdit(const CRect& size, IControlListener* listener, int32 tag, UTF8StringPtr txt,
                     CBitmap* background, int32 style)
    : CTextLabel(size, txt, background, style)
{
    // The label base takes neither listener nor tag, so they are set here.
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
        // A failed parse leaves the value unchanged; with a formatter the old value's text is then
        // shown instead of what was typed.
        if (stringToValue(txt.getString(), parsed))
            setValue(parsed);
    }
    std::string shown;
    if (valueToString && valueToString(getValue(), shown))
        CTextLabel::setText(UTF8String(shown));
    else
        CTextLabel::setText(txt);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton() || !getFrame())
        return kMouseEventNotHandled;
    // The first click only asks the frame for focus. Once editing, a double click selects
    // everything and a single click moves the caret; no drag events follow, so there is no drag
    // selection.
    if (!editActive)
        getFrame()->setFocusView(this);
    else if (buttons.isDoubleClick())
        editBuffer.selectAll();
    else
        placeCaretAt(where.x);
    invalid();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus()
{
    // A second focus keeps the edit in progress.
    if (editActive)
        return;
    editActive = true;
    // Remembered so that commit can tell whether anything was typed.
    openedText = getText().getString();
    editBuffer.reset(openedText);
    scrollOffset = 0;
    invalid();
}

void CTextEdit::looseFocus()
{
    // Losing focus keeps what was typed.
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
            // Committing first clears `editActive`, so the looseFocus caused by releasing focus
            // does not commit a second time.
            commit();
            releaseFocus();
            return 1;
        case VKEY_ESCAPE:
            // Cancel also clears `editActive`, so releasing focus afterwards does not commit the
            // discarded text.
            cancel();
            releaseFocus();
            return 1;
        default:
            break;
    }
    if (!editWithKey(keyCode))
        return -1;
    invalid();
    return 1;
}

bool CTextEdit::editWithKey(const VstKeyCode& keyCode)
{
    // Shift extends the selection while moving the caret.
    const bool extend = (keyCode.modifier & MODIFIER_SHIFT) != 0;
    switch (keyCode.virt)
    {
        case VKEY_BACK:
            editBuffer.removeBackward();
            return true;
        case VKEY_DELETE:
            editBuffer.removeForward();
            return true;
        case VKEY_LEFT:
            editBuffer.moveLeft(extend);
            return true;
        case VKEY_RIGHT:
            editBuffer.moveRight(extend);
            return true;
        case VKEY_HOME:
            editBuffer.moveHome(extend);
            return true;
        case VKEY_END:
            editBuffer.moveEnd(extend);
            return true;
        case VKEY_SPACE:
            editBuffer.insert(" ");
            return true;
        case VKEY_NONE:
            return typeCharacter(keyCode);
        default:
            return false;
    }
}

bool CTextEdit::typeCharacter(const VstKeyCode& keyCode)
{
    // Hosts report Control as the command key; with either held a letter is a shortcut.
    if (keyCode.modifier & (MODIFIER_CONTROL | MODIFIER_COMMAND))
    {
        // Other shortcut letters return false, so the host or frame can handle them.
        if (keyCode.character != 'a' && keyCode.character != 'A')
            return false;
        editBuffer.selectAll();
        return true;
    }
    if (!isTypable(keyCode.character))
        return false;
    editBuffer.insert(utf8Of(static_cast<uint32>(keyCode.character)));
    return true;
}

void CTextEdit::commit()
{
    if (editBuffer.getText() == openedText)
    {
        // Nothing typed: the value stays as it is rather than becoming its rounded text.
        cancel();
        return;
    }
    // The edit ends before setText and the listener run, so a focus change they cause does not
    // commit again.
    editActive = false;
    const std::string typed = editBuffer.getText();
    editBuffer.clear();
    openedText.clear();
    // The reference keeps this object alive even if the listener removes it.
    const SharedPointer<CTextEdit> keep(this); // a listener may remove the view
    beginEdit();
    try
    {
        setText(UTF8String(typed));
        valueChanged();
    }
    catch (...)
    {
        endEdit(); // the edit a listener began is ended, also when the change fails
        throw;
    }
    endEdit();
    invalid();
}

void CTextEdit::cancel()
{
    editActive = false;
    editBuffer.clear();
    openedText.clear();
    invalid();
}

void CTextEdit::releaseFocus()
{
    if (CFrame* frame = getFrame(); frame && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
}

void CTextEdit::placeCaretAt(CCoord x)
{
    // Measured as drawn: the same font and the same scroll as the last drawing.
    SharedPointer<COffscreenContext> measure = COffscreenContext::create(1, 1);
    if (!measure)
        return;
    measure->setFont(font);
    // editTextLeft also updates `scrollOffset` for the current caret, which is the same scroll the
    // next drawing will use.
    const CCoord left = editTextLeft(measure);
    size_t nearest = 0;
    // The start of the text is the first candidate; a later boundary must be strictly nearer to
    // win, so ties keep the earlier position.
    CCoord nearestDistance = std::abs(x - left);
    const size_t end = editBuffer.getText().size();
    for (size_t position = 0; position < end;)
    {
        position = editBuffer.nextBoundary(position);
        const CCoord distance = std::abs(x - (left + editTextWidth(measure, position)));
        if (distance < nearestDistance)
        {
            nearest = position;
            nearestDistance = distance;
        }
    }
    // Placing the caret also drops any selection.
    editBuffer.placeCaret(nearest, false);
}

// `bytes` is a byte length of the buffer's UTF-8 text; the prefix up to that length is measured.
CCoord CTextEdit::editTextWidth(CDrawContext* context, size_t bytes) const
{
    if (bytes == 0)
        return 0;
    return context->getStringWidth(UTF8String(editBuffer.getText().substr(0, bytes)));
}

CCoord CTextEdit::editTextLeft(CDrawContext* context)
{
    const CCoord width = editTextWidth(context, editBuffer.getText().size());
    const CCoord room = size.getWidth() - 2 * kEditPadding;
    CCoord left = size.left + kEditPadding;
    // Text that fits is aligned and never scrolled.
    if (width <= room)
    {
        scrollOffset = 0;
        if (horiTxtAlign == kCenterText)
            left = size.left + (size.getWidth() - width) / 2;
        else if (horiTxtAlign == kRightText)
            left = size.right - kEditPadding - width;
        return std::round(left);
    }
    const CCoord caretX = editTextWidth(context, editBuffer.getCaret());
    // The scroll keeps the caret between scrollOffset and scrollOffset + room, then stays within
    // the text. Example: width 300, room 96, caret at 250 and scroll 0 give scroll 154, inside the
    // range 0 to 204.
    if (caretX - scrollOffset > room)
        scrollOffset = caretX - room;
    if (caretX < scrollOffset)
        scrollOffset = caretX;
    scrollOffset = std::clamp(scrollOffset, CCoord(0), width - room);
    // The result is rounded to a whole pixel, so the text and caret do not blur.
    return std::round(left - scrollOffset);
}

void CTextEdit::draw(CDrawContext* context)
{
    if (editActive)
        drawEdit(context);
    else
        CTextLabel::draw(context);
    setDirty(false);
}

void CTextEdit::drawEdit(CDrawContext* context)
{
    drawBack(context);
    context->saveGlobalState();
    CRect clip = context->getClipRect();
    // Drawing is clipped to the view, so scrolled text does not spill outside it.
    context->setClipRect(clip.bound(size));
    context->setFont(font); // the full size: an edit scrolls instead of shrinking its text
    const CCoord left = editTextLeft(context);
    const CCoord top = size.top + kCaretInset;
    const CCoord bottom = size.bottom - kCaretInset;
    const CCoord start = left + editTextWidth(context, editBuffer.selectionStart());
    if (editBuffer.hasSelection())
    {
        CColor selection = fontColor;
        selection.alpha = kSelectionAlpha;
        context->setFillColor(selection);
        const CCoord end = left + editTextWidth(context, editBuffer.selectionEnd());
        context->drawRect(CRect(std::round(start), top, std::round(end), bottom), kDrawFilled);
    }
    const UTF8String shown(editBuffer.getText());
    const CCoord right = left + editTextWidth(context, shown.length()) + kEditPadding;
    context->setFontColor(fontColor);
    // The drawing rectangle reaches past the view when the text is wider, so the string is not cut
    // short before the clip.
    context->drawString(shown, CRect(left, size.top, std::max(right, size.right), size.bottom),
                        kLeftText, true);
    if (!editBuffer.hasSelection())
    {
        // The one-pixel caret is kept inside the view even when it sits at the very edge.
        const CCoord x = std::clamp(std::round(start), size.left, size.right - 1);
        context->setFillColor(fontColor);
        context->drawRect(CRect(x, top, x + 1, bottom), kDrawFilled);
    }
    context->restoreGlobalState();
}

} // namespace VSTGUI
