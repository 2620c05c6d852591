/*
 * Checks the offscreen draw context pixel by pixel. Aliased fills and strokes must cover exact
 * pixels, offset and clip must move and limit drawing, and saved state must come back. Lines,
 * shapes and gradients must land in their colours, text must be measured and kept inside its box,
 * and PNG export must keep the size. Anti-aliasing and alpha must blend as expected. Each test
 * starts from paper(), a surface filled with kPaper, and treats any other pixel as drawing.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <string>

#include "editor/toolkit/bitmap.h"
#include "editor/toolkit/font.h"
#include "editor/toolkit/offscreen_context.h"

using namespace VSTGUI;

namespace
{
// The two colours are far apart, so an exact match on kInk cannot come from the background.
constexpr CColor kPaper(250, 250, 250);
constexpr CColor kInk(200, 30, 40);

SharedPointer<COffscreenContext> paper(int w, int h)
{
    // The whole surface is filled, so any pixel that is not kPaper was put there by the test.
    auto context = COffscreenContext::create(w, h);
    context->setFillColor(kPaper);
    context->drawRect(CRect(0, 0, w, h), kDrawFilled);
    return context;
}

// Pixels of exactly `colour` inside the rectangle, and of any other colour outside it.
int countColour(const COffscreenContext& context, const CColor& colour, const CRect& where,
                int& outside)
{
    int inside = 0;
    outside = 0;
    for (int y = 0; y < context.getHeight(); ++y)
        for (int x = 0; x < context.getWidth(); ++x)
        {
            const bool in = where.pointInside(CPoint(x, y));
            const bool match = context.getPixel(x, y) == colour;
            if (in && match)
                ++inside;
            // Outside the rectangle, any pixel that is not paper counts, not just ink, so a stray
            // blended edge also fails.
            if (!in && context.getPixel(x, y) != kPaper)
                ++outside;
        }
    return inside;
}
} // namespace

TEST(CDrawContextTest, AliasedFilledRectCoversExactlyItsPixels)
{
    auto context = paper(20, 20);
    context->setFillColor(kInk);
    context->drawRect(CRect(3, 4, 9, 14), kDrawFilled);
    int outside = 0;
    // The right and bottom edges are exclusive, so CRect(3, 4, 9, 14) covers 6 × 10 = 60 pixels.
    EXPECT_EQ(countColour(*context, kInk, CRect(3, 4, 9, 14), outside), 6 * 10);
    EXPECT_EQ(outside, 0);
}

TEST(CDrawContextTest, OffsetMovesAndClipLimitsDrawing)
{
    auto context = paper(20, 20);
    context->setOffset(CPoint(5, 5));
    context->setClipRect(CRect(0, 0, 4, 4)); // surface 5..9
    context->setFillColor(kInk);
    context->drawRect(CRect(-5, -5, 20, 20), kDrawFilled);
    int outside = 0;
    // With the (5, 5) offset, the local clip 0..4 becomes surface 5..9, a 4 × 4 area of 16 pixels.
    EXPECT_EQ(countColour(*context, kInk, CRect(5, 5, 9, 9), outside), 16);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(context->getClipRect(), CRect(0, 0, 4, 4));
    context->resetClipRect();
    // Reset gives the whole 20 × 20 surface in local terms: 0 - 5 = -5 up to 20 - 5 = 15.
    EXPECT_EQ(context->getClipRect(), CRect(-5, -5, 15, 15));
}

TEST(CDrawContextTest, SavedStateComesBack)
{
    auto context = paper(10, 10);
    context->setFrameColor(kInk);
    context->setLineWidth(3);
    context->setOffset(CPoint(1, 2));
    context->saveGlobalState();
    context->setFrameColor(kPaper);
    context->setLineWidth(1);
    context->setOffset(CPoint());
    context->setClipRect(CRect(0, 0, 1, 1));
    context->restoreGlobalState();
    EXPECT_EQ(context->getFrameColor(), kInk);
    EXPECT_EQ(context->getLineWidth(), 3);
    EXPECT_EQ(context->getOffset(), CPoint(1, 2));
    // The restored clip is the full 10 × 10 surface seen through offset (1, 2), which gives -1, -2
    // to 9, 8.
    EXPECT_EQ(context->getClipRect(), CRect(-1, -2, 9, 8));
}

TEST(CDrawContextTest, StrokedRectStaysInsideItsRectangle)
{
    auto context = paper(20, 20);
    context->setFrameColor(kInk);
    context->setLineWidth(2);
    context->drawRect(CRect(2, 2, 12, 10), kDrawStroked);
    int outside = 0;
    // A 10 x 8 outline two pixels wide: 80 - 6 * 4.
    EXPECT_EQ(countColour(*context, kInk, CRect(2, 2, 12, 10), outside), 80 - 24);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(context->getPixel(6, 6), kPaper);
}

TEST(CDrawContextTest, LinesEllipsesAndPolygonsDrawInTheirColours)
{
    auto context = paper(40, 40);
    context->setFrameColor(kInk);
    // The line is one pixel wide, so rows 4 and 6 stay paper.
    context->drawLine(CPoint(0, 5), CPoint(40, 5));
    for (int x = 0; x < 40; ++x)
        ASSERT_EQ(context->getPixel(x, 5), kInk) << x;
    EXPECT_EQ(context->getPixel(10, 4), kPaper);
    EXPECT_EQ(context->getPixel(10, 6), kPaper);

    context->setFillColor(CColor(0, 0, 255));
    context->drawEllipse(CRect(10, 10, 30, 30), kDrawFilled);
    EXPECT_EQ(context->getPixel(20, 20), CColor(0, 0, 255));
    EXPECT_EQ(context->getPixel(11, 11), kPaper); // outside the circle, inside its box

    context->setFillColor(CColor(0, 128, 0));
    context->drawPolygon({{0, 39}, {8, 30}, {16, 39}}, kDrawFilled);
    EXPECT_EQ(context->getPixel(8, 37), CColor(0, 128, 0));
    EXPECT_EQ(context->getPixel(1, 31), kPaper);
}

TEST(CDrawContextTest, TwoStopGradientRunsFromStartToEnd)
{
    auto context = paper(101, 4);
    CGradient gradient(CColor(0, 0, 0), CColor(200, 100, 50));
    // The gradient's ends sit at the centres of pixels 0 and 100, so pixel 50 lies exactly
    // halfway. That gives 100, 50 and 25, within 2.
    context->fillLinearGradient(CRect(0, 0, 101, 4), gradient, CPoint(0.5, 0), CPoint(100.5, 0));
    const CColor start = context->getPixel(0, 1);
    const CColor middle = context->getPixel(50, 1);
    const CColor end = context->getPixel(100, 1);
    EXPECT_LE(start.red, 2);
    EXPECT_NEAR(middle.red, 100, 2);
    EXPECT_NEAR(middle.green, 50, 2);
    EXPECT_NEAR(middle.blue, 25, 2);
    EXPECT_GE(end.red, 198);
}

TEST(CDrawContextTest, TextIsMeasuredAndDrawnInsideItsRectangle)
{
    auto context = paper(120, 30);
    context->setFont(getBuiltInFont(kNormalFontSmallName));
    const CCoord w = context->getStringWidth("W");
    const CCoord ww = context->getStringWidth("WW");
    EXPECT_GT(w, 5);
    EXPECT_LT(w, 15);
    // Advances add up exactly, which the test relies on rather than on any particular glyph width.
    EXPECT_DOUBLE_EQ(ww, 2 * w); // unhinted advances add up
    EXPECT_EQ(context->getStringWidth(""), 0);
    context->setFont(getBuiltInFont(kNormalFontName));
    EXPECT_GT(context->getStringWidth("W"), w); // the larger built-in font

    context->setFontColor(CColor(0, 0, 0));
    const CRect box(10, 5, 60, 20);
    context->drawString("1234.56", box, kLeftText);
    int inkInside = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
        {
            if (context->getPixel(x, y) == kPaper)
                continue;
            // Any inked pixel outside the box fails at once with its position.
            ASSERT_TRUE(box.pointInside(CPoint(x, y))) << x << "," << y;
            ++inkInside;
        }
    EXPECT_GT(inkInside, 20);
}

TEST(CDrawContextTest, AlignmentPlacesTheText)
{
    // The scan runs column by column, so the first hit is the leftmost inked column.
    auto probe = [](CHoriTxtAlign align)
    {
        auto context = paper(200, 20);
        context->setFontColor(CColor(0, 0, 0));
        context->drawString("ab", CRect(0, 0, 200, 20), align);
        for (int x = 0; x < 200; ++x)
            for (int y = 0; y < 20; ++y)
                if (context->getPixel(x, y) != kPaper)
                    return x;
        return -1;
    };
    const int left = probe(kLeftText);
    const int centre = probe(kCenterText);
    const int right = probe(kRightText);
    EXPECT_GE(left, 0);
    EXPECT_LT(left, 3);
    // "ab" is roughly 16 pixels wide, so centred text starts near 100 - 8, with 6 pixels of
    // tolerance.
    EXPECT_NEAR(centre, 100 - 8, 6);
    EXPECT_GT(right, 180);
}

TEST(COffscreenContextTest, WritesAPngOfItsSize)
{
    auto context = paper(33, 17);
    const std::string path = ::testing::TempDir() + "offscreen_context_test.png";
    // The file is read back with cairo to check the size, then deleted.
    ASSERT_TRUE(context->writePNG(path));
    cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read), 33);
    EXPECT_EQ(cairo_image_surface_get_height(read), 17);
    cairo_surface_destroy(read);
    std::remove(path.c_str());
    // A pixel read outside the surface answers transparent black.
    EXPECT_EQ(context->getPixel(-1, 0), CColor(0, 0, 0, 0));
}

TEST(CDrawContextTest, AntiAliasedModeBlendsEdgesAndAliasedModeDoesNot)
{
    auto countBlended = [](CDrawMode mode)
    {
        auto context = paper(30, 30);
        context->setDrawMode(mode);
        context->setFrameColor(CColor(0, 0, 0));
        context->drawLine(CPoint(2, 3), CPoint(27, 21));
        int blended = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
            {
                const CColor c = context->getPixel(x, y);
                if (c != kPaper && c != CColor(0, 0, 0))
                    ++blended;
            }
        return blended;
    };
    // Aliased drawing gives only ink or paper. Anti-aliased drawing must leave more than 10
    // blended pixels along the slope.
    EXPECT_EQ(countBlended(kAliasing), 0);
    EXPECT_GT(countBlended(kAntiAliasing), 10);
}

TEST(CDrawContextTest, BitmapAlphaAndGlobalAlphaScaleTheSource)
{
    // Row 0 of the lamp strip's frame 1 is transparent; its centre is an opaque lit lamp.
    CBitmap lamp(CResourceDescription("red.png"));
    auto full = paper(16, 16);
    lamp.draw(full, CRect(0, 0, 16, 16), CPoint(0, 16));
    const CColor opaque = full->getPixel(8, 8);
    ASSERT_EQ(opaque.alpha, 255);
    ASSERT_NE(opaque, kPaper);

    auto half = paper(16, 16);
    half->setGlobalAlpha(0.5f);
    // Global alpha 0.5 weights the lamp and the paper equally, so each channel ends up midway
    // between them.
    lamp.draw(half, CRect(0, 0, 16, 16), CPoint(0, 16), 1.f);
    const CColor mixed = half->getPixel(8, 8);
    EXPECT_NEAR(mixed.red, (opaque.red + kPaper.red) / 2.0, 1.5);
    EXPECT_NEAR(mixed.green, (opaque.green + kPaper.green) / 2.0, 1.5);

    auto quarter = paper(16, 16);
    quarter->setGlobalAlpha(0.5f);
    // Bitmap alpha 0.5 times global alpha 0.5 gives the lamp a weight of 0.25 and the paper 0.75.
    lamp.draw(quarter, CRect(0, 0, 16, 16), CPoint(0, 16), 0.5f);
    EXPECT_NEAR(quarter->getPixel(8, 8).green, opaque.green * 0.25 + kPaper.green * 0.75, 1.5);
}
