#include "resources/XResourceList.h"

#include "resources/XResourceMgr.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const TArray<XString>& list)
{
    std::vector<std::string> names;
    for (const XString& name : list)
        names.emplace_back(name.GetText());
    return names;
}

using Strings = std::vector<std::string>;

void Read(XResourceLists& lists, const std::string& text)
{
    lists.ReadText(text.data(), text.size());
}

TEST(ResourceList, TheExampleFileFillsEveryKindOfRecord)
{
    XResourceMgr manager;
    ASSERT_TRUE(manager.ReadResourceList(QDV_FIXTURES_DIR "/resources/resources.txt"));
    const XResourceLists& lists = manager.GetResourceLists();
    EXPECT_EQ(Names(lists.GetGlobal().GetList(RESOURCE_LIST_TEXTURES)), Strings{"tex1"});
    ASSERT_EQ(lists.GetRegionCount(), 1);
    const XResourceRegion& region = lists.GetRegion(0);
    EXPECT_STREQ(region.name.GetText(), "RegionA");
    EXPECT_EQ(Names(region.common.GetList(RESOURCE_LIST_TEXTURES)), Strings{"tex2"});
    ASSERT_EQ(region.areas.GetCount(), 1);
    EXPECT_STREQ(region.areas[0]->name.GetText(), "AreaA1");
    EXPECT_EQ(Names(region.areas[0]->GetList(RESOURCE_LIST_RTGS)), Strings{"mesh1"});
    ASSERT_EQ(lists.GetHudCount(), 1);
    EXPECT_STREQ(lists.GetHud(0).name.GetText(), "HudA");
    EXPECT_EQ(Names(lists.GetHud(0).GetList(RESOURCE_LIST_INTERFACE_TEXTURES)), Strings{"tex3"});
    EXPECT_EQ(lists.GetMenuCount(), 0);

    // A second read resumes the reader's state and appends a second copy of every record.
    ASSERT_TRUE(manager.ReadResourceList(QDV_FIXTURES_DIR "/resources/resources.txt"));
    EXPECT_EQ(Names(lists.GetGlobal().GetList(RESOURCE_LIST_TEXTURES)), (Strings{"tex1", "tex1"}));
    EXPECT_EQ(lists.GetRegionCount(), 2);
    EXPECT_EQ(lists.GetHudCount(), 2);
    EXPECT_FALSE(manager.ReadResourceList(QDV_FIXTURES_DIR "/resources/none.txt"));
    EXPECT_EQ(lists.GetRegionCount(), 2);
}

TEST(ResourceList, HeadersChooseListsAndSpacesBelongToTokens)
{
    XResourceLists lists;
    Read(lists,
         "[Global]\n{\n"
         "\tdropped\n"          // no list chosen yet
         "\tTextures\n\ta\n"
         "\tCubeTextures\n\tSkyboxTextures\n\tb\n"  // two headers in a row: the second decides
         "  Textures\n"          // spaces: not a header, an entry with its spaces
         "\tRTGs\r\n\tm1\r\n"    // CR LF endings
         "\t\n"                  // a line of delimiters only
         "\tParticles\tignored after the tab\n\tsmoke\n"
         "\tLocalizedInterfaceTextures\n\tInterfaceTextures\n\ti1\n"
         "\ttextures\n"          // case matters: an entry
         "}\n"
         "[Menus]\n{\n\t[Main]\n\t{\n\t\tm\n\t\tTextures\n\t\tt\n\t\t{\n\t\t\tdeeper\n\t\t\t{\n\t\t\t\tdeepest\n\t\t\t}\n\t\t}\n\t}\n}\n");
    const XResourceList& global = lists.GetGlobal();
    EXPECT_EQ(Names(global.GetList(RESOURCE_LIST_TEXTURES)), Strings{"a"});
    EXPECT_EQ(Names(global.GetList(RESOURCE_LIST_CUBE_TEXTURES)), Strings{});
    EXPECT_EQ(Names(global.GetList(RESOURCE_LIST_SKYBOX_TEXTURES)), (Strings{"b", "  Textures"}));
    EXPECT_EQ(Names(global.GetList(RESOURCE_LIST_RTGS)), Strings{"m1"});
    EXPECT_EQ(Names(global.GetList(RESOURCE_LIST_PARTICLES)), Strings{"smoke"});
    EXPECT_EQ(Names(global.GetList(RESOURCE_LIST_INTERFACE_TEXTURES)), (Strings{"i1", "textures"}));
    ASSERT_EQ(lists.GetMenuCount(), 1);
    // A new record does not reset the current list: "m" joins interface textures.
    EXPECT_EQ(Names(lists.GetMenu(0).GetList(RESOURCE_LIST_INTERFACE_TEXTURES)), Strings{"m"});
    // Depth 3 of a menu still belongs to it; depth 4 is ignored.
    EXPECT_EQ(Names(lists.GetMenu(0).GetList(RESOURCE_LIST_TEXTURES)), (Strings{"t", "deeper"}));
}

