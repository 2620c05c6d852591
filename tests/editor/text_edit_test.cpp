#include <cstdlib>
#include <gtest/gtest.h>

#include "control_test_support.h"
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

VstKeyCode ch(int32 c)
{
    VstKeyCode code;
    code.character = c;
    return code;
}

VstKeyCode vk(uint8 virt)
{
    VstKeyCode code;
    code.virt = virt;
    return code;
}

TEST(TextEditTest, EnterCommitsEscapeCancels)
{
    const TypedCase cases[] = {
        {{vk(VKEY_BACK), vk(VKEY_BACK), ch('4'), ch('2'), vk(VKEY_RETURN)},
         "1.42",
         {"begin", "value 0", "end"}},
        {{ch('7'), vk(VKEY_ENTER)}, "1.507", {"begin", "value 0", "end"}},
        {{ch('7'), vk(VKEY_ESCAPE)}, "1.50", {}},
        {{vk(VKEY_BACK), vk(VKEY_BACK), vk(VKEY_BACK), vk(VKEY_BACK), vk(VKEY_BACK),
          vk(VKEY_RETURN)},
         "",
         {"begin", "value 0", "end"}},
        {{ch(0xE9), ch(0x20AC), ch(0x1F600), vk(VKEY_BACK), vk(VKEY_RETURN)},
         "1.50\xC3\xA9\xE2\x82\xAC",
         {"begin", "value 0", "end"}},
        {{ch(7), ch(0xD800), ch(0x110000), vk(VKEY_RETURN)},
         "1.50",
         {"begin", "value 0", "end"}}, // not typable
    };
    for (const TypedCase& c : cases)
    {
        auto* edit = new CTextEdit(CRect(10, 10, 110, 30), nullptr, 4, "1.50");
        TestFrame t(edit);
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

TEST(TextEditTest, LosingTheFocusCommits)
{
    auto* edit = new CTextEdit(CRect(10, 10, 110, 30), nullptr, 4, "a");
    TestFrame t(edit);
    t.down(20, 20);
    t.key(VKEY_NONE, 0, 'b');
    t.frame->setFocusView(nullptr);
    EXPECT_EQ(edit->getText().getString(), "ab");
    EXPECT_EQ(t.listener.events, Events({"begin", "value 0", "end"}));
}

TEST(TextEditTest, PressOutsideTheEditCommits)
{
    auto* edit = new CTextEdit(CRect(10, 10, 110, 30), nullptr, 4, "a");
    TestFrame t(edit);
    t.down(20, 20);
    t.key(VKEY_NONE, 0, 'c');
    t.down(150, 150);
    EXPECT_EQ(edit->getText().getString(), "ac");
    EXPECT_EQ(t.frame->getFocusView(), nullptr);
}

TEST(TextEditTest, ConversionsTurnTextIntoValueAndBack)
{
    auto* edit = new CTextEdit(CRect(10, 10, 110, 30), nullptr, 4, "");
    edit->setMax(10);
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
            text = std::to_string(static_cast<int>(value)) + " units";
            return true;
        });
    TestFrame t(edit);
    t.down(20, 20);
    for (char c : std::string("42"))
        t.key(VKEY_NONE, 0, c);
    t.key(VKEY_RETURN);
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
    EXPECT_EQ(edit->getText().getString(), "3 dB");
}

TEST(TextEditTest, RightClickDoesNotEdit)
{
    auto* edit = new CTextEdit(CRect(10, 10, 110, 30), nullptr, 4, "a");
    TestFrame t(edit);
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
    const Case cases[] = {
        {0.5f, 2, "0.50"}, {0.125f, 1, "0.1"}, {3, 0, "3"}, {0.5f, 200, "0.5000000000000000"}};
    for (const Case& c : cases)
    {
        struct Probe : CParamDisplay
        {
            using CParamDisplay::CParamDisplay;
            using CParamDisplay::valueText;
        };
        Probe display(CRect(0, 0, 50, 20));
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
    EXPECT_EQ(s->getPixel(10, 25), kRedCColor);
    EXPECT_EQ(s->getPixel(15, 15), kBlueCColor);
    bool green = false;
    for (int x = 40; x < 80 && !green; ++x)
        for (int y = 18; y < 32 && !green; ++y)
            green = s->getPixel(x, y) == kGreenCColor;
    EXPECT_TRUE(green);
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
    label->setText("x");
    EXPECT_FALSE(t.paint());
    label->setText("y");
    EXPECT_TRUE(t.paint());
}

} // namespace
