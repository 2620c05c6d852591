#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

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

} // namespace
