/*
 * Tests bitmaps loaded from the module's embedded PNG resources through CResourceDescription. It
 * covers name lookup regardless of case, exact sizes, vertical strips of stacked frames,
 * transparency of the knob frames, the inverted lamp's frame order, distinct PNG names in the
 * resource table, the behaviour of a missing resource, and parsing of nine-part tile offsets.
 * Pixels are read straight from the bitmap's cairo image surface.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "editor/toolkit/bitmap.h"
#include "editor/toolkit/offscreen_context.h"
#include "editor/toolkit/resource.h"

using namespace VSTGUI;

namespace
{
// Frames are stacked vertically, so one frame is height / frames rows tall; knobs gives 4032 / 63
// = 64 and medanalogvumeter gives 5200 / 80 = 65.
struct LiveBitmap
{
    const char* name;
    int width;
    int height;
    int frames;
};

// The bitmaps that live views draw, with their sizes and frame counts.
constexpr LiveBitmap kLiveBitmaps[] = {
    {"knobs", 64, 4032, 63},
    {"container", 890, 504, 1},
    {"about", 890, 504, 1},
    {"bottomstrip2", 890, 128, 1},
    {"channel", 92, 256, 4},
    {"medtoggleswitch", 42, 84, 2},
    {"bigtoggleswitch", 52, 104, 2},
    {"pushbutton", 64, 128, 2},
    {"red", 16, 32, 2},
    {"red_invert", 16, 32, 2},
    {"vsbackground_gold", 19, 95, 1},
    {"vshandle", 32, 15, 1},
    {"horizontal_line", 100, 2, 1},
    {"medanalogvumeter", 122, 5200, 80},
    {"vuledoff", 17, 85, 1},
};

// Casts to unsigned char first, because toupper is undefined for negative char values.
std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

// The bitmap's pixel as stored (premultiplied ARGB).
uint32_t pixelOf(const CBitmap& bitmap, int x, int y)
{
    cairo_surface_t* surface = bitmap.getSurface();
    // Rows are addressed by the surface stride, which may exceed width * 4, and x then indexes
    // 32-bit pixels within that row.
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

// Frame f starts at row f * frameHeight. The width of a is used for both bitmaps, and the first
// differing pixel returns false.
bool framesEqual(const CBitmap& a, int frameA, const CBitmap& b, int frameB, int frameHeight)
{
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (pixelOf(a, x, frameA * frameHeight + y) != pixelOf(b, x, frameB * frameHeight + y))
                return false;
    return true;
}
} // namespace

TEST(EmbeddedBitmapTest, EveryLiveBitmapHasItsExactSizeUnderAnyCase)
{
    for (const auto& live : kLiveBitmaps)
    {
        const std::string path = std::string(live.name) + ".png";
        // Both the exact name and its all-caps form must load the same size.
        for (const std::string& name : {path, upper(path)})
        {
            CBitmap bitmap(CResourceDescription(name.c_str()));
            ASSERT_TRUE(bitmap.isLoaded()) << name;
            EXPECT_EQ(bitmap.getWidth(), live.width) << name;
            EXPECT_EQ(bitmap.getHeight(), live.height) << name;
        }
    }
}

TEST(EmbeddedBitmapTest, NeighbouringFramesOfEveryStripDiffer)
{
    for (const auto& live : kLiveBitmaps)
    {
        if (live.frames < 2)
            continue;
        CBitmap bitmap(CResourceDescription((std::string(live.name) + ".png").c_str()));
        // Integer division; the table's heights divide evenly by their frame counts.
        const int frameHeight = live.height / live.frames;
        for (int f = 1; f < live.frames; ++f)
            EXPECT_FALSE(framesEqual(bitmap, f - 1, bitmap, f, frameHeight))
                << live.name << " frame " << f;
    }
}

TEST(EmbeddedBitmapTest, KnobArtStaysInTheTopSixtyRowsOfEachFrame)
{
    CBitmap knobs(CResourceDescription("knobs.png"));
    ASSERT_TRUE(knobs.isLoaded());
    for (int frame = 0; frame < 63; ++frame)
        for (int y = 60; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(pixelOf(knobs, x, frame * 64 + y) >> 24, 0u)
                    << "frame " << frame << " row " << y << " column " << x;
}

TEST(EmbeddedBitmapTest, InvertedLampSwapsTheFrames)
{
    CBitmap red(CResourceDescription("red.png"));
    // Loaded by its all-caps name; with 32 rows and two frames, each frame is 16 rows, and the
    // frames must appear in swapped order.
    CBitmap inverted(CResourceDescription("RED_INVERT.PNG"));
    EXPECT_TRUE(framesEqual(red, 0, inverted, 1, 16));
    EXPECT_TRUE(framesEqual(red, 1, inverted, 0, 16));
}

TEST(EmbeddedBitmapTest, ModuleHoldsOneDecodablePngPerDeclaredPath)
{
    size_t count = 0;
    const EmbeddedResource* resources = getEmbeddedResources(count);
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i)
    {
        const std::string name = resources[i].name;
        // Entries shorter than four characters or not ending in ".png" are skipped.
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0)
            continue;
        // Comparing upper-cased names makes two entries that differ only in case count as a
        // duplicate, which fails the insert.
        EXPECT_TRUE(names.insert(upper(name)).second) << name;
        EXPECT_TRUE(CBitmap(CResourceDescription(name.c_str())).isLoaded()) << name;
    }
    EXPECT_EQ(names.size(), 142u);
}

TEST(EmbeddedBitmapTest, MissingResourceIsAnEmptyBitmapThatDrawsNothing)
{
    // A missing name yields an unloaded bitmap of size 0x0, and so does a numbered description.
    CBitmap missing(CResourceDescription("no-such-bitmap.png"));
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_EQ(missing.getWidth(), 0);
    EXPECT_EQ(missing.getHeight(), 0);
    CBitmap byNumber{CResourceDescription(7)};
    EXPECT_FALSE(byNumber.isLoaded());

    auto context = COffscreenContext::create(8, 8);
    context->setFillColor(CColor(10, 20, 30));
    context->drawRect(CRect(0, 0, 8, 8), kDrawFilled);
    // Drawing the missing bitmap over a filled 8x8 context must leave every pixel the fill colour.
    missing.draw(context, CRect(0, 0, 8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(context->getPixel(x, y), CColor(10, 20, 30));
}

TEST(NinePartTiledTest, OffsetsParse)
{
    struct Case
    {
        const char* text;
        bool ok;
        CNinePartTiledDescription expected;
    };
    const Case cases[] = {
        {"150, 160, 150, 160", true, {150, 160, 150, 160}},
        {"0, 0, 0, 0", true, {0, 0, 0, 0}},
        {"25,25,25,25", true, {25, 25, 25, 25}},
        {"1, 2, 3", false, {}},
        {"1, 2, 3, 4, 5", false, {}},
        {"a, 2, 3, 4", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases)
    {
        // Starts from 9s so that a failed parse can be seen to leave the result untouched.
        CNinePartTiledDescription result{9, 9, 9, 9};
        EXPECT_EQ(CNinePartTiledDescription::parse(c.text, result), c.ok) << c.text;
        const CNinePartTiledDescription expected =
            c.ok ? c.expected : CNinePartTiledDescription{9, 9, 9, 9};
        EXPECT_EQ(result.left, expected.left) << c.text;
        EXPECT_EQ(result.top, expected.top) << c.text;
        EXPECT_EQ(result.right, expected.right) << c.text;
        EXPECT_EQ(result.bottom, expected.bottom) << c.text;
    }
    // The tiled bitmap keeps the offsets it was given, and its width is that of groupframe.png.
    CNinePartTiledBitmap frame(CResourceDescription("groupframe.png"), {25, 25, 25, 25});
    EXPECT_EQ(frame.getWidth(), 110);
    EXPECT_EQ(frame.getPartOffsets().left, 25);
}
