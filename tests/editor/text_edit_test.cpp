/*
 * Drives CTextEdit through a test frame with mouse presses and key codes, then checks the text
 * left behind, the focus and the begin/value/end calls its listener hears. A few tests check what
 * CParamDisplay and CTextLabel show. A press inside the edit opens it with all text selected and
 * takes the focus. Return, Enter, losing the focus or pressing outside then commit, Escape
 * discards, and a commit whose text equals the opening text is not reported. TextRecordingContext
 * sits under the draw calls and captures strings and filled rectangles, so caret and selection
 * geometry can be checked without reading pixels.
 */
#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

#include "control_test_support.h"
#include "editor/toolkit/offscreen_context.h"
#include "editor/toolkit/param_display.h"
#include "editor/toolkit/text_edit.h"

using namespace control_test;

namespace
{
struct TypedCase
{
    std::vector<VstKeyCode> keys;
    std::string shown; // the text afterwards
    Events expected;   // what the listener heard
};

// Makes a key code that carries only a character; no virtual key or modifier is set here.
VstKeyCode ch(int32 c)
{
    VstKeyCode code;
    code.character = c;
    return code;
}

// Makes a virtual key, such as an arrow or Return, with an optional modifier mask.
VstKeyCode vk(uint8 virt, uint8 modifier = 0)
{
    VstKeyCode code;
    code.virt = virt;
    code.modifier = modifier;
    return code;
}

VstKeyCode withModifier(int32 c, uint8 modifier)
{
    VstKeyCode code = ch(c);
    code.modifier = modifier;
    return code;
}

// Records each string drawn with its font size, and each filled rectangle with its colour.
class TextRecordingContext : public COffscreenContext
{
public:
    struct Text
    {
        std::string text;
        CCoord fontSize;
    };
    struct Fill
    {
        CRect rect;
        CColor color;
    };

    // The new context is adopted rather than given an extra reference. Its surface is a fresh
    // ARGB32 image of the given size.
    static SharedPointer<TextRecordingContext> create(int width, int height)
    {
        return SharedPointer<TextRecordingContext>::adopt(new TextRecordingContext(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), width, height));
    }
    void drawString(const UTF8String& text, const CRect& rect, CHoriTxtAlign align,
                    bool antialias) override
    {
        // The font size is recorded as 0 when no font is set. The string is still passed on, so
        // the drawing itself is unchanged.
        texts.push_back({text.getString(), getFont() ? getFont()->getSize() : 0});
        COffscreenContext::drawString(text, rect, align, antialias);
    }
    void drawRect(const CRect& rect, CDrawStyle style) override
    {
        // Only filled rectangles are recorded, and these are how the edit's caret and selection
        // are found.
        if (style == kDrawFilled)
            fills.push_back({rect, getFillColor()});
        COffscreenContext::drawRect(rect, style);
    }
    void clearRecords()
    {
        texts.clear();
        fills.clear();
    }

    std::vector<Text> texts;
    std::vector<Fill> fills;

private:
    TextRecordingContext(cairo_surface_t* surface, int width, int height)
        : COffscreenContext(surface, width, height)
    {
    }
};

// Measures on a 1x1 context set to the built-in normal font, the font the open edit is expected to
// draw in. Click positions are derived from these widths.
CCoord widthInNormalFont(const std::string& text)
{
    auto context = COffscreenContext::create(1, 1);
    context->setFont(getBuiltInFont(kNormalFontName));
    return context->getStringWidth(UTF8String(text));
}

