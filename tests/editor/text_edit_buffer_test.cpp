/*
 * Checks the caret and selection rules of TextEditBuffer on a UTF-8 string of mixed-width
 * characters. reset selects everything with the caret at the end, a placement snaps to the start
 * of a character, an extended placement keeps the anchor, and a removal with nothing to remove
 * reports false.
 */
#include <gtest/gtest.h>

#include "editor/toolkit/text_edit_buffer.h"

using VSTGUI::TextEditBuffer;

namespace
{

// "a", "é" (2 bytes), "€" (3 bytes), "b": character starts at 0, 1, 3, 6 and the end at 7.
const std::string kMixed = "a\xC3\xA9\xE2\x82\xAC"
                           "b";

TEST(TextEditBufferTest, ResetSelectsEverything)
{
    TextEditBuffer buffer;
    buffer.reset(kMixed);
    EXPECT_EQ(buffer.getText(), kMixed);
    EXPECT_EQ(buffer.selectionStart(), 0u);
    EXPECT_EQ(buffer.selectionEnd(), kMixed.size());
    EXPECT_EQ(buffer.getCaret(), kMixed.size());
    buffer.clear();
    EXPECT_FALSE(buffer.hasSelection());
    EXPECT_EQ(buffer.getCaret(), 0u);
}

TEST(TextEditBufferTest, PositionsFallOnTheStartOfACharacter)
{
    struct Case
    {
        size_t asked;
        size_t placed;
        size_t previous;
        size_t next;
    };
    // Each row reads: asked position, snapped caret, then the neighbouring boundaries. A position
    // inside a multi-byte character snaps back to its start, so 4 and 5 go to 3, and 99 lands on
    // the end, 7. At the ends, previousBoundary(0) stays 0 and nextBoundary(7) stays 7.
    const Case cases[] = {
        {0, 0, 0, 1}, {1, 1, 0, 3}, {2, 1, 0, 3}, {3, 3, 1, 6},  {4, 3, 1, 6},
        {5, 3, 1, 6}, {6, 6, 3, 7}, {7, 7, 6, 7}, {99, 7, 6, 7},
    };
    for (const Case& c : cases)
    {
        TextEditBuffer buffer;
        buffer.reset(kMixed);
        buffer.placeCaret(c.asked, false);
        EXPECT_EQ(buffer.getCaret(), c.placed) << c.asked;
        EXPECT_FALSE(buffer.hasSelection());
        EXPECT_EQ(buffer.previousBoundary(c.placed), c.previous) << c.asked;
        EXPECT_EQ(buffer.nextBoundary(c.placed), c.next) << c.asked;
    }
}

TEST(TextEditBufferTest, AnExtendedPlacementKeepsTheAnchor)
{
    TextEditBuffer buffer;
    buffer.reset(kMixed);
    buffer.placeCaret(1, false);
    // Asking for 5 snaps the caret to 3. The insert then replaces bytes 1..3 and leaves the caret
    // just after the one inserted byte, at 2.
    buffer.placeCaret(5, true);
    EXPECT_EQ(buffer.getAnchor(), 1u);
    EXPECT_EQ(buffer.getCaret(), 3u);
    buffer.insert("x");
    EXPECT_EQ(buffer.getText(), "ax\xE2\x82\xAC"
                                "b");
    EXPECT_EQ(buffer.getCaret(), 2u);
}

TEST(TextEditBufferTest, NothingToRemoveAtEitherEnd)
{
    TextEditBuffer buffer;
    buffer.reset("1");
    buffer.moveHome(false);
    EXPECT_FALSE(buffer.removeBackward());
    buffer.moveEnd(false);
    EXPECT_FALSE(buffer.removeForward());
    // Backspace at the end of a one-character text removes that character and reports true.
    EXPECT_TRUE(buffer.removeBackward());
    EXPECT_EQ(buffer.getText(), "");
    buffer.clear();
    EXPECT_FALSE(buffer.removeBackward());
    EXPECT_FALSE(buffer.removeForward());
}

} // namespace
