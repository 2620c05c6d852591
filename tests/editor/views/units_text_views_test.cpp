/*
 * Checks that the QX text edit and label show their text followed by a blank and their unitsText,
 * and that copies, conversion functions and typed input keep that behaviour. kShownCases pairs
 * each text and units with the expected display. expectShown runs one view through the cases in
 * order, setting unitsText before each setText. leadingNumber reads a text the way the controller
 * does, so units after the number do not stop it from parsing.
 */
#include <cstdio>
#include <gtest/gtest.h>
#include <type_traits>

#include "editor/control_test_support.h"
#include "editor/views/text_edit_qx.h"
#include "editor/views/text_label_qx.h"

using namespace control_test;

// The asserts pin each class's base and where it is named from: the edit from the global scope,
// the label from VSTGUI.
static_assert(std::is_base_of<VSTGUI::CTextEdit, ::CTextEditQX>::value, "global, on CTextEdit");
static_assert(std::is_base_of<VSTGUI::CTextLabel, VSTGUI::CTextLabelQX>::value, "on CTextLabel");

namespace
{
const CRect kRect(10, 10, 110, 30);

struct ShownCase
{
    const char* units;
    const char* text;
    const char* shown;
};

const ShownCase kShownCases[] = {
    {"dB", "0.50", "0.50 dB"},
    {"dB", "", " dB"},
    {"dB", "0.50 dB", "0.50 dB dB"}, // never checked for units already there
    {"", "0.50", "0.50"},            // no units: no trailing blank either
    {" dB", "1", "1  dB"},           // a leading blank of the units stays
    {"m Sec", "x", "x m Sec"},
    {"\xC2\xB5s", "3", "3 \xC2\xB5s"}, // UTF-8 bytes copied as they are
};

template <class View>
void expectShown(View& view)
{
    for (const ShownCase& c : kShownCases)
    {
        // Units are set before each setText because the suffix is added when the text is set, not
        // when the units change.
        view.unitsText = c.units;
        view.setText(c.text);
        EXPECT_EQ(view.getText().getString(), c.shown) << '"' << c.text << "\" + " << c.units;
    }
}

// The controller's reading of a typed text: the leading number, the rest ignored.
bool leadingNumber(const std::string& text, double& value)
{
    // sscanf reports one conversion when the text starts with a number. "3 mSec" gives 3 and true,
    // while text without a leading number gives false.
    return std::sscanf(text.c_str(), "%lf", &value) == 1;
}
} // namespace

TEST(UnitsTextViewsTest, EditShowsTextThenBlankThenUnits)
{
    auto edit = makeOwned<CTextEditQX>(kRect, nullptr, 3, "1234.56");
    expectShown(*edit);
}

TEST(UnitsTextViewsTest, LabelShowsTextThenBlankThenUnits)
{
    auto label = makeOwned<CTextLabelQX>(kRect, "1234.56");
    expectShown(*label);
}

// Text given to the constructor stays bare even after units are set. Only a later setText adds
// them.
TEST(UnitsTextViewsTest, InitialTextIsShownWithoutUnitsUntilTheFirstSet)
{
    auto edit = makeOwned<CTextEditQX>(kRect, nullptr, 3, "1234.56");
    auto label = makeOwned<CTextLabelQX>(kRect, "1234.56");
    edit->unitsText = "dB";
    label->unitsText = "dB";
    EXPECT_EQ(edit->getText().getString(), "1234.56");
    EXPECT_EQ(label->getText().getString(), "1234.56");
    EXPECT_TRUE(edit->unitsText == "dB" && label->unitsText == "dB");
    EXPECT_EQ(edit->getTag(), 3);
}

// Both sets go through the base's conversions, so an installed value-to-string conversion has
// the last word on the shown text.
TEST(UnitsTextViewsTest, BothSetsGoThroughTheBaseConversions)
{
    auto edit = makeOwned<CTextEditQX>(kRect, nullptr, 3, "");
    // The maximum is raised to 100 so that 42 lies inside the control's range.
    edit->setMax(100.f);
    edit->unitsText = "Hz";
    edit->setStringToValueFunction(
        [](const std::string& text, float& value)
        {
            double parsed = 0;
            if (!leadingNumber(text, parsed))
                return false;
            value = static_cast<float>(parsed);
            return true;
        });
    edit->setValueToStringFunction(
        [](float value, std::string& text)
        {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value));
            text = buffer;
            return true;
        });
    edit->setText("42");
    // The converted text "42.0" carries no "Hz", while the parsed value is 42.
    EXPECT_EQ(edit->getText().getString(), "42.0");
    EXPECT_EQ(edit->getValue(), 42.f);
}

TEST(UnitsTextViewsTest, TypedValueReachesTheListenerWithItsUnitsAndReadsAsTheNumber)
{
    // A listener that reads the text back as the controller does.
    struct Reader : RecordingListener
    {
        void valueChanged(CControl* control) override
        {
            RecordingListener::valueChanged(control);
            const auto* edit = dynamic_cast<CTextEditQX*>(control);
            read = edit ? edit->getText().getString() : "";
            parsed = leadingNumber(read, value);
        }
        std::string read;
        double value = -1;
        bool parsed = false;
    };
    // TestFrame hosts the edit so that the click and the keys reach it as real events.
    auto* edit = new CTextEditQX(kRect, nullptr, 7, "");
    edit->unitsText = "mSec";
    TestFrame t(edit);
    Reader reader;
    edit->setListener(&reader);
    // The click opens editing, '3' is typed, and Return commits. The listener then sees begin, one
    // value change and end, and reads back "3 mSec".
    t.down(20, 20);
    t.key(VKEY_NONE, 0, '3');
    t.key(VKEY_RETURN);
    EXPECT_EQ(edit->getText().getString(), "3 mSec");
    EXPECT_EQ(reader.read, "3 mSec");
    EXPECT_TRUE(reader.parsed);
    EXPECT_EQ(reader.value, 3.0);
    EXPECT_EQ(reader.events.front(), "begin");
    EXPECT_EQ(reader.events.back(), "end");
    EXPECT_EQ(reader.events.size(), 3u);
}

TEST(UnitsTextViewsTest, CopiesKeepClassAndUnits)
{
    auto edit = makeOwned<CTextEditQX>(kRect, nullptr, 3, "");
    auto label = makeOwned<CTextLabelQX>(kRect, "");
    edit->unitsText = "dB";
    label->unitsText = "Hz";
    auto editCopy = SharedPointer<CView>::adopt(edit->newCopy());
    auto labelCopy = SharedPointer<CView>::adopt(label->newCopy());
    auto* e = dynamic_cast<CTextEditQX*>(editCopy.get());
    auto* l = dynamic_cast<CTextLabelQX*>(labelCopy.get());
    ASSERT_NE(e, nullptr);
    ASSERT_NE(l, nullptr);
    // Each copy was given no units of its own, so the suffixes shown come from its source.
    e->setText("1");
    l->setText("2");
    EXPECT_EQ(e->getText().getString(), "1 dB");
    EXPECT_EQ(l->getText().getString(), "2 Hz");
}
