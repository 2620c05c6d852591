/*
 * Checks the toolkit's value types: CRect hit testing, construction and set operations, how
 * CButtonState splits a raw state word into a left-button test and modifier bits, the mask
 * constants, and lookup of built-in colours by name. Each test builds values directly, with no
 * frame or drawing.
 */
#include <gtest/gtest.h>

#include "editor/toolkit/button_state.h"
#include "editor/toolkit/color.h"
#include "editor/toolkit/geometry.h"

using namespace VSTGUI;

TEST(CRectTest, InsideIncludesLeftAndTopEdgesOnly)
{
    // Right and bottom are exclusive, so 29.999 and 49.999 still hit while x 30 or y 50 miss.
    const CRect rect(10, 20, 30, 50);
    struct Case
    {
        CPoint point;
        bool inside;
    };
    const Case cases[] = {
        {{10, 20}, true},  {{29.999, 49.999}, true}, {{30, 20}, false},
        {{10, 50}, false}, {{9.999, 30}, false},     {{20, 19.999}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rect.pointInside(c.point), c.inside) << c.point.x << "," << c.point.y;
}

TEST(CRectTest, OriginAndSizeMakeTheRectangle)
{
    // The second point is a size: right = 10 + 75 = 85 and bottom = 20 + 15 = 35.
    EXPECT_EQ(CRect(CPoint(10, 20), CPoint(75, 15)), CRect(10, 20, 85, 35));
}

TEST(CRectTest, BoundUniteAndOverlap)
{
    CRect a(0, 0, 10, 10);
    // Each operation works on a temporary CRect(a), so a keeps (0, 0, 10, 10) for every line;
    // bound keeps only the intersection.
    EXPECT_EQ(CRect(a).bound(CRect(5, 5, 20, 20)), CRect(5, 5, 10, 10));
    EXPECT_TRUE(CRect(a).bound(CRect(20, 20, 30, 30)).isEmpty());
    EXPECT_EQ(CRect(a).unite(CRect(5, -5, 20, 3)), CRect(0, -5, 20, 10));
    // An empty rect is ignored by unite, whichever side it is on.
    EXPECT_EQ(CRect().unite(CRect(1, 2, 3, 4)), CRect(1, 2, 3, 4));
    EXPECT_EQ(CRect(a).unite(CRect()), a);
    EXPECT_TRUE(a.rectOverlap(CRect(9, 9, 12, 12)));
    EXPECT_FALSE(a.rectOverlap(CRect(10, 0, 12, 10))); // touching edges do not overlap
    EXPECT_EQ(CRect(a).offset(3, 4), CRect(3, 4, 13, 14));
    EXPECT_EQ(CRect(a).moveTo(CPoint(-1, -2)), CRect(-1, -2, 9, 8));
}

TEST(CButtonStateTest, LeftButtonAloneWhateverTheModifiers)
{
    struct Case
    {
        uint32 state;
        bool left;
        uint32 modifiers;
    };
    // Bit 2 counts as the left button alone whatever bits 1, 16, 32, 64 or 128 add, while any of
    // 4, 8, 256 or 512 makes it not alone; the modifier state keeps only bits 16 to 128, so 2 | 1
    // reports 0.
    const Case cases[] = {
        {2, true, 0},      {2 | 16, true, 16}, {2 | 32 | 64, true, 96}, {2 | 1, true, 0},
        {2 | 4, false, 0}, {2 | 8, false, 0},  {2 | 256, false, 0},     {2 | 512, false, 0},
        {4, false, 0},     {0, false, 0},      {2 | 128, true, 128},
    };
    for (const auto& c : cases)
    {
        const CButtonState state(c.state);
        EXPECT_EQ(state.isLeftButton(), c.left) << c.state;
        EXPECT_EQ(state.getModifierState(), c.modifiers) << c.state;
    }
    // 782 is 2 + 4 + 8 + 256 + 512 and 240 is 16 + 32 + 64 + 128, the bits the cases above treat
    // as buttons and as modifiers.
    EXPECT_EQ(kMouseButtonMask, 782u);
    EXPECT_EQ(kModifierMask, 240u);
    EXPECT_EQ(kDefaultValueModifier, 32u);
    EXPECT_EQ(kZoomModifier, 16u);
}

TEST(CColorTest, BuiltInNames)
{
    CColor color;
    // Lookups need the exact case and the leading prefix, so the last two fail.
    ASSERT_TRUE(getBuiltInColor("~ BlackCColor", color));
    EXPECT_EQ(color, CColor(0, 0, 0, 255));
    ASSERT_TRUE(getBuiltInColor("~ WhiteCColor", color));
    EXPECT_EQ(color, CColor(255, 255, 255, 255));
    ASSERT_TRUE(getBuiltInColor("~ GreenCColor", color));
    EXPECT_EQ(color, CColor(0, 255, 0, 255));
    EXPECT_FALSE(getBuiltInColor("~ blackccolor", color));
    EXPECT_FALSE(getBuiltInColor("BlackCColor", color));
}
