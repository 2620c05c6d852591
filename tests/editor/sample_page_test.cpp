/*
 * Assembles an editor-sized view tree from artwork bitmaps: six labelled film-strip knobs on a
 * page, with a bottom strip. The tree is painted offscreen, the result is written as a PNG and a
 * few pixels are probed. Caption draws centred text in the small built-in font, and bitmapView
 * makes a plain view that shows one bitmap as its background.
 */
#include <gtest/gtest.h>
#include <string>

#include "editor/toolkit/frame.h"
#include "test_views.h"

using namespace VSTGUI;
using namespace test_views;

namespace
{
// A caption in the small built-in font.
class Caption : public CView
{
public:
    Caption(const CRect& size, const char* text) : CView(size), text(text) {}
    void draw(CDrawContext* context) override
    {
        context->setFont(getBuiltInFont(kNormalFontSmallName));
        context->setFontColor(CColor(0x59, 0x36, 0x29));
        context->drawString(text, getViewSize(), kCenterText);
        // Clearing the dirty flag marks the caption as painted.
        setDirty(false);
    }

private:
    const char* text;
};

CView* bitmapView(const CRect& size, const char* resource)
{
    auto* view = new CView(size);
    view->setBackground(makeOwned<CBitmap>(CResourceDescription(resource)));
    return view;
}
} // namespace

// An editor-sized tree built by hand from the artwork, painted offscreen and saved for review.
TEST(SamplePageTest, RendersAnEditorSizedPageOffscreen)
{
    CFrame* frame = new CFrame(CRect(0, 0, 890, 564), nullptr);
    auto* page = new CViewContainer(CRect(0, 0, 890, 504));
    page->setBackground(makeOwned<CBitmap>(CResourceDescription("container.png")));
    auto knobs = makeOwned<CBitmap>(CResourceDescription("knobs.png"));
    const char* names[] = {"Input", "Gain", "OD", "Bass", "Treble", "Volume"};
    for (int i = 0; i < 6; ++i)
    {
        // Groups are 75 by 85 pixels and 95 apart, so the six span x 60 to 610.
        auto* group = new CViewContainer(CRect(60 + i * 95, 60, 135 + i * 95, 145));
        group->setTransparency(true);
        group->addView(new Caption(CRect(0, 5, 75, 20), names[i]));
        // A 64 by 60 knob with 63 images of 64 pixels; the values run 0, 0.2, up to 1 across the
        // six.
        auto* knob = new FilmStripView(CRect(5, 21, 69, 81), knobs, 63, 64);
        knob->value = i / 5.f;
        group->addView(knob);
        page->addView(group);
    }
    page->addView(bitmapView(CRect(390, 310, 512, 375), "medanalogvumeter.png"));
    page->addView(bitmapView(CRect(100, 300, 200, 302), "horizontal_line.png"));
    // The strip spans y 500 to 564 and the page 0 to 504, so the strip, added after the page,
    // overlaps the page's last four rows.
    auto* strip = new CViewContainer(CRect(0, 500, 890, 564));
    strip->setBackground(makeOwned<CBitmap>(CResourceDescription("bottomstrip2.png")));
    strip->addView(bitmapView(CRect(105, 40, 121, 56), "red_invert.png"));
    frame->addView(page);
    frame->addView(strip);
    ASSERT_TRUE(frame->open(nullptr));
    COffscreenContext* surface = frame->paintOffscreen();
    ASSERT_NE(surface, nullptr);

    // The PNG goes to gtest's temporary directory.
    const std::string path = ::testing::TempDir() + "editor_sample_page.png";
    EXPECT_TRUE(surface->writePNG(path));
    // Probes: the page is opaque artwork; the strip covers the page's last rows.
    EXPECT_EQ(surface->getPixel(445, 250).alpha, 255);
    const CColor stripTop = surface->getPixel(445, 501);
    const CColor pageAbove = surface->getPixel(445, 498);
    EXPECT_NE(stripTop, pageAbove);
    EXPECT_GT(stripTop.red, stripTop.blue); // gold piping
    frame->close();
}
