// The downloadable content the engine finds beside its data archive at the start: each
// "data<N>.qdv" made by the packer is mounted as content archive N, other names are left alone,
// and an area of a region whose content source is N is entered with its resources from that
// archive.

#include "game/flow/XContentArchives.h"

#include "resources/ArchiveBuilder.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"
#include "scene/SceneTestSupport.h"
#include "scene/XArea.h"
#include "scene/XRegion.h"
#include "support/ScopedWorkingDirectory.h"

#include <gtest/gtest.h>

namespace {

TEST(ContentArchives, EachNumberedArchiveIsMountedAndItsRegionsAreaPlaysFromIt)
{
    SceneFixture world;
    ArchiveBuilder main;
    main.Add("Global", "main_entry", RESOURCE_RAW, NamedBytes("main_entry", 64));
    main.Write("data.qdv");
    ArchiveBuilder isle;
    for (const char* group : {"Isle_common", "Isle_Cove", "Isle_Cove_bins"})
        isle.Add(group, std::string(group) + "_entry", RESOURCE_RAW, NamedBytes(group, 64));
    const std::vector<uint8_t> content = isle.Build();
    // Named as content archives 1 and 12; the others are not content archives' names.
    for (const char* name : {"data1.qdv", "data12.qdv", "data01.qdv", "data1x.qdv", "data.qdv.bak"})
        main.Write(content, name);
    ScopedWorkingDirectory inside(main.folder.Path());

    XResourceMgr& resources = XResourceMgr::GetInstance();
    ASSERT_TRUE(resources.Start(true, "data.qdv"));
    EXPECT_EQ(MountContentArchives(resources), 2);
    EXPECT_NE(resources.GetArchive(XResourceMgr::ARCHIVE_CONTENT, "1"), nullptr);
    EXPECT_NE(resources.GetArchive(XResourceMgr::ARCHIVE_CONTENT, "12"), nullptr);
    EXPECT_EQ(resources.GetArchive(XResourceMgr::ARCHIVE_CONTENT, "01"), nullptr);
    EXPECT_EQ(MountContentArchives(resources), 2) << "mounted already: nothing happens";

    auto* region = new XRegion;
    region->SetName("Isle");
    ASSERT_TRUE(region->SetTraitText("Region.DLC Source ID", "1"));
    auto* area = new XArea;
    area->SetName("Cove");
    region->AddChild(area);
    world.scene.GetRegions().AddChild(region);
    EXPECT_TRUE(world.scene.SetCurrentArea(area, 0));
    for (const char* entry : {"Isle_common_entry", "Isle_Cove_entry", "Isle_Cove_bins_entry"})
        EXPECT_NE(resources.FindRecord(HashNameNoCase(entry)), nullptr) << entry;
    EXPECT_EQ(resources.FindRecord(HashNameNoCase("main_entry")), nullptr);

    world.scene.ReleaseArea();
    resources.Shutdown();
    EXPECT_EQ(resources.GetArchive(XResourceMgr::ARCHIVE_CONTENT, "1"), nullptr);
}

}  // namespace
