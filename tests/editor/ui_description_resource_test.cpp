#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "editor/toolkit/bitmap.h"
#include "editor/toolkit/resource.h"

namespace
{

using VSTGUI::CResourceDescription;
using VSTGUI::findEmbeddedResource;

std::string committedDescription()
{
    std::ifstream file(TARNWICK_TEST_DATA_DIR "/../../resources/ui/orvo.uidesc", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string embeddedDescription(const char* name)
{
    const auto* resource = findEmbeddedResource(CResourceDescription(name));
    if (!resource)
        return {};
    return std::string(reinterpret_cast<const char*>(resource->begin), resource->size());
}

TEST(UiDescriptionResource, IsEmbeddedUnderItsNameWithCaseIgnored)
{
    const std::string committed = committedDescription();
    ASSERT_FALSE(committed.empty());
    EXPECT_EQ(embeddedDescription("orvo.uidesc"), committed);
    EXPECT_EQ(embeddedDescription("ORVO.UIDESC"), committed);
}

TEST(UiDescriptionResource, HoldsTheEditorTemplate)
{
    const std::string text = embeddedDescription("orvo.uidesc");
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"", 0), 0u);
    EXPECT_NE(text.find("<vstgui-ui-description version=\"1\">"), std::string::npos);
    EXPECT_NE(text.find("<template name=\"Editor\" class=\"CViewContainer\" origin=\"0, 0\" "
                        "size=\"890, 564\""),
              std::string::npos);
}

// Views load their images by the attribute's value with ".png" appended, so every bitmap a view
// names must be a resource of that name.
TEST(UiDescriptionResource, EveryBitmapAViewNamesIsAResource)
{
    const std::string text = embeddedDescription("orvo.uidesc");
    const std::regex bitmapAttribute(R"re(\s(?:bitmap|handle-bitmap|off-bitmap)="([^"]*)")re");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), bitmapAttribute);
         it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    EXPECT_GE(names.size(), 10u);
    for (const std::string& name : names)
        EXPECT_NE(findEmbeddedResource(CResourceDescription((name + ".png").c_str())), nullptr)
            << name;
    EXPECT_EQ(names.count("medanalogvumeter"), 1u);
    EXPECT_EQ(names.count("vuledoff"), 1u);
}

struct ViewBox
{
    double left, top, width, height;
};

// The box of the first view of `cls` whose attributes after its size hold `attribute`.
bool findView(const std::string& text, const std::string& cls, const std::string& attribute,
              ViewBox& box)
{
    const std::regex view("<view class=\"" + cls +
                          R"re(" origin="(\d+), (\d+)" size="(\d+), (\d+)"[^>]*)re" + attribute);
    std::smatch m;
    if (!std::regex_search(text, m, view))
        return false;
    box = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
    return true;
}

// Where frame `frame` of a strip of `frames` lights its lamp: the x centre of what is brighter
// there than in the other frames, in the frame's upper part (the lamps' row).
double litLampCentre(cairo_surface_t* strip, int frames, int frame)
{
    const int width = cairo_image_surface_get_width(strip);
    const int frameHeight = cairo_image_surface_get_height(strip) / frames;
    const int stride = cairo_image_surface_get_stride(strip);
    const unsigned char* data = cairo_image_surface_get_data(strip);
    const auto brightness = [&](int f, int x, int y)
    {
        const auto* pixel =
            reinterpret_cast<const uint32_t*>(data + (f * frameHeight + y) * stride);
        const uint32_t argb = pixel[x];
        return double((argb >> 16) & 0xFF) + double((argb >> 8) & 0xFF) + double(argb & 0xFF);
    };
    double weighted = 0.0, total = 0.0;
    for (int y = 0; y < frameHeight * 2 / 5; ++y)
        for (int x = 0; x < width; ++x)
        {
            double others = 0.0;
            for (int f = 0; f < frames; ++f)
                if (f != frame)
                    others += brightness(f, x, y) / (frames - 1);
            const double lit = std::max(0.0, brightness(frame, x, y) - others);
            weighted += lit * (x + 0.5);
            total += lit;
        }
    return total > 0.0 ? weighted / total : -1.0;
}

// The amplifier-model switch picks the position under the click, in four equal zones; each
// position's caption and its lit lamp in the artwork stand over the middle of its zone.
TEST(UiDescriptionResource, AmpModelCaptionsAndLampsStandOverTheSwitchPositions)
{
    const std::string text = embeddedDescription("orvo.uidesc");
    ViewBox amp{};
    ASSERT_TRUE(
        findView(text, "CHorizontalSwitch", R"re(control-tag="AmpModel" bitmap="channel")re", amp));
    VSTGUI::CBitmap channel(CResourceDescription("channel.png"));
    ASSERT_TRUE(channel.isLoaded());
    const std::array<const char*, 4> captions = {"LG", "MG", "HG", "XG"};
    for (int p = 0; p < 4; ++p)
    {
        SCOPED_TRACE(captions[p]);
        const double zoneCentre = amp.left + amp.width / 4 * (p + 0.5);
        ViewBox caption{};
        ASSERT_TRUE(
            findView(text, "CTextLabel", std::string("title=\"") + captions[p] + "\"", caption));
        EXPECT_NEAR(caption.left + caption.width / 2, zoneCentre, 1.0);
        EXPECT_NEAR(amp.left + litLampCentre(channel.getSurface(), 4, p), zoneCentre, 1.0);
    }
}

} // namespace
