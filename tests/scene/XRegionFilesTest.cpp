// Region and area files written byte by byte, read through the region manager as the scene
// file reads them: the layouts, an empty region, and the texts and exception kinds of files
// that are missing, of another version or named outside the scene folder.

#include "core/XFileBuffer.h"
#include "core/XMemory.h"
#include "scene/XArea.h"
#include "scene/XRegion.h"
#include "support/ExceptionKind.h"
#include "support/RecordingMessageSink.h"
#include "scene/RegionFileBytes.h"
#include "scene/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The region manager's record inside a scene file: type id, name, count, region folders.
std::string RegionManagerRecord(const std::vector<std::string>& folders)
{
    Bytes bytes;
    bytes.Int(TypeId::XObjectMgr).String("Regions").Int(static_cast<int32_t>(folders.size()));
    for (const std::string& folder : folders)
        bytes.String(folder);
    return bytes.Get();
}

int LoadRegions(XMultiFileObjectMgr& regions, const std::string& record)
{
    std::string copy = record;
    XFileBuffer stream;
    stream.OpenMemory(copy.data(), copy.size());
    return ExceptionKindOf([&] { XFileObjectTyped::LoadFromStream(regions, stream); });
}

class RegionFiles : public ::testing::Test {
protected:
    SceneFixture fixture;
    RecordingMessageSink boxes;
    XMultiFileObjectMgr& regions = fixture.scene.GetRegions();
};

TEST_F(RegionFiles, ARegionReadsEachOfItsAreaFiles)
{
    fixture.WriteSceneFile("Harbor/Region.bin", RegionFile("Harbor", {"Dock\\", "Pier\\"}, 519, 2));
    fixture.WriteSceneFile("Harbor/Dock/Area.bin", AreaFile("Dock", 240));
    fixture.WriteSceneFile("Harbor/Pier/Area.bin", AreaFile("Pier"));
    ASSERT_EQ(LoadRegions(regions, RegionManagerRecord({"Harbor\\"})), -1);

    ASSERT_EQ(regions.GetChildCount(), 1);
    const XRegion* region = XCast<XRegion>(regions.GetChildren().GetHead()->value.Get());
    ASSERT_NE(region, nullptr);
    EXPECT_STREQ(region->GetName(), "Harbor");
    EXPECT_STREQ(region->GetRegionText(), "Region Harbor");
    EXPECT_EQ(region->GetContentArchiveId(), 2);
    EXPECT_STREQ(region->GetFileName(), "Harbor\\");
    ASSERT_EQ(region->GetChildCount(), 2);
    XArea* dock = fixture.scene.FindArea("DOCK");
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->GetRegion(), region);
    EXPECT_STREQ(dock->GetFileName(), "Dock\\");
    EXPECT_EQ(dock->GetParTime(AREA_DIFFICULTY_HARD), 240);
    EXPECT_FALSE(dock->IsVisible());
    EXPECT_EQ(fixture.scene.GetAreaByIndex(1), fixture.scene.FindArea("Pier"));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(RegionFiles, ARegionWithoutAreasHasNone)
{
    fixture.WriteSceneFile("Empty/Region.bin", RegionFile("Empty", {}));
    ASSERT_EQ(LoadRegions(regions, RegionManagerRecord({"Empty\\"})), -1);
    ASSERT_EQ(regions.GetChildCount(), 1);
    EXPECT_EQ(fixture.scene.GetAreaByIndex(0), nullptr);
    EXPECT_EQ(fixture.scene.FindArea("Empty"), nullptr);
    EXPECT_NE(fixture.scene.FindRegion("Empty"), nullptr);
    EXPECT_EQ(fixture.scene.FindRegion("empty"), nullptr);  // regions are found byte for byte
}

TEST_F(RegionFiles, BadFilesShowTheirTextAndFailWithTheirKind)
{
    struct Case {
        const char* what;
        std::string region;
        std::string area;      // written as Harbor/Dock/Area.bin when not empty
        std::string folder;    // the region folder the manager names
        int kind;
        const char* text;
    };
    const Case kCases[] = {
        {"missing region", "", "", "Harbor\\", QDV_EXCEPTION_FILE_ERROR, "Unable to open region binary file \""},
        {"region version", RegionFile("Harbor", {}, 518), "", "Harbor\\", QDV_EXCEPTION_WRONG_VERSION,
         "Invalid region binary file version (518)! Expected (519). File \""},
        {"missing area", RegionFile("Harbor", {"Dock\\"}), "", "Harbor\\", QDV_EXCEPTION_FILE_ERROR,
         "Unable to open area binary file \""},
        {"area version", RegionFile("Harbor", {"Dock\\"}), AreaFile("Dock", 300, 520), "Harbor\\",
         QDV_EXCEPTION_WRONG_VERSION, "Invalid area binary file version (520)! Expected (519). File \""},
        {"region outside", "", "", "..\\Harbor\\", QDV_EXCEPTION_FILE_ERROR, "Unable to open region binary file \""},
        {"area outside", RegionFile("Harbor", {"..\\..\\Dock\\"}), "", "Harbor\\", QDV_EXCEPTION_FILE_ERROR,
         "Unable to open area binary file \""},
    };
    for (const Case& c : kCases) {
        SceneFixture local;
        RecordingMessageSink shown;
        if (!c.region.empty())
            local.WriteSceneFile("Harbor/Region.bin", c.region);
        if (!c.area.empty())
            local.WriteSceneFile("Harbor/Dock/Area.bin", c.area);
        EXPECT_EQ(LoadRegions(local.scene.GetRegions(), RegionManagerRecord({c.folder})), c.kind) << c.what;
        ASSERT_EQ(shown.Boxes().size(), 1u) << c.what;
        EXPECT_EQ(shown.Boxes()[0].text.find(c.text), 0u) << c.what << ": " << shown.Boxes()[0].text;
        EXPECT_NE(shown.Boxes()[0].text.find("Upgrade to new engine."), std::string::npos) << c.what;
        // Nothing half read stays in the manager.
        EXPECT_EQ(local.scene.GetAreaByIndex(0), nullptr) << c.what;
    }
}

