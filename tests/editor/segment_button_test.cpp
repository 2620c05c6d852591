/*
 * Checks CSegmentButton: its value is the selected index over the count less one, and a press
 * selects the segment under the pointer. It also covers vertical layout, arrow keys, and the
 * selected segment painting with the highlighted gradient. makeButton adds count segments labelled
 * A, B and on, with empty rectangles that the button fills in by its own layout.
 */
#include <gtest/gtest.h>

#include "control_test_support.h"
#include "editor/toolkit/segment_button.h"

using namespace control_test;

namespace
{
CSegmentButton* makeButton(int count, const CRect& size = CRect(0, 0, 150, 30))
{
    auto* button = new CSegmentButton(size);
    for (int i = 0; i < count; ++i)
        button->addSegment({std::string(1, static_cast<char>('A' + i)), CRect()});
    return button;
}

TEST(SegmentButtonTest, ValueIsIndexOverCountLessOne)
{
    for (int count = 1; count <= 5; ++count)
    {
        auto button = SharedPointer<CSegmentButton>::adopt(makeButton(count));
        for (int index = 0; index < count; ++index)
        {
            button->setSelectedSegment(index);
            // One segment gives 0 rather than a division by zero; with four segments, index 2
            // gives 2/3.
            const float expected = count == 1 ? 0.f : static_cast<float>(index) / (count - 1);
            EXPECT_FLOAT_EQ(button->getValue(), expected) << count << " " << index;
            EXPECT_EQ(button->getSelectedSegment(), index);
        }
        button->setSelectedSegment(count); // outside: ignored
        EXPECT_EQ(button->getSelectedSegment(), count - 1);
    }
}

TEST(SegmentButtonTest, ClickSelectsTheSegmentUnderThePointer)
{
    struct Case
    {
        CCoord x;
        Events expected;
    };
    // Three segments over 150 pixels are 50 wide each: x 10 is segment 0, which is already
    // selected, so there is no edit and nothing to paint; x 60 is segment 1 (0.5) and x 149 is
    // segment 2 (1).
    const Case cases[] = {
        {10, {}}, // already selected
        {60, {"begin", "value 0.5", "end"}},
        {149, {"begin", "value 1", "end"}},
    };
    for (const Case& c : cases)
    {
        auto* button = makeButton(3);
        TestFrame t(button);
        EXPECT_EQ(t.down(c.x, 15), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_EQ(t.listener.events, c.expected) << c.x;
        EXPECT_EQ(t.paint(), !c.expected.empty());
    }
}

TEST(SegmentButtonTest, VerticalLayoutAndKeys)
{
    auto* button = makeButton(4, CRect(0, 0, 40, 80));
    button->setStyle(CSegmentButton::Style::kVertical);
    TestFrame t(button);
    // 80 pixels over four segments gives 20 each, so segment 2 is y 40 to 60 and y 65 falls in
    // segment 3.
    EXPECT_EQ(button->getSegments()[2].rect, CRect(0, 40, 40, 60));
    t.down(20, 65);
    EXPECT_EQ(button->getSelectedSegment(), 3);
    ASSERT_TRUE(t.frame->setFocusView(button));
    EXPECT_TRUE(t.key(VKEY_UP));
    EXPECT_EQ(button->getSelectedSegment(), 2);
    EXPECT_TRUE(t.key(VKEY_DOWN));
    EXPECT_TRUE(t.key(VKEY_DOWN)); // past the end: nothing
    // Values print as eight characters, so 2/3 reads 0.666667; the last Down is still reported as
    // handled even though it sends nothing.
    EXPECT_EQ(t.listener.events, Events({"begin", "value 1", "end", "begin",
                                         "value " + std::to_string(2.f / 3).substr(0, 8), "end",
                                         "begin", "value 1", "end"}));
}

TEST(SegmentButtonTest, SelectedSegmentDrawsHighlighted)
{
    auto* button = makeButton(3);
    button->setGradient(makeOwned<CGradient>(kBlueCColor, kBlueCColor));
    button->setGradientHighlighted(makeOwned<CGradient>(kRedCColor, kRedCColor));
    button->setSelectedSegment(1);
    TestFrame t(button);
    EXPECT_EQ(t.surface()->getPixel(25, 4), kBlueCColor);
    // Segment 1 spans x 50 to 100 and draws with the red highlighted gradient, while the others
    // use blue.
    EXPECT_EQ(t.surface()->getPixel(75, 4), kRedCColor);
    EXPECT_EQ(t.surface()->getPixel(125, 4), kBlueCColor);
}

} // namespace