TEST(TextEditTest, EnterCommitsEscapeCancels)
{
    // From "1.50", End then two Backspaces leave "1." before "42" is typed, and Enter commits just
    // as Return does. Escape discards the typed 7. Five Backspaces end at "", because the first
    // removes the whole opening selection and the rest find nothing. With no string-to-value
    // function set, every commit here reports value 0.
    const TypedCase cases[] = {
        {{vk(VKEY_END), vk(VKEY_BACK), vk(VKEY_BACK), ch('4'), ch('2'), vk(VKEY_RETURN)},
         "1.42",
         {"begin", "value 0", "end"}},
        {{vk(VKEY_END), ch('7'), vk(VKEY_ENTER)}, "1.507", {"begin", "value 0", "end"}},
        {{ch('7'), vk(VKEY_ESCAPE)}, "1.50", {}},
        {{vk(VKEY_BACK), vk(VKEY_BACK), vk(VKEY_BACK), vk(VKEY_BACK), vk(VKEY_BACK),
          vk(VKEY_RETURN)},
         "",
         {"begin", "value 0", "end"}},
        {{vk(VKEY_END), ch(0xE9), ch(0x20AC), ch(0x1F600), vk(VKEY_BACK), vk(VKEY_RETURN)},
         "1.50\xC3\xA9\xE2\x82\xAC",
         {"begin", "value 0", "end"}},
        {{vk(VKEY_END), ch(7), ch(0xD800), ch(0x110000), ch('1'), vk(VKEY_RETURN)},
         "1.501",
         {"begin", "value 0", "end"}}, // not typable
    };
    // In the fifth case, one Backspace removes the last typed character, four bytes long, whole.
    // In the sixth, codes 7, 0xD800 and 0x110000 add nothing and only '1' is appended. Each case
    // uses a fresh edit, which must end closed and without the focus.
    for (const TypedCase& c : cases)
    {
        auto* edit = new CTextEdit(CRect(10, 10, 110, 30), nullptr, 4, "1.50");
        TestFrame t(edit);
        // The opening press asks for no moved or up events, and the edit takes the frame's focus.
        EXPECT_EQ(t.down(20, 20), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_EQ(t.frame->getFocusView(), edit);
        EXPECT_TRUE(edit->isEditingText());
        for (VstKeyCode key : c.keys)
            t.frame->platformOnKeyDown(key);
        EXPECT_FALSE(edit->isEditingText());
        EXPECT_EQ(t.frame->getFocusView(), nullptr);
        EXPECT_EQ(edit->getText().getString(), c.shown);
        EXPECT_EQ(t.listener.events, c.expected);
    }
}

// The click that opens the edit selects all of it; the keys then edit at the caret.
TEST(TextEditTest, OpeningSelectsAllAndKeysEditAtTheCaret)
{
    struct KeysCase
    {
        const char* text;
        std::vector<VstKeyCode> keys; // Return follows
        const char* committed;
    };
    constexpr uint8 kShift = MODIFIER_SHIFT;
    // Traces on "1.50", whose positions run 0..4. End, Left, Left puts the caret at 2, so
    // Backspace removes the '.'. With everything selected, Delete or Backspace clears it all.
    // Shift with an arrow, Home or End extends the selection from the anchor, and an unshifted
    // Right collapses it to its end. Ctrl+a and Cmd+A select all. Ctrl+c, Up and Tab change
    // nothing, so the opening selection is still whole when '6' replaces it. Space types a space.
    const KeysCase cases[] = {
        {"40.00 msec", {ch('5'), ch('0'), ch('0')}, "500"},
        {"1.50", {vk(VKEY_LEFT), ch('9')}, "91.50"},  // a selection collapses to its start
        {"1.50", {vk(VKEY_RIGHT), ch('9')}, "1.509"}, // or to its end
        {"1.50", {vk(VKEY_END), vk(VKEY_LEFT), vk(VKEY_LEFT), vk(VKEY_BACK)}, "150"},
        {"1.50", {vk(VKEY_HOME), vk(VKEY_DELETE)}, ".50"},
        {"1.50",
         {vk(VKEY_HOME), vk(VKEY_LEFT), vk(VKEY_BACK), vk(VKEY_END), vk(VKEY_RIGHT),
          vk(VKEY_DELETE), ch('8')},
         "1.508"}, // nothing to remove at either end
        {"1.50", {vk(VKEY_DELETE), ch('3')}, "3"},
        {"1.50", {vk(VKEY_BACK)}, ""},
        {"1.50", {vk(VKEY_END), vk(VKEY_LEFT, kShift), vk(VKEY_LEFT, kShift), ch('7')}, "1.7"},
        {"1.50", {vk(VKEY_HOME), vk(VKEY_END, kShift), vk(VKEY_DELETE)}, ""},
        {"1.50", {vk(VKEY_END), vk(VKEY_HOME, kShift), ch('x')}, "x"},
        {"1.50",
         {vk(VKEY_HOME), vk(VKEY_RIGHT, kShift), vk(VKEY_RIGHT, kShift), vk(VKEY_LEFT, kShift),
          vk(VKEY_BACK)},
         ".50"}, // Shift+Left shrinks the selection again
        {"1.50",
         {vk(VKEY_END), vk(VKEY_LEFT, kShift), vk(VKEY_LEFT, kShift), vk(VKEY_RIGHT), ch('x')},
         "1.50x"},
        {"1.50", {vk(VKEY_HOME), withModifier('a', MODIFIER_CONTROL), ch('2')}, "2"},
        {"1.50", {vk(VKEY_HOME), withModifier('A', MODIFIER_COMMAND), ch('2')}, "2"},
        {"1.50", {vk(VKEY_END), withModifier('c', MODIFIER_CONTROL), ch('2')}, "1.502"},
        {"1.50", {vk(VKEY_UP), vk(VKEY_TAB), ch('6')}, "6"}, // keys an edit does not take
        {"1.50", {vk(VKEY_SPACE), ch('5')}, " 5"},
        // Characters of two, three and four bytes are stepped over and removed whole.
        {"a\xC3\xA9\xE2\x82\xAC"
         "b",
         {vk(VKEY_END), vk(VKEY_LEFT), vk(VKEY_LEFT), vk(VKEY_BACK)},
         "a\xE2\x82\xAC"
         "b"},
        {"a\xC3\xA9\xE2\x82\xAC"
         "b",
         {vk(VKEY_HOME), vk(VKEY_RIGHT), vk(VKEY_RIGHT), vk(VKEY_RIGHT, kShift), vk(VKEY_DELETE)},
         "a\xC3\xA9"
         "b"},
        {"\xF0\x9F\x98\x80"
         "1",
         {vk(VKEY_HOME), vk(VKEY_DELETE)},
         "1"},
    };
    for (const KeysCase& c : cases)
    {
        auto* edit = new CTextEdit(CRect(10, 10, 110, 30), nullptr, 4, c.text);
        TestFrame t(edit);
        t.down(20, 20);
        // getEditText is the text under edit; it starts as the shown text, all of it selected by
        // the opening press.
        EXPECT_EQ(edit->getEditText(), c.text);
        EXPECT_EQ(edit->getEditBuffer().selectionStart(), 0u);
        EXPECT_EQ(edit->getEditBuffer().selectionEnd(), std::string(c.text).size());
        for (VstKeyCode key : c.keys)
            t.frame->platformOnKeyDown(key);
        // No case key closes the edit; Return follows separately. Every case changes the text, so
        // the listener hears exactly one begin, value and end.
        EXPECT_TRUE(edit->isEditingText());
        t.key(VKEY_RETURN);
        EXPECT_EQ(edit->getText().getString(), c.committed) << c.text;
        EXPECT_EQ(t.listener.events, Events({"begin", "value 0", "end"}));
    }
}

// Closing an edit whose text ends as it began tells the listener nothing: a click in and out
// of a field leaves its value alone.
TEST(TextEditTest, AnEditThatEndsWithItsOpeningTextCommitsNothing)
{
    // Each case ends at "1.50": nothing typed, caret moves only, a character typed and removed,
    // the same text retyped over the selection, and a code that cannot be typed.
    const std::vector<VstKeyCode> cases[] = {
        {},
        {vk(VKEY_END), vk(VKEY_LEFT)},
        {vk(VKEY_END), ch('5'), vk(VKEY_BACK)},
        {ch('1'), ch('.'), ch('5'), ch('0')},
        {ch(7)},
    };
    for (const auto& keys : cases)
    {
        auto* edit = new CTextEdit(CRect(10, 10, 110, 30), nullptr, 4, "1.50");
        TestFrame t(edit);
        t.down(20, 20);
        for (VstKeyCode key : keys)
            t.frame->platformOnKeyDown(key);
        t.key(VKEY_RETURN);
        EXPECT_FALSE(edit->isEditingText());
        EXPECT_EQ(t.frame->getFocusView(), nullptr);
        // Reopens the edit, then closes it by pressing outside, so the focus-loss path is also
        // checked with unchanged text.
        t.down(20, 20);
        t.down(150, 150); // and the focus lost
        EXPECT_EQ(edit->getText().getString(), "1.50");
        EXPECT_TRUE(t.listener.events.empty()) << t.listener.events.size();
    }
}

TEST(TextEditTest, KeysTheEditDoesNotTakeAreLeftToOthers)
{
    auto* edit = new CTextEdit(CRect(10, 10, 110, 30), nullptr, 4, "1");
    TestFrame t(edit);
    t.down(20, 20);
    // key reports whether anything took the key. Up and Ctrl+c fall through, while the open edit
    // consumes Ctrl+a, Left and Delete.
    EXPECT_FALSE(t.key(VKEY_UP));
    EXPECT_FALSE(t.key(VKEY_NONE, MODIFIER_CONTROL, 'c'));
    EXPECT_TRUE(t.key(VKEY_NONE, MODIFIER_CONTROL, 'a'));
    EXPECT_TRUE(t.key(VKEY_LEFT));
    EXPECT_TRUE(t.key(VKEY_DELETE));
}

// In the open edit a click puts the caret at the nearest gap between characters, and a double
// click selects everything again.
TEST(TextEditTest, AClickInTheOpenEditPlacesTheCaret)
{
    const CRect rect(10, 10, 110, 30);
    const std::string text = "1.50";
    // The cases assume the text is drawn centred. With the 100-wide rect at left 10, a text 30
    // wide starts at round(10 + 35) = 45.
    const CCoord left = std::round(rect.left + (rect.getWidth() - widthInNormalFont(text)) / 2);
    struct ClickCase
    {
        CCoord x;
        uint32 buttons;
        const char* committed; // after typing 'x'
    };
    // A click lands on the nearest gap, whether it falls one pixel after the gap or one pixel
    // before it. A click left of the text goes to position 0, a click near the right edge goes to
    // the end, and a double click selects everything, so 'x' replaces it all.
    const ClickCase cases[] = {
        {rect.left + 1, kLButton, "x1.50"},
        {left + 1, kLButton, "x1.50"},
        {left + widthInNormalFont("1.") + 1, kLButton, "1.x50"},
        {left + widthInNormalFont("1.5") - 1, kLButton, "1.5x0"},
        {rect.right - 1, kLButton, "1.50x"},
        {rect.right - 1, kLButton | kDoubleClick, "x"},
    };
    for (const ClickCase& c : cases)
    {
        auto* edit = new CTextEdit(rect, nullptr, 4, text.c_str());
        TestFrame t(edit);
        t.down(20, 20);
        t.paint();
        // A press inside an edit that is already open is also handled without moved or up events,
        // and the edit keeps the focus.
        EXPECT_EQ(t.down(c.x, 20, c.buttons), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_EQ(t.frame->getFocusView(), edit);
        t.key(VKEY_NONE, 0, 'x');
        t.key(VKEY_RETURN);
        EXPECT_EQ(edit->getText().getString(), c.committed) << c.x;
    }
}

// An open edit keeps its font size (a text wider than the view scrolls to keep the caret in
// view), shows its selection in the font colour made translucent, and a caret where there is no
// selection.
TEST(TextEditTest, AnOpenEditDrawsItsSelectionAndCaretAtTheFullFontSize)
{
    // The view is 50 wide and narrower than the text, so the open edit has to scroll.
    const CRect rect(10, 10, 60, 30);
    const std::string text = "40.00 msec500 msec";
    ASSERT_GT(widthInNormalFont(text), rect.getWidth());
    auto* edit = new CTextEdit(rect, nullptr, 4, text.c_str());
    edit->setFontColor(kGreenCColor);
    TestFrame t(edit);
    auto context = TextRecordingContext::create(200, 200);
    t.down(20, 20);
    // Draws the edit straight into the recording context and sorts its fills. A caret is a fill 1
    // wide in the font colour; a selection is a fill in the font colour with alpha 80. caretX is
    // checked only when no selection is expected.
    auto expectDrawn = [&](const char* when, bool selection, CCoord caretX)
    {
        SCOPED_TRACE(when);
        context->clearRecords();
        edit->draw(context);
        ASSERT_EQ(context->texts.size(), 1u);
        EXPECT_EQ(context->texts[0].text, edit->getEditText());
        EXPECT_EQ(context->texts[0].fontSize, kNormalFontSize);
        std::vector<TextRecordingContext::Fill> carets;
        std::vector<TextRecordingContext::Fill> selections;
        for (const auto& fill : context->fills)
        {
            if (fill.color == kGreenCColor && fill.rect.getWidth() == 1)
                carets.push_back(fill);
            if (fill.color == CColor(0, 255, 0, 80))
                selections.push_back(fill);
        }
        EXPECT_EQ(selections.size(), selection ? 1u : 0u);
        if (selection) // the whole text, its start scrolled out of view on the left
        {
            EXPECT_LT(selections[0].rect.left, rect.left);
            EXPECT_EQ(selections[0].rect.right, rect.right - 2);
        }
        ASSERT_EQ(carets.size(), selection ? 0u : 1u);
        if (!selection)
        {
            EXPECT_EQ(carets[0].rect.left, caretX);
        }
    };
    // caretX is ignored here, because the opening selection leaves no caret drawn.
    expectDrawn("opened", true, 0);
    t.key(VKEY_END);
    // At the end, the caret sits 2 inside the right edge, at 58. Home brings it to 2 inside the
    // left edge, at 12, and deleting at the start keeps it there.
    expectDrawn("at the end", false, rect.right - 2);
    t.key(VKEY_HOME);
    expectDrawn("at the start", false, rect.left + 2);
    t.key(VKEY_DELETE);
    t.key(VKEY_DELETE);
    expectDrawn("still at the start", false, rect.left + 2);
}

TEST(TextEditTest, LosingTheFocusCommits)
{
    auto* edit = new CTextEdit(CRect(10, 10, 110, 30), nullptr, 4, "a");
    TestFrame t(edit);
    t.down(20, 20);
    t.key(VKEY_END);
    t.key(VKEY_NONE, 0, 'b');
    // Clearing the frame's focus closes the edit and commits what was typed.
    t.frame->setFocusView(nullptr);
    EXPECT_EQ(edit->getText().getString(), "ab");
    EXPECT_EQ(t.listener.events, Events({"begin", "value 0", "end"}));
}

TEST(TextEditTest, PressOutsideTheEditCommits)
{
    auto* edit = new CTextEdit(CRect(10, 10, 110, 30), nullptr, 4, "a");
    TestFrame t(edit);
    t.down(20, 20);
    t.key(VKEY_END);
    t.key(VKEY_NONE, 0, 'c');
    // A press outside the edit's rect both commits the edit and takes the focus away.
    t.down(150, 150);
    EXPECT_EQ(edit->getText().getString(), "ac");
    EXPECT_EQ(t.frame->getFocusView(), nullptr);
}

TEST(TextEditTest, ConversionsTurnTextIntoValueAndBack)
{
    auto* edit = new CTextEdit(CRect(10, 10, 110, 30), nullptr, 4, "");
    edit->setMax(10);
    // Parses a leading number. The text is refused when strtof consumes nothing, as with "junk",
    // while "42" gives 42.
    edit->setStringToValueFunction(
        [](const std::string& text, float& value)
        {
            char* end = nullptr;
            value = std::strtof(text.c_str(), &end);
            return end != text.c_str();
        });
    edit->setValueToStringFunction(
        [](float value, std::string& text)
        {
            // The value is shown truncated to an int with a unit, so 10 shows as "10 units".
            text = std::to_string(static_cast<int>(value)) + " units";
            return true;
        });
    TestFrame t(edit);
    t.down(20, 20);
    for (char c : std::string("42"))
        t.key(VKEY_NONE, 0, c);
    t.key(VKEY_RETURN);
    // 42 exceeds the max of 10 set above and is held at 10. The shown text is then rebuilt from
    // that value, not kept as typed.
    EXPECT_EQ(edit->getValue(), 10.f); // clamped
    EXPECT_EQ(edit->getText().getString(), "10 units");
    edit->setText("junk"); // refused by the conversion: the value stays
    EXPECT_EQ(edit->getText().getString(), "10 units");
    EXPECT_EQ(t.listener.events, Events({"begin", "value 10", "end"}));
}

TEST(TextEditTest, EditRemovedFromTheTreeDropsItsEditAndFocus)
{
    auto* edit = new CTextEdit(CRect(10, 10, 110, 30), nullptr, 4, "a");
    TestFrame t(edit);
    t.down(20, 20);
    t.key(VKEY_NONE, 0, 'z');
    // Removing the open edit drops the focus without a commit. The typed 'z' reaches no listener,
    // and nothing takes the Return.
    t.frame->removeView(edit);
    EXPECT_EQ(t.frame->getFocusView(), nullptr);
    EXPECT_FALSE(t.key(VKEY_RETURN));
    EXPECT_TRUE(t.listener.events.empty());
}

// Shows every text with a suffix, through the base setter.
class SuffixEdit : public CTextEdit
{
public:
    using CTextEdit::CTextEdit;
    // Runs the base setter twice. The second call is qualified, so it does not re-enter this
    // override and the suffix is added once: "3" becomes "3 dB".
    void setText(const UTF8String& txt) override
    {
        CTextEdit::setText(txt);
        CTextEdit::setText(getText() + " dB");
    }
};

TEST(TextEditTest, CommitGoesThroughTheDerivedSetter)
{
    auto* edit = new SuffixEdit(CRect(10, 10, 110, 30), nullptr, 4, "");
    TestFrame t(edit);
    t.down(20, 20);
    t.key(VKEY_NONE, 0, '3');
    t.key(VKEY_RETURN);
    // The suffix on the committed text shows that the commit went through the virtual setText.
    EXPECT_EQ(edit->getText().getString(), "3 dB");
}

TEST(TextEditTest, RightClickDoesNotEdit)
{
    auto* edit = new CTextEdit(CRect(10, 10, 110, 30), nullptr, 4, "a");
    TestFrame t(edit);
    // Only the left button opens the edit; a right press is left unhandled.
    EXPECT_EQ(t.down(20, 20, kRButton), kMouseEventNotHandled);
    EXPECT_FALSE(edit->isEditingText());
}

TEST(ParamDisplayTest, ShowsTheValueWithItsPrecision)
{
    struct Case
    {
        float value;
        uint8 precision;
        const char* text;
    };
    // At precision 1, 0.125 shows as "0.1". Precision 200 gives 16 decimals, so no more digits
    // than that are expected.
    const Case cases[] = {
        {0.5f, 2, "0.50"}, {0.125f, 1, "0.1"}, {3, 0, "3"}, {0.5f, 200, "0.5000000000000000"}};
    for (const Case& c : cases)
    {
        // Probe only lifts the protected valueText into public view.
        struct Probe : CParamDisplay
        {
            using CParamDisplay::CParamDisplay;
            using CParamDisplay::valueText;
        };
        Probe display(CRect(0, 0, 50, 20));
        // A max of 10 keeps 3 within range.
        display.setMax(10);
        display.setValue(c.value);
        display.setPrecision(c.precision);
        EXPECT_EQ(display.valueText(), c.text);
    }
}

TEST(ParamDisplayTest, DrawsBackFrameAndText)
{
    auto* display = new CTextLabel(CRect(10, 10, 110, 40), "WWWW");
    display->setBackColor(kBlueCColor);
    display->setFrameColor(kRedCColor);
    display->setFontColor(kGreenCColor);
    display->setFrameWidth(2);
    TestFrame t(display);
    COffscreenContext* s = t.surface();
    // With a frame width of 2, (10, 25) lies on the left frame and (15, 15) lies inside, on the
    // back colour. The text is searched for in the middle band of the label.
    EXPECT_EQ(s->getPixel(10, 25), kRedCColor);
    EXPECT_EQ(s->getPixel(15, 15), kBlueCColor);
    bool green = false;
    for (int x = 40; x < 80 && !green; ++x)
        for (int y = 18; y < 32 && !green; ++y)
            green = s->getPixel(x, y) == kGreenCColor;
    EXPECT_TRUE(green);
    // Without a frame or text, the same edge pixel shows the back colour after a repaint.
    display->setStyle(kNoFrame);
    display->setText("");
    display->invalid();
    t.paint();
    EXPECT_EQ(s->getPixel(10, 25), kBlueCColor);
}

TEST(TextLabelTest, SetTextRedrawsOnlyOnChange)
{
    auto* label = new CTextLabel(CRect(10, 10, 110, 40), "x");
    TestFrame t(label);
    // paint reports whether anything was redrawn. Setting the same text invalidates nothing, so
    // nothing is redrawn.
    label->setText("x");
    EXPECT_FALSE(t.paint());
    label->setText("y");
    EXPECT_TRUE(t.paint());
}

} // namespace