TEST_F(RegionFiles, ASingleRegionIsReadFromTheFolderOfTheAreaName)
{
    fixture.WriteSceneFile("Harbor/Region.bin", RegionFile("Harbor", {"Dock\\"}));
    fixture.WriteSceneFile("Harbor/Dock/Area.bin", AreaFile("Dock"));
    fixture.host.areaName = "Harbor";
    ASSERT_EQ(ExceptionKindOf([&] { fixture.scene.LoadSingleRegion(); }), -1);
    EXPECT_EQ(regions.GetChildCount(), 1);
    EXPECT_NE(fixture.scene.FindArea("Dock"), nullptr);

    // Missing and wrong-version files fail without a message box.
    fixture.host.areaName = "Nowhere";
    EXPECT_EQ(ExceptionKindOf([&] { fixture.scene.LoadSingleRegion(); }), QDV_EXCEPTION_FILE_ERROR);
    fixture.WriteSceneFile("Old/Region.bin", RegionFile("Old", {}, 7));
    fixture.host.areaName = "Old";
    EXPECT_EQ(ExceptionKindOf([&] { fixture.scene.LoadSingleRegion(); }), QDV_EXCEPTION_WRONG_VERSION);
    EXPECT_TRUE(boxes.Boxes().empty());
    // A file that cannot be read takes nothing away: the region read before stays.
    EXPECT_EQ(regions.GetChildCount(), 1);
    EXPECT_NE(fixture.scene.FindArea("Dock"), nullptr);
}

TEST_F(RegionFiles, TheSceneFileListsRegionsThatItDiscardsAndAMissingFileAnswersFalse)
{
    EXPECT_FALSE(fixture.scene.LoadScene());
    fixture.WriteSceneFile("Scene.bin", Bytes().Int(518).Get());
    EXPECT_FALSE(fixture.scene.LoadScene());
    EXPECT_TRUE(boxes.Boxes().empty());

    fixture.WriteSceneFile("Harbor/Region.bin", RegionFile("Harbor", {"Dock\\"}));
    fixture.WriteSceneFile("Harbor/Dock/Area.bin", AreaFile("Dock"));
    // A scene written by the engine, with its region list, read back in place.
    XSceneWin32 written;
    written.SetName("Scene");
    written.SetTraitText("Cam.Third Person.Dolly", "33");
    XRegion* listed = new XRegion;
    listed->SetName("Harbor");
    listed->SetFileName("Harbor\\");
    written.GetRegions().AddChild(listed);
    XFileBuffer buffer;
    written.Save(buffer);
    fixture.WriteSceneFile("Scene.bin",
                           Bytes().Int(519).Raw(std::string(reinterpret_cast<const char*>(buffer.GetBuffer()),
                                                            buffer.GetPosition())).Get());
    fixture.scene.SetLoadAllRegions(true);
    ASSERT_TRUE(fixture.scene.LoadScene());
    EXPECT_EQ(fixture.scene.GetRegions().GetChildCount(), 1);
    EXPECT_NE(fixture.scene.FindArea("Dock"), nullptr);

    // A region file that fails inside the scene load is reported and the load answers false.
    fixture.WriteSceneFile("Harbor/Dock/Area.bin", Bytes().Int(1).Get());
    fixture.host.Clear();
    EXPECT_FALSE(fixture.scene.LoadScene());
    EXPECT_TRUE(fixture.host.Called("ReportException 3"));

    // A damaged file inside the scene's load is the file the report names, whether its read ran
    // past its end or its record was malformed.
    struct Damage {
        const char* file;
        std::string bytes;
    };
    const std::string area = AreaFile("Dock");
    const Damage damages[] = {
        {"Harbor/Dock/Area.bin", area.substr(0, area.size() - 3)},
        {"Harbor/Dock/Area.bin", Bytes().Int(519).Int(-5).Get()},
        {"Harbor/Region.bin", RegionFile("Harbor", {"Dock\\"}).substr(0, 20)},
        {"Harbor/Region.bin", Bytes().Int(519).Int(TypeId::XArea).Get()},
    };
    for (const Damage& damage : damages) {
        fixture.WriteSceneFile("Harbor/Region.bin", RegionFile("Harbor", {"Dock\\"}));
        fixture.WriteSceneFile("Harbor/Dock/Area.bin", area);
        fixture.WriteSceneFile(damage.file, damage.bytes);
        fixture.host.Clear();
        EXPECT_FALSE(fixture.scene.LoadScene()) << damage.file;
        EXPECT_TRUE(fixture.host.Called("ReportException 1")) << damage.file;
        std::string named = fixture.host.reportedFile;
        std::replace(named.begin(), named.end(), '\\', '/');
        EXPECT_TRUE(named.ends_with(damage.file)) << named;
    }
}

}  // namespace
