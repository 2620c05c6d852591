#pragma once

#include <string>

// The text of an open edit with its caret and selection. Positions are byte offsets into the
// UTF-8 text and always fall on a character's first byte (or the end).
namespace VSTGUI
{

class TextEditBuffer
{
public:
    // Starts over with `text`, all of it selected.
    void reset(const std::string& text);
    void clear() { reset(std::string()); }

    const std::string& getText() const { return text; }
    size_t getCaret() const { return caret; }
    // The selection runs between the anchor and the caret.
    size_t getAnchor() const { return anchor; }
    bool hasSelection() const { return anchor != caret; }
    size_t selectionStart() const { return anchor < caret ? anchor : caret; }
    size_t selectionEnd() const { return anchor < caret ? caret : anchor; }

    void selectAll();
    // With `extend` the anchor stays and the selection grows or shrinks; without, a selection
    // collapses to its edge in the direction of the move.
    void moveLeft(bool extend);
    void moveRight(bool extend);
    void moveHome(bool extend);
    void moveEnd(bool extend);
    // The caret to `position` (a byte offset, moved back to its character's first byte).
    void placeCaret(size_t position, bool extend);

    // Replaces the selection (or inserts at the caret) and puts the caret after the new text.
    void insert(const std::string& utf8);
    // Remove the selection, else the character before (backspace) or after (forward) the caret;
    // false when there was nothing to remove.
    bool removeBackward();
    bool removeForward();

    // The first byte of the character before `position`, and the position after the character
    // that starts at `position`; both stay within the text.
    size_t previousBoundary(size_t position) const;
    size_t nextBoundary(size_t position) const;

private:
    void moveTo(size_t position, bool extend);
    void removeSelection();

    std::string text;
    size_t caret = 0;
    size_t anchor = 0;
};

} // namespace VSTGUI
