/*
 * Carries out caret moves, selection and edits on a UTF-8 string. Every move ends in moveTo, which
 * drops the anchor onto the caret unless the selection is extended. Removal and insertion both
 * erase the selection first. Character boundaries are found by skipping UTF-8 continuation bytes.
 */
#include "editor/toolkit/text_edit_buffer.h"

namespace VSTGUI
{

namespace
{
bool isContinuationByte(char c)
{
    // A continuation byte has the bit pattern 10xxxxxx, so it never starts a character.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

void TextEditBuffer::reset(const std::string& newText)
{
    text = newText;
    selectAll();
}

void TextEditBuffer::selectAll()
{
    anchor = 0;
    caret = text.size();
}

size_t TextEditBuffer::previousBoundary(size_t position) const
{
    if (position > text.size())
        position = text.size();
    if (position == 0)
        return 0;
    --position;
    // Steps back one byte, then over any continuation bytes, so the result is a character's first
    // byte.
    while (position > 0 && isContinuationByte(text[position]))
        --position;
    return position;
}

size_t TextEditBuffer::nextBoundary(size_t position) const
{
    if (position >= text.size())
        return text.size();
    ++position;
    while (position < text.size() && isContinuationByte(text[position]))
        ++position;
    return position;
}

void TextEditBuffer::moveTo(size_t position, bool extend)
{
    caret = position;
    if (!extend)
        anchor = caret;
}

void TextEditBuffer::moveLeft(bool extend)
{
    // Without extend, an existing selection collapses to its left edge rather than moving the
    // caret a further character.
    if (!extend && hasSelection())
        moveTo(selectionStart(), false);
    else
        moveTo(previousBoundary(caret), extend);
}

void TextEditBuffer::moveRight(bool extend)
{
    if (!extend && hasSelection())
        moveTo(selectionEnd(), false);
    else
        moveTo(nextBoundary(caret), extend);
}

void TextEditBuffer::moveHome(bool extend)
{
    moveTo(0, extend);
}

void TextEditBuffer::moveEnd(bool extend)
{
    moveTo(text.size(), extend);
}

void TextEditBuffer::placeCaret(size_t position, bool extend)
{
    // An offset inside a character moves back to that character's first byte: in "aé" (bytes a,
    // C3, A9), offset 2 gives previousBoundary(3), which is 1.
    if (position >= text.size())
        position = text.size();
    else
        position = previousBoundary(position + 1);
    moveTo(position, extend);
}

void TextEditBuffer::removeSelection()
{
    const size_t start = selectionStart();
    text.erase(start, selectionEnd() - start);
    moveTo(start, false);
}

void TextEditBuffer::insert(const std::string& utf8)
{
    removeSelection();
    text.insert(caret, utf8);
    moveTo(caret + utf8.size(), false);
}

bool TextEditBuffer::removeBackward()
{
    // With no selection, the anchor goes one character back so that character becomes the
    // selection; at offset 0 the anchor stays on the caret and nothing is removed.
    if (!hasSelection())
        anchor = previousBoundary(caret);
    if (!hasSelection())
        return false;
    removeSelection();
    return true;
}

bool TextEditBuffer::removeForward()
{
    if (!hasSelection())
        anchor = nextBoundary(caret);
    if (!hasSelection())
        return false;
    removeSelection();
    return true;
}

} // namespace VSTGUI