TEST(ResourceList, RegionsAreasAndMissingRecords)
{
    XResourceLists lists;
    Read(lists,
         "[Regions]\n{\n"
         "\t{\n\t\t[Common]\n\t\t{\n\t\t\tTextures\n\t\t\torphan\n\t\t}\n\t}\n"  // no region yet: dropped
         "\t[R1]\n\t{\n"
         "\t\t[Areas]\n\t\t{\n\t\t\tTextures\n"        // a header where an area name belongs: an area
         "\t\t\t[A1_bins]\n\t\t\t{\n\t\t\t\tlm1\n\t\t\t\t{\n\t\t\t\t\tlm2\n\t\t\t\t\t{\n\t\t\t\t\t\tgone\n\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n"
         "\t\t}\n"
         "\t\t[Common]\n\t\t{\n\t\t\tc1\n\t\t\t{\n\t\t\t\tc2\n\t\t\t}\n\t\t}\n"
         "\t\tignored\n"
         "\t}\n"
         "\t[]\n"
         "}\n");
    ASSERT_EQ(lists.GetRegionCount(), 2);
    const XResourceRegion& region = lists.GetRegion(0);
    EXPECT_STREQ(region.name.GetText(), "R1");
    ASSERT_EQ(region.areas.GetCount(), 2);
    EXPECT_STREQ(region.areas[0]->name.GetText(), "Textures");
    EXPECT_STREQ(region.areas[1]->name.GetText(), "A1_bins");
    EXPECT_EQ(Names(region.areas[1]->GetList(RESOURCE_LIST_TEXTURES)), (Strings{"lm1", "lm2"}));
    EXPECT_EQ(Names(region.common.GetList(RESOURCE_LIST_TEXTURES)), (Strings{"c1", "c2"}));
    EXPECT_STREQ(lists.GetRegion(1).name.GetText(), "") << "a name of brackets only is empty";
}

TEST(ResourceList, UnbalancedBracesAndLongLines)
{
    XResourceLists lists;
    // One closing brace too many: the depth stays off by one, so "[HUDS]" at depth -1 is no
    // section and what follows lands one level higher than written.
    Read(lists, "[Global]\n{\n\tTextures\n}\n}\n[HUDS]\n{\n\t[H]\n\t{\n\t\tname\n\t}\n}\n");
    EXPECT_EQ(lists.GetHudCount(), 0);
    EXPECT_EQ(Names(lists.GetGlobal().GetList(RESOURCE_LIST_TEXTURES)), Strings{"name"});

    // A line longer than 4094 characters goes on as a line of its own.
    XResourceLists wide;
    const std::string head(XResourceLists::kLinePiece, 'x');
    Read(wide, "[Global]\n{\n\tTextures\n" + head + "tail\n}\n");
    EXPECT_EQ(Names(wide.GetGlobal().GetList(RESOURCE_LIST_TEXTURES)), (Strings{head, "tail"}));
}

} // namespace
